// A wall column handed to a fill thread whole: the traversal settles the column's rows and
// shade, and the thread that fills the column's strip works out its texture column and
// row step and draws its textured parts. The wall's constants are set up once per wall
// node, copied from the records, so the fill threads read nothing the traversal may touch.
#pragma once
#include <cstdint>

#include "world/records.h"

// A wall part's picture with its row mask, worked out once per wall: pixels null when the
// part has no picture that can be drawn.
struct PartPicture {
    const std::uint8_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t mask;
};

// The parts of a wall column, drawn in this order (each bit of WallColumnRun's parts).
enum : std::uint8_t {
    WALL_UPPER = 1,
    WALL_LOWER = 2,
    WALL_MIDDLE = 4,  // a solid wall's picture, or a two-sided wall's closed middle
};

// What every column of one wall node shares.
struct WallSetUp {
    PartPicture parts[3];       // upper, lower, middle
    std::uint8_t* const* rows;  // the view's rows
    std::int32_t stride;        // the view's width
    std::int64_t height;        // the near region's ceiling height less its floor height
    Fixed length;               // the wall's, and its texture offsets
    Fixed textureOffsetX;
    Fixed textureOffsetY;
};

// One column: the edge lines and offsets its texture is worked out from, the anchors of
// its lower and middle parts (the upper one's is the ceiling line), its shade, and the
// rows [first, end) of the upper, lower and middle parts.
struct WallColumnRun {
    const WallSetUp* setUp;
    const std::uint8_t* shade;
    Fixed floorY;
    Fixed ceilingY;
    Fixed a;
    Fixed b;
    Fixed lowerY;
    Fixed middleY;
    std::int16_t rows[6];
};

// Draws the parts (WALL_UPPER | ...) of a recorded wall column at view column `column`.
void DrawWallColumnRun(const WallColumnRun& run, std::uint32_t parts, std::int32_t column);
