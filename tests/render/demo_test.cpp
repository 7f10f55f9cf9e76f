// Pictures of the demo's features, rendered from ZAV.DAT in the build tree with the
// player placed by hand: golden hashes of the screen. With ZAV_WRITE_SCREENSHOTS set to a
// directory, each picture is also written there as a PNG (docs/screenshots/ holds them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/archive.h"
#include "platform/screenshot.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/controls.h"
#include "shell/program.h"
#include "shell/timing.h"
#include "sim/messages.h"
#include "sim/regionsearch.h"
#include "world/memory.h"
#include "world/palette.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

std::uint64_t ScreenHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int32_t i = 0; i < Screen.width * Screen.height; ++i) h = (h ^ Screen.pixels[i]) * 1099511628211ull;
    return h;
}

struct Demo : ::testing::Test {
    const std::string archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";

    void SetUp() override {
        if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no ZAV.DAT in the build tree";
        ASSERT_EQ(ArchiveOpen(archive.c_str()), 1);
        SetGraphicsMode();
        InitEngine();
        InitViewSystem(ScreenWidth(), ScreenHeight());
        showHelp = 0;
    }

    void TearDown() override {
        if (!std::filesystem::exists(archive)) return;
        showHelp = 0;
        ShutdownEngine();
        SetTextMode();
        ArchiveClose();
    }

    void Load(const char* zone) {
        LoadZone(zone);
        SetPalette(palette);
        MarkTextureDrawn(&backdropTexture);
        PaintBackdrop();
    }

    // The player at (x, y) on the floor at height z, facing `degrees`, looking up or down
    // by `pitch`; then `frames` frames of one world tick each (views drawn off screen, as
    // the monitors' cameras, show the frame before).
    std::uint64_t Shot(const char* name, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t degrees,
                       std::int16_t pitch = 0, std::int32_t frames = 1) {
        Object* player = playerView->object;
        Region* region = FindRegionAt(IntToFixed(x), IntToFixed(y), IntToFixed(z), 0);
        EXPECT_NE(region, nullptr) << name;
        if (!region) return 0;
        UnlinkObject(player);
        player->position->x = IntToFixed(x);
        player->position->y = IntToFixed(y);
        player->z = region->floorHeight;
        player->angle = static_cast<Angle>(DegreesToAngle(degrees));
        LinkObject(player, region);
        playerView->pitch = pitch;
        ConfigureView(playerView);
        for (std::int32_t i = 0; i < frames; ++i) {
            TickWorld();
            RenderAllViews();
        }
        if (const char* dir = std::getenv("ZAV_WRITE_SCREENSHOTS")) {
            EXPECT_TRUE(WriteScreenPng(std::string(dir) + "/" + name + ".png")) << name;
        }
        return ScreenHash();
    }
};

struct DemoPicture {
    const char* name;
    std::int32_t x, y, z, degrees;
    std::int16_t pitch;
    std::int32_t frames;
    bool help;
    std::uint64_t hash;
};

// The tour zone: walls and steps; the sky; the gallery's hole from above and from the
// cellar (floor and ceiling links); bars and the glass window (masked and translucent);
// the walker seen from two sides; the gun with the help screen and its translucent logo.
const DemoPicture tourPictures[] = {
    {"steps", 330, 170, 0, 180, 0, 1, false, 13223008689565939480u},
    {"sky", 300, 440, 0, 90, 100, 1, false, 12428221602324217207u},
    {"pit-from-gallery", 560, 320, 128, 0, -60, 1, false, 14198661308100655052u},
    {"pit-from-cellar", 570, 320, 0, 0, 127, 1, false, 2519062360725270983u},
    {"bars-and-glass", 750, 760, 0, 260, 60, 1, false, 9704339230216534272u},
    {"walker-from-west", 440, 640, 0, 0, 0, 1, false, 16737962743334882909u},
    {"walker-from-south", 600, 470, 0, 90, 0, 1, false, 5151996334390085351u},
    {"help", 256, 64, 0, 90, 0, 1, true, 16602332722432508797u},
};

// DOOR3: the monitor wall showing the lava room's camera and the rear-view mirror; the
// screen's ceiling showing the west room's camera.
const DemoPicture monitorPictures[] = {
    {"monitor-wall", 128, 110, 0, 270, 0, 2, false, 7927299784564131076u},
    {"monitor-ceiling", 300, 96, 0, 0, 100, 2, false, 5165988032019028830u},
};

}  // namespace

TEST_F(Demo, TourZonePictures) {
    Load("ZAV.ZON");
    for (const DemoPicture& p : tourPictures) {
        showHelp = p.help ? 1 : 0;
        EXPECT_EQ(Shot(p.name, p.x, p.y, p.z, p.degrees, p.pitch, p.frames), p.hash) << p.name;
    }
}

TEST_F(Demo, MonitorZonePictures) {
    Load("DOOR3.ZON");
    for (const DemoPicture& p : monitorPictures) {
        EXPECT_EQ(Shot(p.name, p.x, p.y, p.z, p.degrees, p.pitch, p.frames), p.hash) << p.name;
    }
}
