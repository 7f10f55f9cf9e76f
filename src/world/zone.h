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

// A turn rate or turn acceleration from whole degrees a second, as a Fixed angle:
// degrees * 512 / 90 shifted by 16, saturated at the ends of the 32-bit range (values
// beyond TURN_DEGREES_LIMIT in magnitude do not fit and load as the largest that does).
constexpr std::int32_t TURN_DEGREES_LIMIT = 5759;
constexpr Fixed TurnFromDegrees(std::int32_t degrees) {
    const std::int64_t v = (std::int64_t{degrees} * 512 / 90) * 65536;
    return static_cast<Fixed>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Unloads the current zone, then loads the named zone entry ("ZAV.ZON").
// Every failure is fatal; a malformed entry ends with ERR_FORMAT and its name.
void LoadZone(const char* name);

// Zone change: releases the region wall lists.
void ReleaseZoneWallArray();
// Zone change: clears the zone-wide references (sky, backdrop, zone handler, player view).
void ForgetZoneReferences();
