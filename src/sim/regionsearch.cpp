#include "sim/regionsearch.h"

#include "shell/fatal.h"
#include "world/memory.h"

namespace {

constexpr Fixed SEARCH_LIMIT = 1000 * FIX_ONE;

// Differences of coordinates wrap as the engine's 32-bit arithmetic always has.
Fixed Sub(Fixed a, Fixed b) { return static_cast<Fixed>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); }

bool Spans(const Region* region, Fixed z) { return region->floorHeight <= z && z < region->ceilingHeight; }

}  // namespace

Region* FindRegionAt(Fixed x, Fixed y, Fixed z, std::int32_t skipMovable) {
    Fixed best = SEARCH_LIMIT;
    Region* found = nullptr;
    for (std::int32_t i = 0; i < walls.count; ++i) {
        const Wall* wall = walls.at<Wall>(i);
        if ((wall->flags & WALL_MOVABLE) && skipMovable) continue;
        const Fixed ax = Sub(wall->start->x, x);
        const Fixed bx = Sub(wall->end->x, x);
        if (ax < 0 && bx < 0) continue;
        const Fixed ay = Sub(wall->start->y, y);
        const Fixed by = Sub(wall->end->y, y);
        Region* side = nullptr;
        if (ay >= 0 && by < 0)
            side = wall->front;
        else if (ay <= 0 && by > 0 && wall->back)
            side = wall->back;
        else
            continue;
        const Fixed c = static_cast<Fixed>(static_cast<std::uint32_t>(ax) +
                                            static_cast<std::uint32_t>(FixMul(Sub(bx, ax), FixDiv(Sub(0, ay), Sub(by, ay)))));
        if (c > 0 && c < best && Spans(side, z)) {
            found = side;
            best = c;
        }
    }
    if (!found) FatalError(ERR_NOT_FOUND, "Region");
    return found;
}

Wall* NextRegionWall(Region* region, std::int32_t& index) {
    if (index < 0 || index >= region->wallCount) return nullptr;
    ++index;
    return region->walls[index - 1];
}
