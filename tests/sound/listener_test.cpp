// The sound heard from the player's view of the demo zone: a source the picture shows on
// the left of the screen is louder in the left channel, and an event's effect sounds in the
// tick it happens in. Where "left" is comes from the picture itself, not from the sound's
// own arithmetic.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "archive/archive.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "sim/regionsearch.h"
#include "sound/sound.h"
#include "sound/synth.h"
#include "sound/wav.h"
#include "world/messages.h"
#include "world/world.h"

namespace {

const std::string kArchive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";

struct HeardInTheHall : ::testing::Test {
    // Stays false when SetUp skips or fails early; TearDown runs even then and uses it to leave
    // the engine alone.
    bool started = false;
    std::optional<EngineScope> engine;
    Object* walker = nullptr;
    std::string wavPath;

    void SetUp() override {
        if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in the build tree";
        EngineParts parts;
        parts.openArchive = [] { ASSERT_EQ(ArchiveOpen(kArchive.c_str()), 1); };
        parts.closeArchive = true;
        parts.graphicsMode = true;
        engine.emplace(std::move(parts));
        LoadZone("ZAV.ZON");
        started = true;
        // The walker is the object with the monster's texture that is not the player.
        for (std::int32_t i = 0; i < world.objects.count; ++i) {
            Object* o = world.objects.at<Object>(i);
            // Keeps the first match in table order; later textured objects do not replace it.
            if (o != world.playerView->object && o->texture.texture && !walker) walker = o;
        }
        ASSERT_NE(walker, nullptr);
        // The process id keeps test processes running at the same time from writing over each
        // other's recording.
        wavPath =
            (std::filesystem::temp_directory_path() / ("zav-heard-" + std::to_string(getpid()) + ".wav")).string();
    }
    void TearDown() override {
        // A failed assertion can leave the test body while sound is still recording, so it is
        // stopped here before the file is removed.
        StopSound();
        std::filesystem::remove(wavPath);
        if (!started) return;
        engine.reset();
    }

    // Moves an object to a spot on the floor of the region found there. The region is looked up
    // first, so a failed lookup leaves the object linked where it was. Unlinking comes before the
    // move and linking after it, which keeps the object listed in the region it stands in.
    static void Place(Object* o, std::int32_t x, std::int32_t y) {
        Region* region = FindRegionAt(IntToFixed(x), IntToFixed(y), 0, 0);
        ASSERT_NE(region, nullptr) << x << ", " << y;
        UnlinkObject(o);
        o->position->x = IntToFixed(x);
        o->position->y = IntToFixed(y);
        o->z = region->floorHeight;
        LinkObject(o, region);
    }
    // Returns a copy, because the next DrawFrame draws over the same buffer. The :: is needed
    // since this method hides the global of the same name.
    std::vector<std::uint8_t> Screen() {
        DrawFrame();
        return std::vector<std::uint8_t>(::Screen.pixels, ::Screen.pixels + ::Screen.width * ::Screen.height);
    }
};

}  // namespace

TEST_F(HeardInTheHall, ASourceShownOnTheLeftIsLouderInTheLeftChannel) {
    Object* player = world.playerView->object;
    Place(player, 192, 96);
    player->angle = 0;
    ConfigureView(world.playerView);
    // The baseline for every later picture: the player stays put, so pixels that differ from it
    // show the walker.
    const std::vector<std::uint8_t> empty = Screen();  // the walker is out in the court
    const std::pair<std::int32_t, std::int32_t> places[] = {{100, 60}, {100, -60}, {-100, 60}, {-100, -60}};
    int tried = 0;
    for (const auto& [dx, dy] : places) {
        Place(walker, 192 + dx, 96 + dy);
        const std::vector<std::uint8_t> shown = Screen();
        std::int64_t columns = 0, count = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != empty[i]) {
                // Pixels are stored row by row, so the remainder by the width is the column.
                // Dividing the sum by the count gives the walker's mean column: on a screen 320
                // wide, a mean of 100 is below 160 and counts as left.
                columns += static_cast<std::int64_t>(i % static_cast<std::size_t>(::Screen.width));
                ++count;
            }
        // Also keeps the division below from meeting a count of zero.
        if (count < 50) continue;  // behind the player
        const bool onTheLeft = columns / count < ::Screen.width / 2;
        SCOPED_TRACE(onTheLeft ? "shown on the left" : "shown on the right");
        ++tried;

        ASSERT_TRUE(StartSound(SoundSetup{false, wavPath}));
        // The explosion is put exactly where the walker was drawn, which ties the sound to the
        // picture.
        const WorldEvent bang{
            EventKind::Explosion, EntityKind::None, -1, IntToFixed(192 + dx), IntToFixed(96 + dy), 0, 0};
        // One tick without events, then the tick with the explosion, then ten more for it to sound
        // on: 12 in all.
        SoundTick({}, TickSpan{1, 35});
        SoundTick(std::vector<WorldEvent>{bang}, TickSpan{1, 35});
        for (int i = 0; i < 10; ++i) SoundTick({}, TickSpan{1, 35});
        ASSERT_TRUE(StopSound());
        std::ifstream in(wavPath, std::ios::binary);
        WavData wav;
        std::string error;
        ASSERT_TRUE(ParseWav(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), &wav, &error)) << error;
        // 12 * 1371 + 5 = 16457 frames of two samples each, 32914 in all.
        ASSERT_EQ(wav.samples.size(), 12u * 2 * 1371 + 2 * 5);  // 12 ticks: 5 of them owe a frame more
        std::int64_t before = 0, left = 0, right = 0, inTick = 0;
        // Samples alternate left and right, so each step of two is one frame. The first 1371
        // frames belong to the silent tick; the next window is 1372 long, leaving room for an owed
        // frame.
        for (std::size_t i = 0; i < wav.samples.size(); i += 2) {
            const std::size_t frame = i / 2;
            if (frame < 1371) before += std::abs(wav.samples[i]) + std::abs(wav.samples[i + 1]);
            if (frame >= 1371 && frame < 2743) inTick += std::abs(wav.samples[i]);
            left += std::abs(wav.samples[i]);
            right += std::abs(wav.samples[i + 1]);
        }
        EXPECT_EQ(before, 0) << "nothing sounds before the event";
        // Only the left channel is summed here, so a source on the right must still be heard
        // faintly on the left.
        EXPECT_GT(inTick, 0) << "the explosion sounds in the tick it happens in";
        if (onTheLeft) {
            // A clear margin is required, not just any difference: with 1000 on the right, the
            // left must exceed 1250.
            EXPECT_GT(left, right * 5 / 4);
        } else {
            EXPECT_GT(right, left * 5 / 4);
        }
    }
    // Without this count the test would pass with nothing checked if the walker never showed up in
    // the picture.
    EXPECT_EQ(tried, 2) << "two of the four places lie before the player";
}
