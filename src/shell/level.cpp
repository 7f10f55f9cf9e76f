// The level set-up.
#include "shell/level.h"

#include <cstdio>
#include <vector>

#include "base/fatal.h"
#include "platform/video.h"
#include "render/views.h"
#include "sim/regionsearch.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"

namespace {

std::int64_t zoneLoads = 0;

// The walls as the objects are placed: they stay put while the zone loads.
std::vector<WallSegment> placingSegments;

void BeginPlacing() { CollectWallSegments(placingSegments); }

// An object just read, linked into the region that holds it.
void PlaceObject(Object* object, std::int32_t index) {
    Region* region = nullptr;
    try {
        region = FindRegionAmong(placingSegments, object->position->x, object->position->y, object->z,
                                 static_cast<std::int32_t>(object->flags & OBJ_IGNORE_MOVABLE));
    } catch (const FatalErrorException& e) {
        // The record the search could not place, named before the fatal error's own line.
        if (e.code() != ERR_NOT_FOUND || !e.record().empty()) throw;
        char where[160];
        std::snprintf(where, sizeof where, "%s: object %d at (%d, %d) height %d lies in no region",
                      world.loadedZoneEntry, static_cast<int>(index), static_cast<int>(object->position->x >> 16),
                      static_cast<int>(object->position->y >> 16), static_cast<int>(object->z >> 16));
        FatalErrorAt(e.code(), e.hasName() ? e.name().c_str() : nullptr, where);
    }
    LinkObject(object, region);
}

void EndPlacing() { std::vector<WallSegment>().swap(placingSegments); }

// A view on the screen, from the zone's 320 x 200 layout to the screen's shape: N times
// larger, the player view widened by the screen's margins, the others kept at their
// distance from the nearer side (a screen in the top right corner stays in the corner),
// one in the middle kept in the middle. Views off the screen (monitors) keep their size.
void PlaceViewOnScreen(View* view) {
    const std::int32_t n = ScreenScale();
    const std::int32_t margin = ScreenMargin();
    if (n == 1 && margin == 0) return;
    if (view->screenX < 0 || view->screenY < 0) return;
    view->magnify = static_cast<std::int16_t>(n);
    view->screenX = static_cast<std::int16_t>(view->screenX * n);
    view->screenY = static_cast<std::int16_t>(view->screenY * n);
    view->width = static_cast<std::int16_t>(view->width * n);
    view->height = static_cast<std::int16_t>(view->height * n);
    if (view == world.playerView) {
        view->width = static_cast<std::int16_t>(view->width + 2 * margin);
        view->margin = static_cast<std::int16_t>(margin);
    } else {
        // Twice the view's centre against the 320-column screen's width.
        const std::int32_t centre = 2 * view->screenX + view->width;
        const std::int32_t middle = BASE_SCREEN_WIDTH * n;
        const std::int32_t shift = centre > middle ? 2 * margin : centre < middle ? 0 : margin;
        view->screenX = static_cast<std::int16_t>(view->screenX + shift);
    }
}

void PrepareView(View* view) {
    PlaceViewOnScreen(view);
    ConfigureView(view);
}

const ZoneHooks levelHooks{BeginPlacing, PlaceObject, EndPlacing, PrepareView};

}  // namespace

void LoadZone(const char* name) {
    UnloadZone();
    ReadZone(name, levelHooks);
    ++zoneLoads;
    world.zoneLoaded = true;
    BroadcastMessage(MSG_INIT);
}

std::int64_t ZoneLoads() { return zoneLoads; }
