// artgen: draws every picture of the demo and writes the palette source.
//
//   artgen CONTENT_DIR [--palette PALETTE_FILE] [--preview DIR]
//
// writes CONTENT_DIR/pictures/<name>.png and the palette source PALETTE_FILE (default
// CONTENT_DIR/palette/ZAV.toml). With --preview, also
// writes each picture enlarged (transparent pixels as a checkerboard) for looking at.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "artgen/art.h"
#include "artgen/colours.h"
#include "artgen/output.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return s;
}

void WritePaletteSource(const fs::path& path, const std::array<Rgb, 256>& pal) {
    std::ofstream out(path);
    out << "# The demo's palette, written by tools/artgen: 256 colours as 6-bit [red, green, blue].\n"
           "# Colour 0 is transparent; the rest are ramps from dark to bright, one per material.\n"
           "# The shading maps and the mix table are computed from the colours.\n"
           "levels = 4\n"
           "shades = 32\n"
           "colors = [\n";
    for (int i = 0; i < 256; ++i)
        out << "  [" << int(pal[i].r) << ", " << int(pal[i].g) << ", " << int(pal[i].b) << "],  # " << i << "\n";
    out << "]\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: artgen CONTENT_DIR [--palette PALETTE_FILE] [--preview DIR]\n");
        return 2;
    }
    fs::path content = argv[1];
    fs::path preview;
    fs::path palettePath = content / "palette" / "ZAV.toml";
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--preview") preview = argv[i + 1];
        if (std::string(argv[i]) == "--palette") palettePath = argv[i + 1];
    }

    const std::array<Rgb, 256> pal = BuildPalette();
    fs::create_directories(content / "pictures");
    if (!preview.empty()) fs::create_directories(preview);
    fs::create_directories(palettePath.parent_path());
    WritePaletteSource(palettePath, pal);

    int count = 0;
    for (auto group : {WallArt, FlatArt, SkyArt, SpriteArt, OverlayArt})
        for (const Art& art : group()) {
            std::string file = Lower(art.name) + ".png";
            WritePicturePng((content / "pictures" / file).string(), art.canvas, pal, art.placed);
            if (!preview.empty()) {
                int scale = art.canvas.width >= 256 ? 2 : art.canvas.width >= 128 ? 3 : 4;
                WritePreviewPng((preview / file).string(), art.canvas, pal, scale);
            }
            ++count;
        }
    std::printf("artgen: %d pictures and the palette written to %s\n", count, content.string().c_str());
    return 0;
}
