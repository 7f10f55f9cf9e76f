// Wall rendering: solid walls and two-sided walls with their upper, lower and middle
// parts.
#pragma once
#include <cstdint>

#include "render/drawlist.h"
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
void DrawSolidWall(RenderContext& rc, VDraw* node);
void DrawTwoSidedWall(RenderContext& rc, VDraw* node);
