// The generator's own 5 x 7 bitmap font (capitals, digits and some punctuation), drawn
// with a one-pixel shadow so that text stays readable over any background.
#pragma once
#include <cstdint>
#include <string>

#include "artgen/canvas.h"

namespace artgen {

constexpr int GLYPH_ADVANCE = 6;  // 5 columns and a gap
constexpr int GLYPH_HEIGHT = 7;

// Draws text with its top-left corner at (x, y), scaled by a whole factor; returns the x
// after the last glyph. shadow 0 draws none.
int DrawText(Canvas& c, int x, int y, const std::string& text, std::uint8_t colour, std::uint8_t shadow, int scale = 1);
int TextWidth(const std::string& text, int scale = 1);

}  // namespace artgen
