// Drawing primitives and the 3 x 5 font of the zone maps.
#include "zavtool/map_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The dot in row r and column k is rows[r * 3 + k], top row first. Text reads indices 0 to 14
// without checking the length, so each string must hold 15 characters, trailing spaces included.
struct Glyph {
    char c;
    const char* rows;  // 5 rows of 3 dots, '#' set
};

// clang-format off
const Glyph FONT[] = {
    {'0', "#### ## ## ####"},
    {'1', " # ##  #  # ###"},
    {'2', "###  #####  ###"},
    {'3', "###  ####  ####"},
    {'4', "# ## ####  #  #"},
    {'5', "####  ###  ####"},
    {'6', "####  #### ####"},
    {'7', "###  #  #  #  #"},
    {'8', "#### ##### ####"},
    {'9', "#### ####  ####"},
    {'A', " # # ##### ## #"},
    {'B', "## # ### # ### "},
    {'C', " ###  #  #   ##"},
    {'D', "## # ## ## ### "},
    {'E', "####  ## #  ###"},
    {'F', "####  ## #  #  "},
    {'G', " ###  # ## # ##"},
    {'H', "# ## ##### ## #"},
    {'I', "### #  #  # ###"},
    {'J', "  #  #  ## # # "},
    {'K', "# ## ### # ## #"},
    {'L', "#  #  #  #  ###"},
    {'M', "# ######## ## #"},
    {'N', "## # ## ## ## #"},
    {'O', " # # ## ## # # "},
    {'P', "## # ### #  #  "},
    {'Q', " # # ## ###  ##"},
    {'R', "## # ### # ## #"},
    {'S', " ###   #   ### "},
    {'T', "### #  #  #  # "},
    {'U', "# ## ## ## ####"},
    {'V', "# ## ## ## # # "},
    {'W', "# ## ######## #"},
    {'X', "# ## # # # ## #"},
    {'Y', "# ## # #  #  # "},
    {'Z', "###  # # #  ###"},
    {'-', "      ###      "},
    {'.', "             # "},
    {',', "          # #  "},
    {':', "    #     #    "},
    {'(', "  # #  #  #   #"},
    {')', "#   #  #  # #  "},
    {'/', "  #  # # #  #  "},
    {'=', "   ###   ###   "},
    {'+', "    # ### #    "},
    {'\'', " #  #          "},
    {'_', "            ###"},
    {'#', "# ##### ##### #"},
    {'?', "###  # #     # "},
    {'>', "#   #   # # #  "},
    {'<', "  # # #   #   #"},
    {'\"', "# ## #         "},
};
// clang-format on

const char* GlyphFor(char c) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : FONT)
        if (g.c == c) return g.rows;
    // Null tells Text to leave the cell blank; a space takes this path too.
    return nullptr;
}

}  // namespace

// Both sizes must not be negative. They are widened before multiplying so that a large canvas does
// not overflow int.
MapCanvas::MapCanvas(int width, int height, Rgb background)
    : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    Fill(0, 0, width, height, background);
}

// Reading outside the canvas is allowed and gives a default Rgb.
Rgb MapCanvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::uint8_t* p =
        &rgb_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

// The other drawing methods all end here, so this clipping is what lets shapes run over the edge.
void MapCanvas::Pixel(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows lie top to bottom without padding, three bytes a pixel: on a canvas 100 wide, pixel (2,
    // 1) starts at byte (1 * 100 + 2) * 3 = 306.
    std::uint8_t* p =
        &rgb_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
    p[0] = static_cast<std::uint8_t>(c.r);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.b);
}

// The box is cut to the canvas before looping, so a huge one costs no more than the canvas itself.
// An empty or reversed box draws nothing.
void MapCanvas::Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) Pixel(x, y, c);
}

void MapCanvas::Line(double x0, double y0, double x1, double y1, Rgb c, int thickness, int dash) {
    double length = std::hypot(x1 - x0, y1 - y0);
    // Two samples per pixel of length leave no gaps after rounding. At least one step keeps the
    // division below valid, and a line of zero length still draws its point.
    int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
    if (steps > 200000) return;  // off any sensible map
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        // The distance along the line picks the dash: with dash 4, distances from 0 up to 4 are
        // drawn, from 4 up to 8 skipped, and so on.
        if (dash > 0 && static_cast<int>(t * length / dash) % 2) continue;
        int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
            y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        // Each sample stamps a square around the point: thickness 3 covers offsets -1 to 1,
        // thickness 2 covers -1 and 0.
        for (int dy = 0; dy < thickness; ++dy)
            for (int dx = 0; dx < thickness; ++dx) Pixel(x + dx - thickness / 2, y + dy - thickness / 2, c);
    }
}

void MapCanvas::Circle(double cx, double cy, double r, Rgb c) {
    // The circumference is about 6.3 r, so 8 r samples come closer together than a pixel: r = 10
    // gives 80 samples for about 63 pixels. The minimum of 12 serves tiny circles.
    int steps = std::max(12, static_cast<int>(r * 8));
    if (steps > 100000) return;
    for (int i = 0; i < steps; ++i) {
        double a = 2 * 3.14159265358979 * i / steps;
        Pixel(static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy + r * std::sin(a))),
              c);
    }
}

// Each character takes a cell 4 dots wide, 3 for the glyph and 1 as the gap. The cell follows from
// the index i, so a character without a glyph still takes up its width, in step with TextWidth. At
// scale 2 the third character starts at x + 16.
void MapCanvas::Text(int x, int y, const std::string& text, Rgb c, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* rows = GlyphFor(text[i]);
        if (!rows) continue;
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 3; ++k) {
                std::size_t at = static_cast<std::size_t>(r * 3 + k);
                // A set dot becomes a box of scale by scale pixels.
                if (rows[at] == '#')
                    Fill(x + static_cast<int>(i) * 4 * scale + k * scale, y + r * scale,
                         x + static_cast<int>(i) * 4 * scale + (k + 1) * scale, y + (r + 1) * scale, c);
            }
    }
}
