/*
 * Exercises the picture cache: finding pictures by name, loading pixels on demand, counting uses
 * and evicting what is not needed. Tests drive it directly or through textures and read the
 * outcome from the world tables. Use counts decide what may go, and frameTime.framesDrawn decides
 * when a texture's hold on its pictures is stale. While world.nothingToEvict is set, EvictCaches
 * returns at once, so tests clear it before a pass that has to run.
 */
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "world/pictures.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

struct PicturesTest : ::testing::Test {
    fixture::Archive archive;
    std::unique_ptr<fixture::Engine> engine;
    void SetUp() override {
        archive.Add("A.PIC", fixture::PictureBytes(4, 8, -1, 3, 2, 5));
        archive.Add("B.PIC", fixture::PictureBytes(8, 8));
        archive.Add("C.PIC", fixture::PictureBytes(16, 4));
        archive.Add("ANIM.TEX",
                    fixture::TextureBytes({fixture::Frames("B"), fixture::Frames("C")}, {{0, 10, 1}, {1, 10, 0}}));
        engine = std::make_unique<fixture::Engine>(archive);
        // Starting at 1000 keeps a recorded lastDrawn distinct from -1, the value of a texture
        // that is not loaded. The counter is global, so TearDown resets it.
        frameTime.framesDrawn = 1000;
    }
    void TearDown() override { frameTime.framesDrawn = 0; }
    // Scans the live records instead of calling FindPicture, which would create a missing record
    // again and hide its eviction.
    static std::int32_t Live(const char* name) {
        for (std::int32_t i = 0; i < world.pictures.count; ++i)
            if (std::string(world.pictures.at<Picture>(i)->name) == name) return 1;
        return 0;
    }
};

