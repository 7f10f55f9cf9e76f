// Palettes: computed shading maps darken monotonically within each level and keep colour
// 0, the mix table leaves pixels alone for colour 0, and dumps build back to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tool/palette_maker.h"
#include "zavtool/byte_io.h"
#include "zavtool/colour_match.h"
#include "zavtool/commands.h"
#include "zavtool/palette_build.h"
#include "zavtool/palette_file.h"
#include "zavtool/palette_source.h"
#include "zavtool/png_indexed.h"

namespace {

// These tests compute or hand-build palettes, then check the tables directly or pass them through
// source files on disk. Sources are written to the temporary directory under names that carry the
// process id, so test processes running side by side do not overwrite each other's files. Each
// path is removed at the end of its test or loop pass, and a build is always given the path, not
// the text.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("zavtool-palette-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Levels, shades and colours must be set before the Compute calls, which get nothing but the
// palette itself to work from.
PalFile Computed(int levels, int shades) {
    PalFile p;
    p.levels = static_cast<std::uint16_t>(levels);
    p.shades = static_cast<std::uint16_t>(shades);
    auto colours = TestColours();
    std::copy(colours.begin(), colours.end(), p.colours.begin());
    ComputeShadingMaps(p);
    ComputeSkyShade(p);
    ComputeMixTable(p);
    return p;
}

TEST(PaletteTables, ShadingMapsDarkenWithinEveryLevelAndKeepColourZero) {
    PalFile p = Computed(4, 16);
    Colours c = WidenPalette(p.colours.data());
    for (int k = 0; k < 4; ++k) {
        for (int colour = 0; colour < 256; ++colour) {
            // Starting one above the colour's own luminance lets map 0 be brighter by a rounding
            // step. The limit is reset for each level, so brightness is compared between the
            // shades of one level, not across levels.
            int last = Luminance(c[colour]) + 1;
            for (int s = 0; s < 16; ++s) {
                int entry = p.map(k, s)[colour];
                if (colour == 0) {
                    EXPECT_EQ(entry, 0);
                    continue;
                }
                EXPECT_NE(entry, 0) << "colour 0 is for transparency only";
                EXPECT_LE(Luminance(c[entry]), last) << "level " << k << " map " << s << " colour " << colour;
                last = Luminance(c[entry]);
            }
        }
    }
    // Map 0 of level 0 shows every colour as it is; the last map of a level is dark.
    for (int colour = 1; colour < 256; ++colour) EXPECT_EQ(c[p.map(0, 0)[colour]], c[colour]);
    EXPECT_LT(Luminance(c[p.map(0, 15)[200]]), Luminance(c[200]) / 2);
}

TEST(PaletteTables, EachLevelHasItsOwnCurve) {
    // 65536 stands for full brightness, so shade 16 of 32 on level 0 gives exactly half, 32768.
    EXPECT_EQ(ShadeFactor(0, 0, 32), 65536u);
    EXPECT_EQ(ShadeFactor(0, 16, 32), 32768u);
    // Shade 0 is left out of the comparison, and levels 1 and 2 are not compared with each other.
    for (int s = 1; s < 32; ++s) {
        EXPECT_LT(ShadeFactor(1, s, 32), ShadeFactor(0, s, 32));
        EXPECT_LT(ShadeFactor(3, s, 32), ShadeFactor(2, s, 32));
    }
}

TEST(PaletteTables, MixRowZeroLeavesThePixelAndOtherRowsBlend) {
    PalFile p = Computed(1, 4);
    Colours c = WidenPalette(p.colours.data());
    for (int d = 0; d < 256; ++d) EXPECT_EQ(p.mix[static_cast<std::size_t>(d)], d);
    // Mixing a colour with itself must give back its own index, which holds because the test
    // colours are all different.
    for (int s = 1; s < 256; ++s) EXPECT_EQ(p.mix[static_cast<std::size_t>(s) * 256 + static_cast<std::size_t>(s)], s);
    for (int s : {3, 100, 250})
        for (int d : {0, 7, 64, 201}) {
            Rgb blend{(c[s].r + c[d].r) / 2, (c[s].g + c[d].g) / 2, (c[s].b + c[d].b) / 2};
            int got = p.mix[static_cast<std::size_t>(s) * 256 + static_cast<std::size_t>(d)];
            EXPECT_NE(got, 0);
            // Distances are compared instead of indices, because two entries can be equally near
            // the blend.
            EXPECT_EQ(ColourDistance(c[got], blend), ColourDistance(c[NearestColour(c, blend, 1)], blend));
        }
}

TEST(PaletteSource, DumpOfHandmadePaletteBuildsBackToTheSameBytes) {
    auto colours = TestColours();
    colours[3 * 9] = 70;  // a value beyond 6 bits is kept too
    // With 2 levels of 3 shades the file has 8 + 768 + 32 header, colour and level bytes, 1536 of
    // maps and 65536 of mix table, 67880 in all.
    for (auto [levels, shades] : {std::pair{2u, 3u}, std::pair{1u, 1u}}) {
        std::vector<std::uint8_t> bytes = HandmadePalette(levels, shades, colours);
        std::string path = TempPath("dump.toml");
        WriteFileText(path, DumpPaletteSource(ReadPalFile(bytes, "HAND.PAL")));
        // Zero for levels and shades leaves both to the source.
        EXPECT_EQ(WritePalFile(BuildPaletteSource(path, 0, 0)), bytes);
        std::remove(path.c_str());
    }
}

TEST(PaletteSource, TextListGivesComputedTablesAndLevelsFromTheCommandLine) {
    std::string list = "# a grey ramp\n";
    for (int i = 0; i < 256; ++i) {
        char line[32];
        // A hash followed by six hex digits is a colour, while the later hash on the line opens a
        // comment. The longest line takes 23 bytes with its terminator, within the 32 of the
        // buffer.
        std::snprintf(line, sizeof line, "#%02x%02x%02x  # colour %d\n", i, i, i, i);
        list += line;
    }
    std::string path = TempPath("list.txt");
    WriteFileText(path, list);
    PalFile p = BuildPaletteSource(path, 2, 8);
    std::remove(path.c_str());
    EXPECT_EQ(p.levels, 2);
    EXPECT_EQ(p.shades, 8);
    EXPECT_EQ(p.maps.size(), 2u * 8 * 256);
    EXPECT_EQ(p.mix.size(), 65536u);
    // Eight-bit values are cut to six bits: 255 becomes 63 and 128 becomes 32.
    EXPECT_EQ(p.colours[3 * 255], 63);
    EXPECT_EQ(p.colours[3 * 128], 32);
}

TEST(PaletteSource, ExplicitMapsCannotBeResized) {
    std::string path = TempPath("fixed.toml");
    WriteFileText(path, DumpPaletteSource(ReadPalFile(HandmadePalette(2, 3, TestColours()), "HAND.PAL")));
    // The dump carries maps for 2 levels, so asking for 4 has to throw.
    EXPECT_THROW(BuildPaletteSource(path, 4, 3), ToolError);
    std::remove(path.c_str());
}

TEST(PaletteSource, SwatchesAreReadFromBesideTheSourceOnly) {
    std::vector<std::uint8_t> rgb(32 * 32 * 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The swatch is a 16 by 16 grid of cells, 2 by 2 pixels each: x = 17, y = 25 gives 12
            // * 16 + 8 = 200.
            int colour = (y / 2) * 16 + x / 2;
            std::uint8_t* p = &rgb[static_cast<std::size_t>((y * 32 + x) * 3)];
            p[0] = static_cast<std::uint8_t>(colour);
            p[1] = static_cast<std::uint8_t>(255 - colour);
            p[2] = 128;
        }
    std::string swatch = TempPath("swatch.png");
    WriteFileBytes(swatch, WriteRgbPng(32, 32, rgb));
    std::string source = TempPath("swatch.toml");
    // Only the file name goes into the source, as swatch and source share a directory.
    std::string name = std::filesystem::path(swatch).filename().string();
    WriteFileText(source, "levels = 1\nshades = 2\nswatch = \"" + name + "\"\n");
    PalFile p = BuildPaletteSource(source, 0, 0);
    EXPECT_EQ(p.colours[3 * 200], 200 >> 2);
    EXPECT_EQ(p.colours[3 * 200 + 1], 55 >> 2);
    WriteFileText(source, "swatch = \"../" + name + "\"\n");
    try {
        BuildPaletteSource(source, 0, 0);
        ADD_FAILURE() << "a swatch outside the source's directory was read";
    } catch (const ToolError& e) {
        // The message is checked too, so that an error about a missing file would not pass for the
        // refusal.
        EXPECT_NE(std::string(e.what()).find("below the source's directory"), std::string::npos) << e.what();
    }
    std::remove(swatch.c_str());
    std::remove(source.c_str());
}

}  // namespace
