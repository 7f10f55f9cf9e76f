// The current zone: loading, and the zone-wide values the loader sets.
#pragma once
#include <cstdint>

#include "world/records.h"

// Decelerations and gravity of the zone, used by movement.
struct ZoneMotion {
    Fixed forwardDecel;
    Fixed sideDecel;
    Fixed verticalDecel;
    Fixed turnDecel;
    Fixed gravity;
};

extern ZoneMotion zoneMotion;
extern TextureRef skyTexture;
extern TextureRef backdropTexture;
extern std::int32_t skyPeriod;
extern Fixed skyColumnsPerAngle;
extern Handler* zoneHandler;
extern View* playerView;

// Unloads the current zone, then loads the named zone entry ("ZAV.ZON").
void LoadZone(const char* name);
