// Zone maps: regions filled by floor height where the engine's region search puts them,
// and zones spread over the whole coordinate range still give a picture of sane size.
#include <gtest/gtest.h>

#include "zavtool/png_indexed.h"
#include "zavtool/zone_map.h"
#include "zavtool/zone_source.h"

namespace {

Rgb PixelAt(const PngImage& png, int x, int y) {
    const std::uint8_t* p =
        &png.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(png.width) + static_cast<std::size_t>(x)) *
                  4];
    return {p[0], p[1], p[2]};
}

TEST(ZoneMap, RegionsAreShadedByFloorHeight) {
    ZoneFile z = BuildZoneSource(
        "[zone]\npalette = \"P\"\n"
        "[[region]]\nname = \"low\"\noutline = [[0,0],[0,128],[128,128],[128,0]]\n"
        "[[region]]\nname = \"high\"\nfloorHeight = 64\noutline = [[128,0],[128,128],[256,128],[256,0]]\n",
        "m.toml");
    PngImage png = ReadPng(DrawZoneMap(z), "map.png");
    // 256 units wide: 900 / 256 pixels a unit would exceed 3.5, so the scale is 900 / 256.
    const double scale = 900.0 / 256;
    auto px = [&](double x) { return static_cast<int>(24 + x * scale); };
    auto py = [&](double y) { return static_cast<int>(24 + (128 - y) * scale); };
    Rgb low = PixelAt(png, px(64), py(64)), high = PixelAt(png, px(192), py(64)), outside = PixelAt(png, 5, 5);
    EXPECT_NE(low, outside);
    EXPECT_NE(high, outside);
    EXPECT_LT(low.r + low.g + low.b, high.r + high.g + high.b) << "lower floors are darker";
    EXPECT_EQ(PixelAt(png, px(32), py(100)), low);
}

// With labels, the points' indices are written beside them and the objects' beside
// their circles, in their own colours.
TEST(ZoneMap, LabelsNamePointsAndObjects) {
    ZoneFile z = BuildZoneSource(
        "[zone]\npalette = \"P\"\n"
        "[[region]]\nname = \"low\"\noutline = [[0,0],[0,128],[128,128],[128,0]]\n"
        "[[object]]\nposition = [64, 64]\nradius = 8\n",
        "m.toml");
    auto count = [](const PngImage& png, Rgb colour) {
        int n = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) n += PixelAt(png, x, y) == colour;
        return n;
    };
    const PngImage plain = ReadPng(DrawZoneMap(z, false), "map.png"),
                   labelled = ReadPng(DrawZoneMap(z, true), "map.png");
    const Rgb pointLabel{170, 200, 255}, objectColour{80, 220, 80};
    EXPECT_EQ(count(plain, pointLabel), 0);
    EXPECT_GT(count(labelled, pointLabel), 0);
    EXPECT_GT(count(labelled, objectColour), count(plain, objectColour));
}

TEST(ZoneMap, FarApartPointsStillGiveASmallPicture) {
    ZoneFile z = BuildZoneSource(
        "[zone]\npalette = \"P\"\n"
        "[[region]]\nname = \"huge\"\noutline = [[-2147483648,-2147483648],[-2147483648,2147483647],[2147483647,2147483647]]\n"
        "[[object]]\nposition = [0, 0]\nradius = 30000\n",
        "m.toml");
    PngImage png = ReadPng(DrawZoneMap(z), "map.png");
    EXPECT_LE(png.width, 1300);
    EXPECT_LE(png.height, 1000);
}

}  // namespace
