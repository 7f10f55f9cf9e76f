// The current zone: loading, and the zone-wide values the loader sets.
#pragma once
#include <cstdint>

#include "base/wrap.h"
#include "world/records.h"
#include "world/world.h"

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
    void (*placeObject)(Object* object, std::int32_t index);  // index: the object's record in the file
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

// The zones by number, as keys 1 and 2 and the exits name them: 1 "ZAV.ZON", 2 "DOOR3.ZON";
// null for any other number.
const char* NumberedZoneEntry(std::int32_t number);
constexpr std::int32_t NUMBERED_ZONES = 2;
// The request of an exit to the finish (destination 0): the game is over, no zone is loaded.
constexpr std::int32_t FINISH_REQUEST = -1;
