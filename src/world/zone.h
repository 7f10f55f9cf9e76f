// The current zone: loading, and the zone-wide values the loader sets.
#pragma once
#include <cstdint>

#include "base/wrap.h"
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
// The entry name of the zone LoadZone was last asked for ("DOOR3.ZON").
extern char loadedZoneEntry[64];
// The region wall lists: two wall pointers per wall, sliced among the regions.
extern Wall** regionWallArray;
extern std::int32_t regionWallFill;
// True from the end of LoadZone (just before MSG_INIT) until UnloadZone sends MSG_DONE;
// set by the level set-up.
extern bool zoneLoaded;

// A turn rate or turn acceleration from whole degrees a second, as a Fixed angle:
// degrees * 512 / 90 shifted by 16, saturated at the ends of the 32-bit range (values
// beyond TURN_DEGREES_LIMIT in magnitude do not fit and load as the largest that does).
constexpr std::int32_t TURN_DEGREES_LIMIT = 5759;
constexpr Fixed TurnFromDegrees(std::int32_t degrees) { return Saturate((std::int64_t{degrees} * 512 / 90) * 65536); }

// What reading a zone asks of the layers above the world, at the moments it needs them:
// each object placed in the region that holds it and linked there (the region search:
// placing begins once the walls are read, each object is placed as soon as it is read,
// placing ends after the last), and each
// view placed on the screen and made ready to be drawn once the zone is read. The level set-up (shell/level.h)
// fills them in.
struct ZoneHooks {
    void (*beginPlacing)();
    void (*placeObject)(Object* object);
    void (*endPlacing)();
    void (*prepareView)(View* view);
};

// Reads the named zone entry ("ZAV.ZON") and builds its records, into tables the previous
// zone was unloaded from; LoadZone (shell/level.h) is UnloadZone, this with the hooks,
// then MSG_INIT. Every failure is fatal; a malformed entry ends with ERR_FORMAT and its
// name.
void ReadZone(const char* name, const ZoneHooks& hooks);

// Zone change: releases the region wall lists.
void ReleaseZoneWallArray();
// Zone change: clears the zone-wide references (sky, backdrop, zone handler, player view).
void ForgetZoneReferences();
