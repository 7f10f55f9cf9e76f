// Provisional; replaced by the zone loader.
#include "world/zone.h"

ZoneMotion zoneMotion;
TextureRef skyTexture;
TextureRef backdropTexture;
std::int32_t skyPeriod;
Fixed skyColumnsPerAngle;
Handler* zoneHandler;
View* playerView;

void LoadZone(const char*) {}