TEST_F(PicturesTest, FindReadsTheHeaderOnceAndPixelsOnDemand) {
    Picture* a = FindPicture("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 4);
    EXPECT_EQ(a->height, 8);
    EXPECT_EQ(a->originX, 2);
    EXPECT_EQ(a->originY, 5);
    EXPECT_EQ(a->heightShift, 3);
    EXPECT_EQ(a->pixels, nullptr);
    EXPECT_EQ(a->useCount, 0);
    EXPECT_EQ(FindPicture("A"), a);
    EXPECT_EQ(FindPicture("NO_NAME"), nullptr);
    EXPECT_EQ(world.pictures.count, 1);

    LoadPicturePixels(a);
    ASSERT_NE(a->pixels, nullptr);
    // Column 3, row 6, at 8 bytes a column, is index 30 and holds 21 + 6 = 27.
    EXPECT_EQ(a->pixels[3 * 8 + 6], (3 * 7 + 6) & 255);  // column by column
    std::uint8_t* pixels = a->pixels;
    archive.Remove("A.PIC");
    archive.Open();  // a second load must not read the entry again
    LoadPicturePixels(a);
    EXPECT_EQ(a->pixels, pixels);
    // Each call counts a use, although only the first one reads the pixels.
    EXPECT_EQ(a->useCount, 2);
    LoadPicturePixels(nullptr);
}

TEST_F(PicturesTest, PictureNamesAreCaseSensitive) {
    // The archive ignores case, the cache does not.
    EXPECT_NE(FindPicture("A"), FindPicture("a"));
}

TEST_F(PicturesTest, StillTexturePictureHasSixteenUsesAndOneStalePassReleasesThem) {
    TextureRef ref{};
    BindTextureRef(&ref, "B");
    MarkTextureDrawn(&ref);
    Picture* b = FindPicture("B");
    // A still texture names its picture in all 16 directions, and each occurrence counts as one
    // use.
    EXPECT_EQ(b->useCount, 16);
    frameTime.framesDrawn += 100;  // exactly 100 frames: not stale
    world.nothingToEvict = 0;
    EvictCaches(1);
    EXPECT_EQ(b->useCount, 16);
    EXPECT_EQ(ref.texture->lastDrawn, 1000);
    frameTime.framesDrawn += 1;
    world.nothingToEvict = 0;
    EvictCaches(1);
    EXPECT_EQ(b->useCount, 0);
    EXPECT_EQ(b->pixels, nullptr);
    // The value -1 makes the next MarkTextureDrawn load the pictures and count their uses again.
    EXPECT_EQ(ref.texture->lastDrawn, -1);
    EXPECT_EQ(Live("B"), 1);  // the record stays for the texture
    MarkTextureDrawn(&ref);   // drawn again: reloaded
    EXPECT_EQ(b->useCount, 16);
    EXPECT_NE(b->pixels, nullptr);
}

TEST_F(PicturesTest, UnusedPicturesGoFirstAndBoundRecordsStay) {
    Picture* a = FindPicture("A");
    LoadPicturePixels(a);
    // Gives back the use that loading counted, which leaves the pixels cached with no user.
    --a->useCount;
    TextureRef anim{};
    BindTextureRef(&anim, "ANIM");  // bound, never drawn
    Picture* b = FindPicture("B");
    LoadPicturePixels(b);
    --b->useCount;  // pixels cached, nobody uses them, but ANIM refers to the record
    world.nothingToEvict = 0;
    // The budget is far larger than all cached pixels, so the pass runs to its end and sets
    // nothingToEvict.
    EvictCaches(1000000);
    EXPECT_EQ(Live("A"), 0);  // unused and unreferenced: gone
    EXPECT_EQ(Live("B"), 1);
    EXPECT_EQ(b->pixels, nullptr);
    EXPECT_EQ(b->useCount, 0);
    EXPECT_EQ(anim.texture->frameSets[0].pictures[0], b);
    EXPECT_EQ(FindPicture("B"), b);
    EXPECT_EQ(world.nothingToEvict, 1);
}

TEST_F(PicturesTest, EvictionStopsOnceTheBudgetIsCovered) {
    Picture* a = FindPicture("A");  // 32 bytes
    Picture* c = FindPicture("C");  // 64 bytes
    LoadPicturePixels(a);
    LoadPicturePixels(c);
    a->useCount = c->useCount = 0;
    world.nothingToEvict = 0;
    // A has 4 * 8 = 32 bytes, which covers the budget exactly, so the pass ends before it takes C.
    EvictCaches(32);
    EXPECT_EQ(Live("A"), 0);
    EXPECT_EQ(Live("C"), 1);
    EXPECT_NE(c->pixels, nullptr);
    EXPECT_EQ(world.nothingToEvict, 0);  // stopped early: there may be more
}

TEST_F(PicturesTest, AfterAFruitlessPassEvictionReturnsAtOnceUntilAnAllocation) {
    world.nothingToEvict = 0;
    // No picture has pixels yet, so the pass frees nothing and sets the flag.
    EvictCaches(1);
    EXPECT_EQ(world.nothingToEvict, 1);
    Picture* a = FindPicture("A");
    LoadPicturePixels(a);  // allocates: clears the flag
    EXPECT_EQ(world.nothingToEvict, 0);
    a->useCount = 0;
    // Set by hand while A could be evicted, to show that the flag alone stops the pass.
    world.nothingToEvict = 1;
    EvictCaches(1);  // returns at once
    EXPECT_NE(a->pixels, nullptr);
    world.nothingToEvict = 0;
    EvictCaches(1);
    EXPECT_EQ(Live("A"), 0);
}

TEST_F(PicturesTest, ZoneChangeKeepsUsedPicturesAndDropsTheRestFirst) {
    ZoneFile one = fixture::RoomZone();
    one.regions[0].floorTexture = ZoneName::from("B");
    one.regions[0].ceilingTexture = ZoneName::from("C");
    archive.AddZone("ONE.ZON", one);
    ZoneFile two = fixture::RoomZone();
    two.regions[0].floorTexture = ZoneName::from("B");
    archive.AddZone("TWO.ZON", two);
    // The engine was built in SetUp, so the archive is opened again to make the zones added since
    // then available.
    archive.Open();
    LoadZone("ONE.ZON");
    MarkTextureDrawn(&world.regions.at<Region>(0)->floorTexture);
    MarkTextureDrawn(&world.regions.at<Region>(0)->ceilingTexture);
    Picture* b = FindPicture("B");
    Picture* c = FindPicture("C");
    std::uint8_t* bPixels = b->pixels;
    LoadZone("TWO.ZON");
    EXPECT_EQ(FindPicture("B"), b);
    MarkTextureDrawn(&world.regions.at<Region>(0)->floorTexture);
    EXPECT_EQ(b->pixels, bPixels);  // no reload
    EXPECT_EQ(b->useCount, 16);
    EXPECT_EQ(c->useCount, 0);
    world.nothingToEvict = 0;
    // C has no uses left and its 64 bytes more than cover the budget of 1; the sixteen uses from
    // the draw in the second zone hold B.
    EvictCaches(1);
    EXPECT_EQ(Live("C"), 0);
    EXPECT_EQ(Live("B"), 1);
    EXPECT_EQ(b->pixels, bPixels);
}

}  // namespace
