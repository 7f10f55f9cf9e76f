// Floors and ceilings: the edge handlers that receive, column by column, the rows
// above and below each wall, and turn them into spans, sky, or link levels that show
// the region above or below through this region's ceiling or floor.
#pragma once
#include <cstdint>

#include "world/records.h"

// The interval last passed for one surface of the wall being drawn; empty when top >= bottom.
struct EdgeState {
    std::int16_t top;
    std::int16_t bottom;
};

struct RenderContext;

using SurfaceEdge = void (*)(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom,
                             EdgeState& state, const Picture* picture, Region* region);

constexpr Fixed EDGE_RAY_RATIO = 81009;  // 1 / cos 36 degrees

void EdgeSpans(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState& state,
               const Picture* picture, Region* region);
void EdgeSky(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState& state,
             const Picture* picture, Region* region);
void EdgeCeilingLink(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState& state,
                     const Picture* picture, Region* region);
void EdgeFloorLink(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState& state,
                   const Picture* picture, Region* region);

// The handler for a region's ceiling or floor: a link, spans of its picture, or sky.
SurfaceEdge ChooseCeilingEdge(const Region& region);
SurfaceEdge ChooseFloorEdge(const Region& region);

// Forgets the two cached link levels (at the start of every clip level).
void ForgetLinkLevels(RenderContext& rc);
// Depth of the horizontal plane at height h seen on view row y (y is not the horizon row).
Fixed FlatRowDepth(const View& view, std::int32_t y, Fixed h);
