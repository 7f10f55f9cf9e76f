// Which region holds a point.
#pragma once
#include <cstdint>

#include "world/records.h"

// Never null: a point outside every region is fatal ("Can't find Region").
Region* FindRegionAt(Fixed x, Fixed y, Fixed z, std::int32_t skipMovable);
// The wall at `index` of the region's list, advancing index; null past the end.
Wall* NextRegionWall(Region* region, std::int32_t& index);
