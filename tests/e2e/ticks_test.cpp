// The same world at any frame rate: above 35 frames a second the world ticks 35 times a
// second and the frames between two ticks are drawn between them; at 35 and below it ticks
// once per frame with the measured frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/play_script.h"
#include "shell/framehashes.h"
#include "shell/ticks.h"
#include "world/events.h"
#include "world/world.h"

namespace {

struct Pose {
    Fixed x = 0, y = 0;
    std::int32_t angle = 0;  // unwrapped, in Angle units
    std::int16_t pitch = 0, width = 0;
};

// Plays `script` in `zone` at `fps`, returning the player's pose after every frame (the
// angle unwrapped from frame to frame) and the screen's hash.
struct Played {
    std::vector<Pose> poses;
    std::vector<std::uint32_t> hashes;
};

Played Play(const std::string& zone, const std::string& script, std::int32_t fps) {
    Played run;
    std::int32_t last = 0, unwrapped = 0;
    PlayScript(
        zone, script,
        [&](std::int64_t frame) {
            const View* view = world.playerView;
            if (frame < 0 || !view || !view->object) return;
            const Object* o = view->object;
            const std::int32_t a = o->angle & 2047;
            if (!run.poses.empty()) unwrapped += ((a - last + 1024) & 2047) - 1024;
            else unwrapped = a;
            last = a;
            run.poses.push_back({o->position->x, o->position->y, unwrapped, view->pitch, view->width});
            run.hashes.push_back(ScreenHash());
        },
        fps);
    return run;
}

std::string Hold(const char* key, std::int64_t from, std::int64_t to, std::int64_t end) {
    return std::to_string(from) + " down " + key + "\n" + std::to_string(to) + " up " + key + "\n" +
           std::to_string(end) + " down esc\n";
}

double Distance(const Pose& a, const Pose& b) {
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)) / 65536.0;
}

}  // namespace

// Held for two seconds of virtual time from 2 s in, a key turns or walks the player as far
// at every rate above 35 frames a second as the engine ticking exactly 35 times a second.
TEST(Ticks, TheSameHoldGivesTheSameMotionAtEveryFastFrameRate) {
    for (const char* key : {"right", "left", "up", "rshift up"}) {
        double reference = 0;
        for (const std::int32_t fps : {70, 144, 360, 1000}) {
            std::string script;
            std::string k = key;
            std::vector<std::string> keys;
            for (std::size_t at = 0; at != std::string::npos;) {
                const std::size_t space = k.find(' ', at);
                keys.push_back(k.substr(at, space == std::string::npos ? space : space - at));
                at = space == std::string::npos ? space : space + 1;
            }
            for (const std::string& held : keys)
                script += std::to_string(2 * fps) + " down " + held + "\n" + std::to_string(4 * fps) + " up " + held + "\n";
            script += std::to_string(5 * fps) + " down esc\n";
            const Played run = Play("ZAV.ZON", script, fps);
            ASSERT_GT(run.poses.size(), static_cast<std::size_t>(5 * fps)) << key << " at " << fps;
            const Pose& start = run.poses[static_cast<std::size_t>(2 * fps - 1)];
            const Pose& end = run.poses.back();
            const double moved = std::string(key).find("up") != std::string::npos ? Distance(start, end)
                                                                                 : std::abs(end.angle - start.angle);
            EXPECT_GT(moved, 0) << key << " at " << fps;
            if (fps == 70) reference = moved;
            else EXPECT_NEAR(moved, reference, reference * 0.02) << key << " at " << fps << " frames a second";
        }
    }
}

// At 35 frames a second and below the world ticks once a frame: the look and window keys
// step once per frame, as they always did.
TEST(Ticks, AtThirtyFiveAndBelowKeysStepOncePerFrame) {
    for (const std::int32_t fps : {12, 18, 25, 35}) {
        const Played look = Play("ZAV.ZON", Hold("w", 10, 14, 20), fps);
        ASSERT_GT(look.poses.size(), 14u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(look.poses[static_cast<std::size_t>(10 + i)].pitch, 4 * (i + 1)) << fps;
        const Played window = Play("ZAV.ZON", Hold("kp4", 10, 14, 20), fps);
        ASSERT_GT(window.poses.size(), 14u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window.poses[static_cast<std::size_t>(10 + i)].width, 312 - 8 * i) << fps;
    }
}

// Drawn between ticks, a moving camera gives a new picture every frame, and a frame shows
// the world of its moment whatever the frame rate: frame f at 70 frames a second is frame
// 2f at 140 (every other one drawn at a tick, the others half way between two).
TEST(Ticks, FramesBetweenTicksShowTheWorldBetweenThem) {
    const Played fast = Play("ZAV.ZON", "280 down up\n280 down right\n700 down esc\n", 140);
    ASSERT_GT(fast.hashes.size(), 700u);
    for (std::size_t f = 300; f < 690; ++f) EXPECT_NE(fast.hashes[f], fast.hashes[f - 1]) << "frame " << f;
    const Played seventy = Play("ZAV.ZON", "140 down up\n140 down right\n350 down esc\n", 70);
    ASSERT_GT(seventy.hashes.size(), 340u);
    for (std::size_t f = 0; f < 340; ++f) EXPECT_EQ(seventy.hashes[f], fast.hashes[2 * f]) << "frame " << f;
}

// A hold that starts right after the start carries the player as far as the same hold two
// seconds in: there is no start-up burst while a frame rate is measured.
TEST(Ticks, AHoldJustAfterTheStartGoesAsFarAsLater) {
    for (const std::int32_t fps : {70, 144, 1000}) {
        const std::int64_t early = fps * 6 / 100, late = 2 * fps, length = fps / 2;
        const Played a = Play("ZAV.ZON", Hold("up", early, early + length, 3 * fps), fps);
        const Played b = Play("ZAV.ZON", Hold("up", late, late + length, late + 3 * fps), fps);
        ASSERT_FALSE(a.poses.empty());
        ASSERT_FALSE(b.poses.empty());
        const double first = Distance(a.poses[static_cast<std::size_t>(early - 1)], a.poses.back());
        const double second = Distance(b.poses[static_cast<std::size_t>(late - 1)], b.poses.back());
        EXPECT_NEAR(first, second, second * 0.05) << fps;
    }
}

// The lift runs its whole cycle in the same time at every fast frame rate, to a tick.
TEST(Ticks, ALiftsCycleTakesTheSameTimeAtEveryFastFrameRate) {
    std::vector<double> periods;
    for (const std::int32_t fps : {70, 144, 1000}) {
        std::vector<double> stops;  // seconds of virtual time
        PlayScript(
            "ZAV.ZON", std::to_string(20 * fps) + " down esc\n",
            [&](std::int64_t frame) {
                if (frame < 0) return;
                for (const WorldEvent& e : TickEvents())
                    if (e.kind == EventKind::LiftStop) stops.push_back(static_cast<double>(frame) / fps);
            },
            fps);
        ASSERT_GE(stops.size(), 3u) << fps;
        periods.push_back(stops[2] - stops[0]);  // a full cycle: up and down
    }
    for (double p : periods) EXPECT_NEAR(p, periods[0], 1.0 / 35 + 1e-9);
}
