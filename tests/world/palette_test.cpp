/*
 * Loads generated palettes of several sizes and checks where LoadPalette places the shading maps
 * and the mix table, and what they contain. Each parameter pair gives the light levels and the
 * shades per level.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "fixtures/world.h"
#include "world/palette.h"

namespace {

struct PaletteTest : ::testing::TestWithParam<std::pair<std::uint16_t, std::uint16_t>> {};

TEST_P(PaletteTest, MapsAndMixTableStartOnBoundariesInOneBlock) {
    const auto [levels, shades] = GetParam();
    fixture::Archive archive;
    archive.Add("P.PAL", fixture::PaletteBytes(levels, shades));
    fixture::Engine engine(archive);
    LoadPalette("P");
    EXPECT_EQ(world.lightLevels, levels);
    EXPECT_EQ(world.shadesPerLevel, shades);
    EXPECT_EQ(world.palette[3 * 70 + 0], 70 & 63);
    EXPECT_EQ(world.skyShade[3], 3 % shades);
    const auto base = reinterpret_cast<std::uintptr_t>(world.levelMaps[0]);
    const auto block = reinterpret_cast<std::uintptr_t>(world.shadingBlock);
    // The maps start at the first multiple of 256 at or after the block's start, so at most 255
    // bytes are skipped.
    EXPECT_EQ(base % 256, 0u);
    EXPECT_GE(base, block);
    EXPECT_LT(base - block, 256u);
    for (int k = 0; k < levels; ++k) {
        // One level takes shades * 256 bytes: with 3 shades, level 2 starts 1536 bytes after level
        // 0.
        EXPECT_EQ(world.levelMaps[k], world.levelMaps[0] + k * shades * 256);
        for (int s = 0; s < shades; ++s) EXPECT_EQ(world.levelMaps[k][256 * s + 10], (10 + 16 * k + s) & 255);
    }
    EXPECT_EQ(world.mixTable, world.levelMaps[levels - 1] + shades * 256);  // directly after the last level
    EXPECT_EQ(world.mixTable[5 * 256 + 3], 5 ^ 3);
    // The last byte of the table, row 255 and column 255: 255 ^ 255 is 0.
    EXPECT_EQ(world.mixTable[65535], 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaletteTest,
                         ::testing::Values(std::pair<std::uint16_t, std::uint16_t>{1, 1},
                                           std::pair<std::uint16_t, std::uint16_t>{1, 16},
                                           std::pair<std::uint16_t, std::uint16_t>{32, 3}));

}  // namespace
