// The contact sheet: screenshots laid out in a grid on a dark ground, for looking at a
// zone's rooms side by side (docs/content/sheet-*.png).
#include "artgen/sheet.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace artgen {

// Loads every picture before drawing, because the largest width and height among them set the size
// of all cells. One unreadable picture ends the run with false, and no sheet is written.
bool WriteContactSheet(const std::string& out, int columns, const std::vector<std::string>& pictures) {
    struct Image {
        // Frees the pixels through the library's own function, on the early returns too.
        std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
        int width = 0, height = 0;
    };
    std::vector<Image> images(pictures.size());
    int cellW = 0, cellH = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        int channels = 0;
        // The final 3 asks for RGB whatever the file holds, so the row copies can count on three
        // bytes a pixel.
        images[i].pixels.reset(stbi_load(pictures[i].c_str(), &images[i].width, &images[i].height, &channels, 3));
        if (!images[i].pixels) {
            std::fprintf(stderr, "artgen: cannot read %s\n", pictures[i].c_str());
            return false;
        }
        cellW = std::max(cellW, images[i].width);
        cellH = std::max(cellH, images[i].height);
    }
    // Must come before the division by columns below.
    if (images.empty() || columns < 1) return false;
    const int gap = 4;
    // Rounds up: 7 pictures in 3 columns need 3 rows.
    const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
    const int width = columns * cellW + (columns + 1) * gap, height = rows * cellH + (rows + 1) * gap;
    std::vector<unsigned char> sheet(static_cast<std::size_t>(width) * height * 3, 24);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Picture 4 in 3 columns lands in column 1, row 1. A picture smaller than its cell sits at
        // the top left, with the ground showing around it.
        const int x0 = gap + static_cast<int>(i) % columns * (cellW + gap);
        const int y0 = gap + static_cast<int>(i) / columns * (cellH + gap);
        for (int y = 0; y < images[i].height; ++y)
            std::copy_n(images[i].pixels.get() + static_cast<std::size_t>(y) * images[i].width * 3, images[i].width * 3,
                        sheet.data() + (static_cast<std::size_t>(y0 + y) * width + x0) * 3);
    }
    if (!stbi_write_png(out.c_str(), width, height, 3, sheet.data(), width * 3)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

}  // namespace artgen
