// Wall rendering: solid walls, two-sided walls with their upper, lower and middle
// parts, and the sky column.
#pragma once
#include <cstdint>

#include "render/drawlist.h"
#include "world/palette.h"
#include "world/records.h"

// The per-wall quantities that advance by a constant step per column.
struct WallLines {
    Fixed scale, scaleStep;        // focalLengthY / depth
    Fixed floorY, floorYStep;      // FY: near floor edge line
    Fixed ceilingY, ceilingYStep;  // CY: near ceiling edge line
    Fixed lowerY, lowerYStep;      // LY: far floor line (two-sided walls)
    Fixed upperY, upperYStep;      // UY: far ceiling line (two-sided walls)
    Fixed light, lightStep;        // shade steps (whole part) at the column
};

// Sets up the lines of a wall node drawn with the given near region (and far region,
// or null for a solid wall).
struct RenderContext;

WallLines SetUpWallLines(const View& view, const VDraw& node, const Wall& wall, const Region& nearRegion,
                         const Region* farRegion);
// The shade step of a wall column for the given light, clamped to the palette.
inline std::int32_t WallShadeStep(Fixed light) {
    const std::int32_t last = (world.shadesPerLevel > 1 ? world.shadesPerLevel : 1) - 1;
    const std::int32_t step = light >> 16;
    return step < 0 ? 0 : step > last ? last : step;
}

void DrawSolidWall(RenderContext& rc, VDraw* node);
void DrawTwoSidedWall(RenderContext& rc, VDraw* node);
// Sky (or black without a sky) in rows [top, bottom) of a view column.
void DrawSkyColumn(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom);
