// Pictures of the demo's features, rendered from ZAV.DAT in the build tree with the
// player placed by hand: golden hashes of the screen. The hashes belong to one build of the
// content (ARCHIVE_HASH); when the content changes they no longer apply and the test fails
// until they are renewed. To renew them, run with ZAV_WRITE_SCREENSHOTS set to a directory:
// each picture is written there as a PNG (docs/screenshots/ holds them) and the new hashes
// are printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "platform/screenshot.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/program.h"
#include "shell/timing.h"
#include "sim/regionsearch.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

// The content build the hashes below were made from.
constexpr std::uint64_t ARCHIVE_HASH = 15565812229088160235u;

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

std::uint64_t FileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Fnv1a(bytes.data(), bytes.size());
}

std::uint64_t ScreenHash() {
    return Fnv1a(Screen.pixels, static_cast<std::size_t>(Screen.width) * static_cast<std::size_t>(Screen.height));
}

struct Demo : ::testing::Test {
    const std::string archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";

    bool writing = std::getenv("ZAV_WRITE_SCREENSHOTS") != nullptr;
    std::optional<EngineScope> engine;

    void SetUp() override {
        if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no ZAV.DAT in the build tree";
        const std::uint64_t built = FileHash(archive);
        if (writing) std::printf("ARCHIVE_HASH = %lluu\n", static_cast<unsigned long long>(built));
        // A content change that moves a picture must come with the renewed pictures.
        if (built != ARCHIVE_HASH && !writing)
            FAIL() << "ZAV.DAT is not the build the golden pictures were made from: renew them with "
                      "ZAV_WRITE_SCREENSHOTS=docs/screenshots (see the comment at the top)";
        EngineParts parts;
        parts.openArchive = [this] { ASSERT_EQ(ArchiveOpen(archive.c_str()), 1); };
        parts.graphicsMode = true;
        engine.emplace(std::move(parts));
        viewBehaviours.showHelp = 0;
    }

    void TearDown() override {
        if (!engine) return;
        viewBehaviours.showHelp = 0;
        engine.reset();
    }

    void Load(const char* zone) {
        LoadZone(zone);
        SetPalette(world.palette);
        MarkTextureDrawn(&world.backdropTexture);
        PaintBackdrop();
    }

    // The player at (x, y) on the floor at height z, facing `degrees`, looking up or down
    // by `pitch`; then `frames` frames of one world tick each (views drawn off screen, as
    // the monitors' cameras, show the frame before).
    std::uint64_t Shot(const char* name, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t degrees,
                       std::int16_t pitch = 0, std::int32_t frames = 1) {
        Object* player = world.playerView->object;
        Region* region = FindRegionAt(IntToFixed(x), IntToFixed(y), IntToFixed(z), 0);
        EXPECT_NE(region, nullptr) << name;
        if (!region) return 0;
        UnlinkObject(player);
        player->position->x = IntToFixed(x);
        player->position->y = IntToFixed(y);
        player->z = region->floorHeight;
        player->angle = static_cast<Angle>(DegreesToAngle(degrees));
        LinkObject(player, region);
        world.playerView->pitch = pitch;
        ConfigureView(world.playerView);
        for (std::int32_t i = 0; i < frames; ++i) {
            TickWorld();
            DrawFrame();
        }
        const std::uint64_t hash = ScreenHash();
        if (const char* dir = std::getenv("ZAV_WRITE_SCREENSHOTS")) {
            EXPECT_TRUE(WriteScreenPng(std::string(dir) + "/" + name + ".png")) << name;
            std::printf("%s %lluu\n", name, static_cast<unsigned long long>(hash));
        }
        return hash;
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

// The tour zone: walls and steps; the sky; the cellar seen down the gallery's hole (a
// floor link) and the gallery seen up it from the cellar (a ceiling link); bars and the
// glass window (masked and translucent); the walker seen from two sides; the gun with the
// help screen and its translucent logo; the entrance hall's piers, lamp niche and light
// well; a trigger panel's switch plate set into the wall; a crystal to find on the ledge,
// another on the dais beyond; the gate to the exit, shut.
const DemoPicture tourPictures[] = {
    {"steps", 330, 170, 0, 180, 0, 1, false, 6958255646732534289u},
    {"sky", 300, 440, 0, 90, 100, 1, false, 3893249154671359217u},
    {"pit-from-gallery", 560, 320, 128, 0, -60, 1, false, 11013720265088351330u},
    {"bars-and-glass", 750, 760, 0, 260, 60, 1, false, 8487365121201878593u},
    {"walker-from-west", 440, 640, 0, 0, 0, 1, false, 4925308923671784220u},
    {"walker-from-south", 600, 470, 0, 90, 0, 1, false, 2292477860834182737u},
    {"help", 256, 64, 0, 90, 0, 1, true, 5943148406525173776u},
    {"pit-from-cellar", 656, 236, 0, 90, 110, 1, false, 8158705092368109013u},
    {"entrance-hall", 360, 24, 0, 150, 0, 1, false, 2192955573984344574u},
    {"panel", 232, 330, 0, 135, 0, 1, false, 11238683324366591064u},
    {"crystal", 470, 300, 128, 150, 0, 1, false, 1329554076249740388u},
    {"gate", 740, 470, 0, 70, 0, 1, false, 6893466900475543477u},
};

// DOOR3: the monitor wall showing the lava room's camera and the rear camera screen in its
// bezel; the screen's ceiling showing the west room's camera; the lava court's piers and
// statue; the control room's lit ceiling and instrument walls; the glowing pad of the finish.
const DemoPicture monitorPictures[] = {
    {"monitor-wall", 192, 110, 0, 270, 0, 2, false, 7663367169968523796u},
    {"monitor-ceiling", 440, 160, 0, 0, 100, 2, false, 7924208112829605189u},
    {"lava-court", 180, 450, 0, 60, 0, 2, false, 13377920708820325208u},
    {"control-room", 420, 200, 0, 10, 0, 2, false, 11404667482181792051u},
    {"finish-pad", 200, 460, 0, 39, -40, 2, false, 14324465316300703018u},
};

}  // namespace

TEST_F(Demo, TourZonePictures) {
    Load("ZAV.ZON");
    for (const DemoPicture& p : tourPictures) {
        viewBehaviours.showHelp = p.help ? 1 : 0;
        const std::uint64_t hash = Shot(p.name, p.x, p.y, p.z, p.degrees, p.pitch, p.frames);
        if (!writing) { EXPECT_EQ(hash, p.hash) << p.name; }
    }
}

TEST_F(Demo, MonitorZonePictures) {
    Load("DOOR3.ZON");
    for (const DemoPicture& p : monitorPictures) {
        const std::uint64_t hash = Shot(p.name, p.x, p.y, p.z, p.degrees, p.pitch, p.frames);
        if (!writing) { EXPECT_EQ(hash, p.hash) << p.name; }
    }
}
