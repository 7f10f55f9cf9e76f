// artgen: draws every picture of the demo and writes the palette source.
//
//   artgen CONTENT_DIR [--palette PALETTE_FILE] [--preview DIR]
//   artgen --sheet OUT.png COLUMNS PICTURE.png...
//
// writes CONTENT_DIR/pictures/<name>.png and the palette source PALETTE_FILE (default
// CONTENT_DIR/palette/ZAV.toml). With --preview, also
// writes each picture enlarged (transparent pixels as a checkerboard) for looking at.
// --sheet lays screenshots out in a grid instead (the zones' contact sheets).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "artgen/art.h"
#include "artgen/colours.h"
#include "artgen/output.h"
#include "artgen/sheet.h"
#include "zavtool/palette_build.h"
#include "zavtool/palette_file.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return s;
}

const char* const HEX = "0123456789abcdef";

// The shading maps as the tool computes them from the colours, except for the trigger
// panels' colours: their map s is the computed map s x SWITCH_DARKEST / 31, so they
// darken over the whole range but never beyond that step (a pulsing panel stays legible).
Bytes PanelSafeMaps(const std::array<Rgb, 256>& pal, int levels, int shades) {
    PalFile file;
    file.levels = static_cast<std::uint16_t>(levels);
    file.shades = static_cast<std::uint16_t>(shades);
    for (int i = 0; i < 256; ++i) {
        file.colours[3 * i] = pal[i].r;
        file.colours[3 * i + 1] = pal[i].g;
        file.colours[3 * i + 2] = pal[i].b;
    }
    ComputeShadingMaps(file);
    Bytes maps = file.maps;
    for (int k = 0; k < levels; ++k)
        for (int s = 0; s < shades; ++s)
            for (std::uint8_t c : SWITCH_COLOURS) {
                const int from = s * SWITCH_DARKEST / (shades - 1);
                maps[(static_cast<std::size_t>(k) * shades + s) * 256 + c] = file.map(k, from)[c];
            }
    return maps;
}

void WritePaletteSource(const fs::path& path, const std::array<Rgb, 256>& pal) {
    const int levels = 4, shades = 32;
    std::ofstream out(path);
    out << "# The demo's palette, written by tools/artgen: 256 colours as 6-bit [red, green, blue].\n"
           "# Colour 0 is transparent; the rest are ramps from dark to bright, one per material.\n"
           "# The shading maps are those computed from the colours, except that the trigger\n"
           "# panels' colours (247, 249-252) darken to at most step "
        << SWITCH_DARKEST
        << "; the mix table is computed.\n"
           "levels = "
        << levels
        << "\n"
           "shades = "
        << shades
        << "\n"
           "colors = [\n";
    for (int i = 0; i < 256; ++i)
        out << "  [" << int(pal[i].r) << ", " << int(pal[i].g) << ", " << int(pal[i].b) << "],  # " << i << "\n";
    out << "]\nmaps = [\n";
    const Bytes maps = PanelSafeMaps(pal, levels, shades);
    for (int m = 0; m < levels * shades; ++m) {
        out << "  \"";
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t b = maps[static_cast<std::size_t>(m) * 256 + i];
            out << HEX[b >> 4] << HEX[b & 15];
        }
        out << "\",  # level " << m / shades << " map " << m % shades << "\n";
    }
    out << "]\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--sheet") {
        if (argc < 5) {
            std::fprintf(stderr, "usage: artgen --sheet OUT.png COLUMNS PICTURE.png...\n");
            return 2;
        }
        return WriteContactSheet(argv[2], std::atoi(argv[3]), std::vector<std::string>(argv + 4, argv + argc)) ? 0 : 1;
    }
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
    for (auto group : {WallArt, FlatArt, SkyArt, SpriteArt, OverlayArt, DetailArt})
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
