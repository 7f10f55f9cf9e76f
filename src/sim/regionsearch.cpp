/*
 * Finds the region holding a point by casting a ray toward growing x and taking the facing side of
 * the nearest wall it crosses. One template does the search for both entry points: FindRegionAt
 * reads the live wall records, FindRegionAmong an array filled beforehand by CollectWallSegments.
 * That array is a snapshot, so it must be collected again once walls move or change sides.
 */
#include "sim/regionsearch.h"

#include "base/fatal.h"
#include "base/wrap.h"
#include "world/memory.h"

namespace {

constexpr Fixed SEARCH_LIMIT = 1000 * FIX_ONE;

// The ceiling is excluded, so a region closed to zero height holds no z.
bool Spans(const Region* region, Fixed z) { return region->floorHeight <= z && z < region->ceilingHeight; }

WallSegment SegmentOf(const Wall* wall) {
    return {wall->start->x, wall->start->y, wall->end->x, wall->end->y, wall->flags, wall->front, wall->back};
}

// The ray cast toward growing x, over the walls in table order.
template <typename WallAt>
Region* Search(std::int32_t count, WallAt wallAt, Fixed x, Fixed y, Fixed z, std::int32_t skipMovable) {
    Fixed best = SEARCH_LIMIT;
    Region* found = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        const WallSegment w = wallAt(i);
        if ((w.flags & WALL_MOVABLE) && skipMovable) continue;
        const Fixed ax = FixSub(w.startX, x);
        const Fixed bx = FixSub(w.endX, x);
        if (ax < 0 && bx < 0) continue;
        const Fixed ay = FixSub(w.startY, y);
        const Fixed by = FixSub(w.endY, y);
        Region* side;
        // A wall's start counts as on the ray, its end does not; level walls therefore drop out
        // and the division below never sees by equal to ay.
        if (ay >= 0 && by < 0)
            side = w.front;  // crosses toward smaller y: the front faces the point
        else if (ay <= 0 && by > 0 && w.back)
            side = w.back;
        else
            continue;
        // From ax 10, ay 4 to bx 20, by -4 the fraction is -4 / -8 = 0.5, giving c = 15.
        const Fixed c = FixAdd(ax, FixMul(FixSub(bx, ax), FixDiv(FixSub(0, ay), FixSub(by, ay))));
        // A side that doesn't span z leaves best alone, so a farther wall can still answer; ties
        // keep the earlier wall.
        if (c > 0 && c < best && Spans(side, z)) {
            found = side;
            best = c;
        }
    }
    if (!found) FatalError(ERR_NOT_FOUND, "Region");
    return found;
}

}  // namespace

Region* FindRegionAt(Fixed x, Fixed y, Fixed z, std::int32_t skipMovable) {
    return Search(
        world.walls.count, [](std::int32_t i) { return SegmentOf(world.walls.at<Wall>(i)); }, x, y, z, skipMovable);
}

void CollectWallSegments(std::vector<WallSegment>& segments) {
    segments.resize(static_cast<std::size_t>(world.walls.count));
    for (std::int32_t i = 0; i < world.walls.count; ++i)
        segments[static_cast<std::size_t>(i)] = SegmentOf(world.walls.at<Wall>(i));
}

Region* FindRegionAmong(const std::vector<WallSegment>& segments, Fixed x, Fixed y, Fixed z, std::int32_t skipMovable) {
    return Search(
        static_cast<std::int32_t>(segments.size()),
        [&segments](std::int32_t i) { return segments[static_cast<std::size_t>(i)]; }, x, y, z, skipMovable);
}

Wall* NextRegionWall(Region* region, std::int32_t& index) {
    if (index < 0 || index >= region->wallCount) return nullptr;
    ++index;
    return region->walls[index - 1];
}
