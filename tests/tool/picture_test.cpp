// Pictures: quantisation to the palette with colour 0 for transparency only, and export
// of hand-made pictures that imports back to the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tool/handmade.h"
#include "tool/palette_maker.h"
#include "zavtool/commands.h"
#include "zavtool/picture_convert.h"
#include "zavtool/png_indexed.h"

// The PNG writer in the stb translation unit (not declared by its header).
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride, int x, int y, int n, int* len);

namespace {

Colours Palette() {
    auto six = TestColours();
    return WidenPalette(six.data());
}

Bytes RgbaPng(int w, int h, const std::vector<std::uint8_t>& rgba) {
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &length);
    Bytes b(png, png + length);
    std::free(png);
    return b;
}

TEST(PictureImport, QuantisesToNearestColourAndKeepsColourZeroForTransparency) {
    Colours pal = Palette();
    // Row 0: an exact palette colour, a colour slightly off it, transparent, half transparent.
    // Row 1: pure black (colour 0's colour, yet opaque), and an almost transparent pixel.
    Rgb exact = pal[77], off{pal[130].r + 2, pal[130].g - 1, pal[130].b};
    std::vector<std::uint8_t> rgba = {
        static_cast<std::uint8_t>(exact.r),
        static_cast<std::uint8_t>(exact.g),
        static_cast<std::uint8_t>(exact.b),
        255,
        static_cast<std::uint8_t>(off.r),
        static_cast<std::uint8_t>(off.g),
        static_cast<std::uint8_t>(off.b),
        255,
        10,
        200,
        30,
        0,
        10,
        200,
        30,
        127,
        0,
        0,
        0,
        255,
        0,
        0,
        0,
        255,
        0,
        0,
        0,
        255,
        255,
        255,
        255,
        128,
    };
    PicFile p = ImportPicture(ReadPng(RgbaPng(4, 2, rgba), "q.png"), pal, {}, "q.png");
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.heightShift, 1);
    // column by column: column c row r at c * 2 + r
    EXPECT_EQ(p.pixels[0], 77);
    EXPECT_EQ(p.pixels[2], 130);
    EXPECT_EQ(p.pixels[4], 0);
    EXPECT_EQ(p.pixels[6], 0);
    EXPECT_NE(p.pixels[1], 0) << "an opaque black pixel must not become transparent";
    EXPECT_EQ(p.pixels[1], NearestColour(pal, {0, 0, 0}, 1));
    EXPECT_NE(p.pixels[7], 0);
}

TEST(PictureImport, PlacementComesFromOptionsThenTextChunkThenDefaults) {
    Colours pal = Palette();
    std::vector<std::uint8_t> indices(5 * 3, 9);
    Bytes png = WriteIndexedPng(5, 3, indices, pal, true, {{"zav", "originX=2 originY=-1 heightShift=4"}});
    PicFile fromChunk = ImportPicture(ReadPng(png, "p.png"), pal, {}, "p.png");
    EXPECT_EQ(fromChunk.originX, 2);
    EXPECT_EQ(fromChunk.originY, -1);
    EXPECT_EQ(fromChunk.heightShift, 4);
    PicturePlacement given;
    given.originX = 7;
    given.heightShift = 3;
    PicFile fromOptions = ImportPicture(ReadPng(png, "p.png"), pal, given, "p.png");
    EXPECT_EQ(fromOptions.originX, 7);
    EXPECT_EQ(fromOptions.originY, -1);
    EXPECT_EQ(fromOptions.heightShift, 3);
    PicFile plain = ImportPicture(ReadPng(WriteIndexedPng(5, 3, indices, pal, true, {}), "p.png"), pal, {}, "p.png");
    EXPECT_EQ(plain.originX, 0);
    EXPECT_EQ(plain.heightShift, 2);  // 2^2 >= 3
}

TEST(PictureExport, HandmadePicturesImportBackToTheSameBytes) {
    Colours pal = Palette();
    // Every colour once, colour 0 in the corners, an odd size, origin and header byte.
    Handmade h;
    h.str("PC2").u8(0x5A).i16(17).i16(16).i16(16).i16(-3).i16(5);
    for (int i = 0; i < 17 * 16; ++i) h.u8(i % 17 == 0 ? 0 : i & 0xFF);
    PicFile pic = ReadPicFile(h.b, "HAND.PIC");
    Bytes png = ExportPicture(pic, pal, "HAND.PIC");
    EXPECT_EQ(WritePicFile(ImportPicture(ReadPng(png, "hand.png"), pal, {}, "hand.png")), h.b);
}

TEST(PictureImport, MalformedPngsAreReportedNotTrusted) {
    Colours pal = Palette();
    Bytes good = WriteIndexedPng(4, 4, std::vector<std::uint8_t>(16, 1), pal, false, {});
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes damaged = good;
    damaged[40] ^= 0xFF;
    for (const Bytes& bad : {truncated, damaged, Bytes{1, 2, 3}}) {
        try {
            ReadPng(bad, "bad.png");
            ADD_FAILURE() << "accepted a malformed PNG";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status, TOOL_PROBLEMS);
            EXPECT_NE(std::string(e.what()).find("bad.png"), std::string::npos);
        }
    }
}

}  // namespace
