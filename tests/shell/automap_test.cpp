// The automap draws the walls of the regions the player's view has seen, over the screen,
// and leaves the world's picture as it was once the overlay ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures/world.h"
#include "platform/keyboard.h"
#include "platform/keynames.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/automap.h"
#include "shell/level.h"
#include "shell/overlay.h"

namespace {

struct AutomapPicture : ::testing::Test {
    fixture::Archive archive;
    std::unique_ptr<fixture::Engine> engine;

    void SetUp() override {
        // The player's room (0..256) and, 144 units east of it, a room it cannot see.
        ZoneFile zone = fixture::RoomZone();
        fixture::AddRoom(zone, 400, 0, 500, 256);
        archive.AddZone("MAP.ZON", zone);
        engine = std::make_unique<fixture::Engine>(archive);
        GenerateMathTables(sineTable, cosineTable, atanTable);
        SetGraphicsMode();
        LoadZone("MAP.ZON");
        ResetAutomap();
    }
    void TearDown() override {
        ResetAutomap();
        SetTextMode();  // the graphics mode is this test's own: the next one starts without it
        engine.reset();
    }
    static std::uint8_t At(std::int32_t x, std::int32_t y) { return Screen.pixels[y * Screen.width + x]; }
};

TEST_F(AutomapPicture, DrawsTheSeenWallsAndThePlayerAndPutsTheScreenBack) {
    RenderAllViews();
    NoteSeenRegions();
    EXPECT_TRUE(RegionSeen(world.regions.at<Region>(0)));
    EXPECT_FALSE(RegionSeen(world.regions.at<Region>(1)));
    const std::vector<std::uint8_t> picture(Screen.pixels, Screen.pixels + Screen.width * Screen.height);

    ShowAutomap(true);
    DrawAutomap();
    ASSERT_TRUE(OverlayActive());
    const std::uint8_t wall = OverlayPaletteIndex(OverlayColour::Bright);
    const std::uint8_t player = OverlayPaletteIndex(OverlayColour::Warning);
    // The player stands at (128, 128) in the middle of the screen; at the starting zoom,
    // 16 pixels per 64 units, zoomed in once to 32, the room's walls lie 64 pixels to each side.
    ASSERT_EQ(AutomapZoom(), 16);
    keyState[KeyCodeFromName("pageup")] = 1;
    PollAutomapKeys();
    keyState[KeyCodeFromName("pageup")] = 0;
    PollAutomapKeys();
    ASSERT_EQ(AutomapZoom(), 32);
    DrawAutomap();
    for (std::int32_t y : {40, 100, 160}) {
        EXPECT_EQ(At(160 - 64, y), wall) << y;
        EXPECT_EQ(At(160 + 64, y), wall) << y;
    }
    for (std::int32_t x : {100, 160, 220}) {
        EXPECT_EQ(At(x, 100 - 64), wall) << x;
        EXPECT_EQ(At(x, 100 + 64), wall) << x;
    }
    EXPECT_EQ(At(160, 100), player);
    // The unseen room's west wall would be at x = 160 + (400 - 128) / 2.
    EXPECT_NE(At(296, 100), wall);
    EndOverlay();
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), Screen.pixels));
}

TEST_F(AutomapPicture, NothingIsDrawnWhileHiddenAndALoadForgetsTheSeen) {
    RenderAllViews();
    NoteSeenRegions();
    const std::vector<std::uint8_t> picture(Screen.pixels, Screen.pixels + Screen.width * Screen.height);
    DrawAutomap();
    EXPECT_FALSE(OverlayActive());
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), Screen.pixels));
    LoadZone("MAP.ZON");
    EXPECT_FALSE(RegionSeen(world.regions.at<Region>(0)));
}

}  // namespace
