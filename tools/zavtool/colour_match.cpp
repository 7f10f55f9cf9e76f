// Nearest-colour search shared by picture import and the palette tables.
#include "zavtool/colour_match.h"

// Repeats the top two bits below, so the ends of the range are kept: 0 gives 0, 63 gives 252 | 3 =
// 255.
int Widen6(int v) { return ((v << 2) | (v >> 4)) & 0xFF; }

Colours WidenPalette(const std::uint8_t palette6[768]) {
    Colours c;
    for (int i = 0; i < 256; ++i)
        c[i] = {Widen6(palette6[3 * i]), Widen6(palette6[3 * i + 1]), Widen6(palette6[3 * i + 2])};
    return c;
}

int ColourDistance(const Rgb& a, const Rgb& b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Starting from `prefer` and replacing only on a strictly smaller distance makes it win ties;
// without it the lowest index wins. The result is -1 when `first` is above 255.
int NearestColour(const Colours& colours, const Rgb& target, int first, int prefer) {
    int best = -1, bestDistance = 0;
    if (prefer >= first && prefer < 256) {
        best = prefer;
        bestDistance = ColourDistance(colours[prefer], target);
    }
    for (int i = first; i < 256; ++i) {
        int d = ColourDistance(colours[i], target);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int Luminance(const Rgb& c) { return 30 * c.r + 59 * c.g + 11 * c.b; }
