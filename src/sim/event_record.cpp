/*
 * Builds a WorldEvent from a record's table index, place and height plus the caller's value, and
 * passes it to RecordEvent. A null record is ignored. Missing points leave the place at 0, 0 and a
 * record not found in its table gets index -1, yet the event is still recorded.
 */
#include "sim/event_record.h"

#include <algorithm>

#include "sim/behaviour_blocks.h"
#include "world/memory.h"

namespace {

std::int32_t IndexOf(RecordHandle handle) { return static_cast<std::int32_t>(handle) - 1; }

// The sum is taken in 64 bits because two Fixed values can overflow 32. The shift rounds down: -3
// and 0 give -2.
Fixed Middle(Fixed a, Fixed b) { return static_cast<Fixed>((std::int64_t{a} + b) >> 1); }

std::int32_t WallIndex(const Wall* wall) {
    for (std::int32_t i = 0; i < world.walls.count; ++i)
        if (world.walls.at<Wall>(i) == wall) return i;
    return -1;
}

}  // namespace

void RecordRegionEvent(EventKind kind, const Region* region, std::int32_t value) {
    if (!region) return;
    WorldEvent e{kind, EntityKind::Region, IndexOf(RegionHandle(region)), 0, 0, region->floorHeight, value};
    if (region->wallCount > 0 && region->walls) {
        // An inverted box, so the first point found sets all four bounds.
        Fixed x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (std::int32_t i = 0; i < region->wallCount; ++i) {
            const Wall* w = region->walls[i];
            for (const Point* p : {w->start, w->end}) {
                if (!p) continue;
                x0 = std::min(x0, p->x);
                x1 = std::max(x1, p->x);
                y0 = std::min(y0, p->y);
                y1 = std::max(y1, p->y);
            }
        }
        // Still inverted when no wall had a point.
        if (x0 <= x1) {
            e.x = Middle(x0, x1);
            e.y = Middle(y0, y1);
        }
    }
    RecordEvent(e);
}

void RecordWallEvent(EventKind kind, const Wall* wall, std::int32_t value) {
    if (!wall) return;
    WorldEvent e{kind, EntityKind::Wall, WallIndex(wall), 0, 0, wall->front ? wall->front->floorHeight : 0, value};
    if (wall->start && wall->end) {
        e.x = Middle(wall->start->x, wall->end->x);
        e.y = Middle(wall->start->y, wall->end->y);
    }
    RecordEvent(e);
}

void RecordObjectEvent(EventKind kind, const Object* object, std::int32_t value) {
    if (!object) return;
    WorldEvent e{kind, EntityKind::Object, IndexOf(ObjectHandle(object)), 0, 0, object->z, value};
    if (object->position) {
        e.x = object->position->x;
        e.y = object->position->y;
    }
    RecordEvent(e);
}
