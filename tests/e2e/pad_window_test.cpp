// A gamepad in a window: a pad of the process's own is plugged in while the game runs in
// this process; its left stick walks the player, its right stick turns it and its right
// trigger fires, all through the classic preset's bindings. Pulled out, what it held lets
// go; plugged in again, it walks the player once more. The window is SDL's, on its
// display-less driver unless the test is run with another.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/host.h"
#include "platform/testpad.h"
#include "platform/video.h"
#include "render/views.h"
#include "run_zav.h"
#include "shell/bindings.h"
#include "shell/program.h"
#include "world/records.h"
#include "world/world.h"

namespace {

struct PadWindow : ::testing::Test {
    ScratchDir dir;
    std::vector<std::string> words;
    std::vector<char*> argv;
    bool running = false;

    void SetUp() override {
        // The room with a walking player, and the gun's pictures and the shot's texture.
        fixture::Archive archive;
        archive.Add("MATH.DAT", MathFileBytes());
        archive.AddZone("ZAV.ZON", WalkingZone());
        const Bytes picture = fixture::PictureBytes(4, 4, 7, 2);
        std::array<std::uint16_t, 16> actions{};
        actions[1] = 1;
        archive.Add("SHOOT.PIC", picture);
        archive.Add("GUN.PIC", picture);
        archive.Add("SHOOT.TEX", fixture::TextureBytes({fixture::Frames("SHOOT")}, {{0, 0, 0}, {0, 10, 1}}, actions));
        archive.WriteTo(dir.path.string() + "/ZAV.DAT");
        WriteText(dir / "pad.toml", "");
        // The display-less driver unless a display is given; no sound device; the player's
        // own settings and saves neither read nor written.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
        // A window without the keyboard's focus hears no pad (SDL's rule, kept for the
        // player); the display-less driver's window never has the focus.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        words = {"zav", "ZAV", "-data", dir.path.string(), "-config", dir / "pad.toml", "-nosound", "-maxfps", "70"};
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
    }
    void TearDown() override {
        PlugTestPad(false);
        if (running) {
            RequestInterrupt();
            int status = 0;
            while (ProgramFrame(&status)) {}
            StopProgram();
        }
    }

    Object* Player() const { return world.playerView ? world.playerView->object : nullptr; }

    // Frames until `done` holds, for at most `millis`; whether it came to hold.
    bool FramesUntil(const std::function<bool()>& done, int millis = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (!ProgramFrame(&status)) {
                running = false;
                ADD_FAILURE() << "the run ended (status " << status << ")";
                return false;
            }
            if (graphicsMode && Player() && done()) return true;
        }
        return false;
    }
    // The game played for a while (the world ticks by the clock).
    void Play(int millis) { FramesUntil([] { return false; }, millis); }

    // How far the player is from where it stood, in world units.
    double From(Fixed x, Fixed y) const {
        const Object* p = Player();
        return std::hypot(static_cast<double>(p->position->x - x), static_cast<double>(p->position->y - y)) / FIX_ONE;
    }
};

}  // namespace

TEST_F(PadWindow, APadPluggedInWhileTheGameRunsWalksTurnsFiresAndComesBack) {
    int status = 0;
    ASSERT_TRUE(StartProgram(static_cast<int>(words.size()), argv.data(), false, &status)) << status;
    running = true;
    ASSERT_TRUE(FramesUntil([] { return true; })) << "the frame loop never began";
    if (ActiveBackend().name != std::string("sdl")) GTEST_SKIP() << "no window: " << ActiveBackend().name;
    Object* player = Player();
    ASSERT_TRUE(PlugTestPad(true)) << "the virtual pad was refused";
    Play(200);  // the pad arrives (a device added) and is opened
    const Fixed x0 = player->position->x, y0 = player->position->y;
    const Angle a0 = player->angle;

    // The left stick pushed forward (up is negative) walks the player east, along +x.
    ASSERT_TRUE(MoveTestPad(PAD_LEFT_Y, -32768));
    EXPECT_TRUE(FramesUntil([&] { return player->position->x > x0 + 16 * FIX_ONE; }))
        << "x from " << x0 << " to " << player->position->x;
    EXPECT_TRUE(player->controls & CMD_FORWARD);
    ASSERT_TRUE(MoveTestPad(PAD_LEFT_Y, 0));
    Play(300);
    EXPECT_EQ(player->angle, a0) << "walking does not turn";
    EXPECT_EQ(player->position->y, y0) << "nor step sideways";

    // The right stick to the right turns the player clockwise: its angle falls.
    ASSERT_TRUE(MoveTestPad(PAD_RIGHT_X, 32767));
    EXPECT_TRUE(FramesUntil([&] { return ((a0 - player->angle) & 2047) > 50; }))
        << "angle from " << a0 << " to " << player->angle;
    EXPECT_TRUE(player->controls & CMD_TURN_RIGHT);
    ASSERT_TRUE(MoveTestPad(PAD_RIGHT_X, 0));

    // The right trigger fires, and fires no more once let go.
    ASSERT_TRUE(MoveTestPad(PAD_TRIGGER_RIGHT, 32767));
    EXPECT_TRUE(FramesUntil([&] { return (player->controls & CMD_FIRE) != 0; })) << "never fired";
    ASSERT_TRUE(MoveTestPad(PAD_TRIGGER_RIGHT, 0));
    EXPECT_TRUE(FramesUntil([&] { return (player->controls & CMD_FIRE) == 0; })) << "fired on";

    // Pulled out with the stick held back, the pad lets go: the player stops.
    Play(300);
    ASSERT_TRUE(MoveTestPad(PAD_LEFT_Y, 32767));
    const Fixed x1 = player->position->x, y1 = player->position->y;
    EXPECT_TRUE(FramesUntil([&] { return From(x1, y1) > 8; }));
    EXPECT_TRUE(player->controls & CMD_BACKWARD);
    ASSERT_TRUE(PlugTestPad(false));
    Play(1000);  // the player's own momentum runs out
    const Fixed x2 = player->position->x, y2 = player->position->y;
    Play(500);
    EXPECT_EQ(From(x2, y2), 0.0) << "a pad pulled out still walks the player";
    EXPECT_EQ(player->controls & CMD_BACKWARD, 0u);

    // Plugged in again, it walks the player once more.
    ASSERT_TRUE(PlugTestPad(true));
    Play(200);
    ASSERT_TRUE(MoveTestPad(PAD_LEFT_Y, -32768));
    EXPECT_TRUE(FramesUntil([&] { return From(x2, y2) > 16; })) << "the pad plugged in again does not walk";
    EXPECT_TRUE(player->controls & CMD_FORWARD);
    ASSERT_TRUE(MoveTestPad(PAD_LEFT_Y, 0));
}
