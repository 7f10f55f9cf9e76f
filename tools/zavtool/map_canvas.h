// An RGB drawing surface for zone maps: pixels, lines, dashes, circles, boxes and text in
// a tiny built-in 3 x 5 font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zavtool/colour_match.h"

class MapCanvas {
public:
    MapCanvas(int width, int height, Rgb background);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }
    Rgb At(int x, int y) const;

    void Pixel(int x, int y, Rgb c);
    void Fill(int x0, int y0, int x1, int y1, Rgb c);  // [x0, x1) x [y0, y1)
    // dash: 0 = solid, else pixels on and off in turn.
    void Line(double x0, double y0, double x1, double y1, Rgb c, int thickness = 1, int dash = 0);
    void Circle(double cx, double cy, double r, Rgb c);
    // Text in capitals (lower case is shown as upper case), `scale` pixels per font dot.
    void Text(int x, int y, const std::string& text, Rgb c, int scale = 2);
    static int TextWidth(const std::string& text, int scale = 2) { return static_cast<int>(text.size()) * 4 * scale; }

private:
    int width_, height_;
    std::vector<std::uint8_t> rgb_;
};
