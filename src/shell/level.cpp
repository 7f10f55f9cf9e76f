// The level set-up.
#include "shell/level.h"

#include <vector>

#include "render/views.h"
#include "shell/automap.h"
#include "sim/regionsearch.h"
#include "world/messages.h"
#include "world/zone.h"

namespace {

// The walls as the objects are placed: they stay put while the zone loads.
std::vector<WallSegment> placingSegments;

void BeginPlacing() { CollectWallSegments(placingSegments); }

Region* RegionAt(Fixed x, Fixed y, Fixed z, std::int32_t skipMovable) {
    return FindRegionAmong(placingSegments, x, y, z, skipMovable);
}

void EndPlacing() { std::vector<WallSegment>().swap(placingSegments); }

const ZoneHooks levelHooks{BeginPlacing, RegionAt, EndPlacing, ConfigureView};

}  // namespace

void LoadZone(const char* name) {
    ReadZone(name, levelHooks);
    ForgetSeenRegions();
    world.zoneLoaded = true;
    BroadcastMessage(MSG_INIT);
}
