// What the tool writes, read back by the engine's own loaders: palettes with their maps and
// mix table, pictures column by column, textures with their steps and frame sets.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/world.h"
#include "tool/palette_maker.h"
#include "world/palette.h"
#include "world/pictures.h"
#include "world/textures.h"
#include "zavtool/palette_build.h"
#include "zavtool/palette_file.h"
#include "zavtool/picture_convert.h"
#include "zavtool/texture_source.h"

namespace {

// Each test builds an entry with the tool's own code, adds its bytes to a fixture archive, starts
// a fixture engine on that archive and then calls the engine's loader. Entries are added under a
// name with its extension, while loaders ask for the bare name. Results are checked in the global
// world or through the pointers the loaders hand back, so the archive has to be filled before the
// engine is made.
TEST(EngineReadsTool, PaletteTablesArriveWhereTheRendererLooks) {
    PalFile pal;
    pal.levels = 3;
    pal.shades = 8;
    auto colours = TestColours();
    std::copy(colours.begin(), colours.end(), pal.colours.begin());
    ComputeShadingMaps(pal);
    ComputeSkyShade(pal);
    ComputeMixTable(pal);
    fixture::Archive archive;
    archive.Add("ZP.PAL", WritePalFile(pal));
    fixture::Engine engine(archive);
    LoadPalette("ZP");
    EXPECT_EQ(world.lightLevels, 3);
    EXPECT_EQ(world.shadesPerLevel, 8);
    EXPECT_EQ(std::memcmp(world.palette, pal.colours.data(), 768), 0);
    EXPECT_EQ(std::memcmp(world.skyShade, pal.skyShade.data(), 32), 0);
    // levelMaps[k] points at the first map of level k, and its maps follow 256 bytes apart: shade
    // 7 starts at byte 1792.
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ(std::memcmp(world.levelMaps[k] + 256 * s, pal.map(k, s), 256), 0) << k << " " << s;
    EXPECT_EQ(std::memcmp(world.mixTable, pal.mix.data(), 65536), 0);
}

TEST(EngineReadsTool, ImportedPicturesAreStoredColumnByColumn) {
    Colours colours = WidenPalette(TestColours().data());
    // 3 wide, 2 tall: each pixel its own palette colour, one transparent.
    std::vector<std::uint8_t> indices = {10, 11, 12, 20, 0, 22};
    // Origins travel in the zav text chunk, as the import below gets empty placement options.
    // Index 0 marks the transparent pixel.
    Bytes png = WriteIndexedPng(3, 2, indices, colours, true, {{"zav", "originX=1 originY=2"}});
    PicFile pic = ImportPicture(ReadPng(png, "p.png"), colours, {}, "p.png");
    fixture::Archive archive;
    archive.Add("PICT.PIC", WritePicFile(pic));
    fixture::Engine engine(archive);
    Picture* p = FindPicture("PICT");
    ASSERT_NE(p, nullptr);
    LoadPicturePixels(p);
    EXPECT_EQ(p->width, 3);
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(p->originX, 1);
    EXPECT_EQ(p->originY, 2);
    // No shift was given, so it comes from the height: 2^1 covers 2 rows.
    EXPECT_EQ(p->heightShift, 1);
    // The rows 10 11 12 and 20 0 22 are turned on their side; column 1, row 1 lands at 1 * 2 + 1 =
    // 3 and holds the 0.
    const std::uint8_t expected[6] = {10, 20, 11, 0, 12, 22};  // column c, row r at c * 2 + r
    EXPECT_EQ(std::memcmp(p->pixels, expected, 6), 0);
}

TEST(EngineReadsTool, TextureStepsAndFrameSetsBindAsWritten) {
    TexFile tex = BuildTextureSource(
        "actions = [\"lit\", \"dark\"]\n"
        "[[frameset]]\nname = \"on\"\npictures = \"LAMPON\"\n"
        "[[frameset]]\nname = \"off\"\npictures = [\"LAMPOFF\", \"LAMPON\", \"NO_NAME\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\","
        " \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\", \"LAMPOFF\"]\n"
        "mirrored = [0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]\n"
        "[[step]]\nname = \"lit\"\nframeset = \"on\"\nduration = 50\nnext = \"dark\"\n"
        "[[step]]\nname = \"dark\"\nframeset = \"off\"\nduration = 25\nnext = \"lit\"\n",
        "lamp.toml");
    fixture::Archive archive;
    archive.Add("LAMP.TEX", WriteTexFile(tex));
    archive.Add("LAMPON.PIC", fixture::PictureBytes(8, 8));
    archive.Add("LAMPOFF.PIC", fixture::PictureBytes(8, 8));
    fixture::Engine engine(archive);
    TextureRef ref{};
    BindTextureRef(&ref, "LAMP");
    ASSERT_NE(ref.texture, nullptr);
    const Texture& t = *ref.texture;
    EXPECT_EQ(t.frameSetCount, 2);
    TextureStep* lit = t.actions[0];
    TextureStep* dark = t.actions[1];
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(dark, nullptr);
    // Durations are held in 16.16 fixed point, so 50 in the source becomes 3276800.
    EXPECT_EQ(lit->duration, 50 << 16);
    EXPECT_EQ(dark->duration, 25 << 16);
    EXPECT_EQ(lit->next, dark);
    EXPECT_EQ(dark->next, lit);
    // The frame set "on" names one picture as a plain string, and that picture also serves slot 7.
    EXPECT_STREQ(lit->frameSet->pictures[7]->name, "LAMPON");
    EXPECT_STREQ(dark->frameSet->pictures[0]->name, "LAMPOFF");
    EXPECT_STREQ(dark->frameSet->pictures[1]->name, "LAMPON");
    // NO_NAME leaves its slot null instead of looking up a picture.
    EXPECT_EQ(dark->frameSet->pictures[2], nullptr);
    EXPECT_EQ(dark->frameSet->mirrored[1], 1);
    // The source names only two actions; a slot beyond them is expected to hold the lit step.
    EXPECT_EQ(t.actions[5], lit);
}

}  // namespace
