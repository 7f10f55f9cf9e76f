// The bitmap font the window and the page draw the text console with: 8 x 16 cells of code page
// 437 (ASCII, the line-drawing and block characters; '?' stands in for the rest).
#pragma once
#include <cstdint>

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;

// Sixteen rows of the character's cell; bit 0 is the leftmost pixel.
struct Glyph {
    std::uint8_t rows[GLYPH_HEIGHT];
};
Glyph ConsoleGlyph(std::uint8_t c);
