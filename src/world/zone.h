// The current zone: loading, and the zone-wide values the loader sets.
#pragma once
#include <cstdint>

#include "world/records.h"

// The zone's motion values, used by movement: forward, side and turn are decelerations
// applied against the motion; vertical is both the fall acceleration and the speed a fall
// starts with.
using ZoneMotion = MotionVector;

extern ZoneMotion zoneMotion;
extern TextureRef skyTexture;
extern TextureRef backdropTexture;
extern std::int32_t skyPeriod;
extern Fixed skyColumnsPerAngle;
extern Handler* zoneHandler;
extern View* playerView;

extern char zoneTitle[24];
// The region wall lists: two wall pointers per wall, sliced among the regions.
extern Wall** regionWallArray;
extern std::int32_t regionWallFill;
// True from the end of LoadZone (just before MSG_INIT) until UnloadZone sends MSG_DONE.
extern bool zoneLoaded;

// Unloads the current zone, then loads the named zone entry ("ZAV.ZON").
// Every failure is fatal; a malformed entry ends with ERR_FORMAT and its name.
void LoadZone(const char* name);

// Zone change: releases the region wall lists.
void ReleaseZoneWallArray();
// Zone change: clears the zone-wide references (sky, backdrop, zone handler, player view).
void ForgetZoneReferences();
