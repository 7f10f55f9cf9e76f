// Which region holds a point, and the walls of one region.
#pragma once
#include <cstdint>
#include <vector>

#include "world/records.h"

// Never null: a point outside every region is fatal ("Can't find Region").
Region* FindRegionAt(Fixed x, Fixed y, Fixed z, std::int32_t skipMovable);
// The wall at `index` of the region's list, advancing index; null past the end.
Wall* NextRegionWall(Region* region, std::int32_t& index);

// A wall's end points and sides, copied out of the records so that placing many objects
// at once (the zone loader) reads one compact array. The same search as FindRegionAt.
struct WallSegment {
    Fixed startX, startY, endX, endY;
    std::uint32_t flags;
    Region* front;
    Region* back;
};
// One segment per wall, in wall-table order.
void CollectWallSegments(std::vector<WallSegment>& segments);
Region* FindRegionAmong(const std::vector<WallSegment>& segments, Fixed x, Fixed y, Fixed z, std::int32_t skipMovable);
