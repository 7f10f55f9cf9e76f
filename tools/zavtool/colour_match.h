// Colours of a 256-colour palette and the search for the nearest one.
#pragma once
#include <array>
#include <cstdint>

struct Rgb {
    int r = 0, g = 0, b = 0;  // 0..255
    bool operator==(const Rgb&) const = default;
};

using Colours = std::array<Rgb, 256>;

// The palette's 6-bit values widened the way the screen shows them: (v << 2) | (v >> 4).
Colours WidenPalette(const std::uint8_t palette6[768]);
int Widen6(int v);
// Weighted squared distance between two colours.
int ColourDistance(const Rgb& a, const Rgb& b);
// Index of the colour nearest to `target` among first..255; on a tie `prefer` wins when it
// is one of the nearest, else the lowest index.
int NearestColour(const Colours& colours, const Rgb& target, int first = 1, int prefer = -1);
// 30 R + 59 G + 11 B: the brightness the shading maps never let grow.
int Luminance(const Rgb& c);
