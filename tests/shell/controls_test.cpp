#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "world/palette.h"

namespace {

struct Controls : EngineFixture {
    void Hold(std::uint8_t code, bool held = true) { keyState[code] = held ? 1 : 0; }
    // Reads the controls `frames` times with the keys as they are.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) ReadControls();
    }
    // `frames` frames at `rate` frames a second: the tick count advances as virtual time
    // does at the standard timer rate.
    void FramesAt(int frames, int rate) {
        const std::uint32_t start = tickCount;
        for (int i = 1; i <= frames; ++i) {
            tickCount = start + static_cast<std::uint32_t>(std::int64_t{i} * 1193182 / (65536LL * rate));
            ReadControls();
        }
    }
};

}  // namespace

TEST_F(Controls, EscRequestsQuit) {
    Hold(KEY_ESC);
    ReadControls();
    EXPECT_EQ(controls.quitRequested, 1);
}

TEST_F(Controls, F1TogglesOncePerPress) {
    viewBehaviours.showHelp = 0;
    ReadControls();  // F1 up: the latch is set
    Hold(KEY_F1);
    Frames(20);
    EXPECT_EQ(viewBehaviours.showHelp, 1);
    Hold(KEY_F1, false);
    Frames(3);
    EXPECT_EQ(viewBehaviours.showHelp, 1);
    Hold(KEY_F1);
    Frames(5);
    EXPECT_EQ(viewBehaviours.showHelp, 0);
    Hold(KEY_F1, false);
    ReadControls();
}

// The window keys act on the press, then ten times a second while held, counted in
// timer ticks: the same at any frame rate.
TEST_F(Controls, KeypadWindowSizes) {
    Hold(KEY_KP4);
    ReadControls();
    EXPECT_EQ(view->width, 312);
    EXPECT_EQ(view->screenX, 4);
    Frames(30);  // no time passes: no repeat
    EXPECT_EQ(view->width, 312);
    FramesAt(70, 35);  // two seconds: 18 repeats more (the first after a quarter of a second)
    EXPECT_EQ(view->width, 168);
    FramesAt(35, 35);
    EXPECT_EQ(view->width, 160);
    EXPECT_EQ(view->screenX, 80);
    Hold(KEY_KP4, false);
    Hold(KEY_KP8);
    ReadControls();
    EXPECT_EQ(view->height, 194);
    EXPECT_EQ(view->screenY, 3);
    FramesAt(35, 35);  // one second: 8 repeats
    EXPECT_EQ(view->height, 146);
    FramesAt(70, 35);
    EXPECT_EQ(view->height, 100);
    EXPECT_EQ(view->screenY, 50);
    Hold(KEY_KP8, false);
    Hold(KEY_KP6);
    ReadControls();
    EXPECT_EQ(view->width, 168);
    EXPECT_EQ(view->screenX, 76);
    Hold(KEY_KP6, false);
    Hold(KEY_KP2);
    ReadControls();
    EXPECT_EQ(view->height, 106);
    EXPECT_EQ(view->screenY, 47);
    Hold(KEY_KP2, false);
    Hold(KEY_KP5);
    ReadControls();
    EXPECT_EQ(view->width, 320);
    EXPECT_EQ(view->height, 200);
    EXPECT_EQ(view->screenX, 0);
    EXPECT_EQ(view->screenY, 0);
}

// A tap of a tenth of a second is one step, and a held key steps as often at 35 frames
// a second as at 700.
TEST_F(Controls, WindowKeysRepeatAtTheSameRateAtAnyFrameRate) {
    struct Case {
        int frames, rate;
        std::int16_t width;
    };
    const Case cases[] = {{4, 35, 312}, {70, 700, 312}, {35, 35, 248}, {700, 700, 248}, {5, 4, 248}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate);
        TearDown();
        SetUp();
        Hold(KEY_KP4);
        FramesAt(c.frames, c.rate);
        EXPECT_EQ(view->width, c.width);
        Hold(KEY_KP4, false);
        ReadControls();
    }
}

TEST_F(Controls, TwoViewsKeepTheirWindowsButShadeAndLightStillAct) {
    AddView(0, 0, 160, 100);
    world.lightLevels = 4;
    Hold(KEY_KP4);
    Hold(KEY_KPSLASH);
    Hold(KEY_KPDOT);
    const Fixed shade = view->shadeDistance;
    ReadControls();
    EXPECT_EQ(view->width, 320);
    EXPECT_EQ(view->shadeDistance, shade - 16 * FIX_ONE);
    EXPECT_EQ(view->lightLevel, 1);
}

TEST_F(Controls, ShadeDistanceAndLightLevelLimits) {
    world.lightLevels = 4;
    const std::int16_t expected[] = {1, 2, 3, 0, 1};
    for (std::int16_t level : expected) {
        Hold(KEY_KPDOT);
        Frames(6);  // once per press, however long it is held
        EXPECT_EQ(view->lightLevel, level);
        Hold(KEY_KPDOT, false);
        ReadControls();
    }
    Hold(KEY_KPSLASH);
    FramesAt(140, 35);
    EXPECT_EQ(view->shadeDistance, 2 * FIX_ONE);
    Hold(KEY_KPSLASH, false);
    Hold(KEY_KPSTAR);
    ReadControls();
    EXPECT_EQ(view->shadeDistance, 18 * FIX_ONE);
    FramesAt(35 * 7, 35);
    EXPECT_EQ(view->shadeDistance, 1024 * FIX_ONE);
}

TEST_F(Controls, AltTurnsArrowsIntoStrafes) {
    struct Case {
        std::uint8_t key;
        bool alt;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {KEY_LEFT, false, CMD_TURN_LEFT},
        {KEY_LEFT, true, CMD_STRAFE_LEFT},
        {KEY_RIGHT, false, CMD_TURN_RIGHT},
        {KEY_RIGHT, true, CMD_STRAFE_RIGHT},
        {KEY_UP, false, CMD_FORWARD},
        {KEY_DOWN, true, CMD_BACKWARD},
        {KEY_TAB, false, CMD_UP},
        {KEY_TAB, true, CMD_UP | CMD_FORWARD},
        {KEY_CAPS, false, CMD_DOWN},
        {KEY_CTRL, false, CMD_FIRE},
        {KEY_RCTRL, false, CMD_FIRE},
        {KEY_RSHIFT, false, CMD_RUN},
        {KEY_KP4, false, 0},  // the keypad arrows are the window keys
    };
    for (const Case& c : cases) {
        std::memset(keyState, 0, sizeof keyState);
        Hold(c.key);
        Hold(KEY_RALT, c.alt);
        ReadControls();
        EXPECT_EQ(player->controls, c.bits) << int(c.key);
    }
    std::memset(keyState, 0, sizeof keyState);
    ReadControls();
    EXPECT_EQ(player->controls, 0u);
}

// Left Shift, M, keypad . and the zone keys act once per press, as F1 does.
TEST_F(Controls, LeftShiftFlipsFlyingOncePerPress) {
    player->velocity.vertical = 1234;
    Hold(KEY_LSHIFT);
    ReadControls();
    EXPECT_EQ(player->flags & OBJ_FLYING, OBJ_FLYING);
    EXPECT_EQ(player->velocity.vertical, 0);
    Frames(9);
    EXPECT_EQ(player->flags & OBJ_FLYING, OBJ_FLYING);
    Hold(KEY_LSHIFT, false);
    ReadControls();
    Hold(KEY_LSHIFT);
    ReadControls();
    EXPECT_EQ(player->flags & OBJ_FLYING, 0u);
}

// The look keys move by a rate per second: the same look after half a second at 12 frames
// a second as at 120.
TEST_F(Controls, LookKeysMoveAtARatePerSecond) {
    for (const int rate : {12, 120}) {
        SCOPED_TRACE(rate);
        TearDown();
        SetUp();
        SetFrameRate(rate * FIX_ONE);
        Hold(KEY_W);
        Frames(rate / 2);
        EXPECT_NEAR(view->pitch, 70, 1);
        Hold(KEY_W, false);
        Hold(KEY_A);
        Frames(rate / 2);
        EXPECT_NEAR(view->angleOffset, 280, 1);
        Frames(rate);
        EXPECT_EQ(view->angleOffset, 512);
        Hold(KEY_A, false);
        Hold(KEY_S);
        ReadControls();
        EXPECT_EQ(view->pitch, 0);
        EXPECT_EQ(view->angleOffset, 0);
    }
}

// The dead zone applies to the motion gathered over a span of ticks (one tick at the
// standard rate), and that span's motion steers every frame until the next is complete.
TEST_F(Controls, MouseDeadZone) {
    mousePresent = controls.mouseMode = 1;
    InitMouse(320, 200, 8, 8);
    MouseMotion(7, -7);
    ReadControls();
    ++tickCount;
    ReadControls();
    EXPECT_EQ(player->controls, 0u);
    for (int i = 0; i < 4; ++i) {  // 2 a frame: 8 over the span
        MouseMotion(2, -2);
        ReadControls();
    }
    ++tickCount;
    ReadControls();
    EXPECT_EQ(player->controls, CMD_TURN_RIGHT | CMD_FORWARD);
    ReadControls();  // the span's motion still steers
    EXPECT_EQ(player->controls, CMD_TURN_RIGHT | CMD_FORWARD);
    ++tickCount;
    ReadControls();  // a span without motion
    EXPECT_EQ(player->controls, 0u);
    MouseButtons(1);
    ReadControls();
    EXPECT_EQ(player->controls, CMD_FIRE);
}

// The same motion turns the player for the same time at 35 frames a second and at 700.
TEST_F(Controls, MouseMotionSteersAsLongAtAnyFrameRate) {
    std::int64_t turningAt[2] = {};
    const int rates[2] = {35, 700};
    for (int k = 0; k < 2; ++k) {
        TearDown();
        SetUp();
        mousePresent = controls.mouseMode = 1;
        InitMouse(320, 200, 8, 8);
        const int frames = rates[k];  // one second, 600 units of motion
        for (int f = 0; f < frames; ++f) {
            MouseMotion(600 / frames + (f < 600 % frames ? 1 : 0), 0);
            tickCount = static_cast<std::uint32_t>(std::int64_t{f} * 1193182 / (65536LL * rates[k]));
            ReadControls();
            if (player->controls & CMD_TURN_RIGHT) turningAt[k] += 700 / rates[k];  // in 1/700 s
        }
    }
    EXPECT_GT(turningAt[0], 600);
    EXPECT_NEAR(turningAt[0], turningAt[1], 60);
}

TEST_F(Controls, RightButtonLooksFromTheCentre) {
    mousePresent = controls.mouseMode = 1;
    InitMouse(320, 200, 8, 8);
    SetMousePosition(10, 190);
    MouseButtons(2);
    ReadControls();
    std::int32_t x = 0, y = 0;
    ReadMouse(&x, &y);
    EXPECT_EQ(x, 159);
    EXPECT_EQ(y, 99);
    EXPECT_EQ(controls.mouseLook, 1);
    EXPECT_EQ(view->pitch, 0);
    EXPECT_EQ(view->angleOffset, 0);
    EXPECT_EQ(player->controls, 0u);
    MouseMotion(-159, -99);  // to the top left corner
    ReadControls();
    EXPECT_EQ(view->pitch, -127);
    EXPECT_EQ(view->angleOffset, 510);
    EXPECT_EQ(player->controls, 0u);
    MouseButtons(0);
    ReadControls();
    EXPECT_EQ(controls.mouseLook, 0);
    EXPECT_EQ(view->pitch, 0);
    EXPECT_EQ(view->angleOffset, 0);
}

TEST_F(Controls, MouseModeNeedsAMouseAndFlipsOncePerPress) {
    Hold(KEY_M);
    ReadControls();
    EXPECT_EQ(controls.mouseMode, 0);
    mousePresent = 1;
    Hold(KEY_M, false);
    ReadControls();
    Hold(KEY_M);
    Frames(4);
    EXPECT_EQ(controls.mouseMode, 1);
    Hold(KEY_M, false);
    ReadControls();
    Hold(KEY_M);
    ReadControls();
    EXPECT_EQ(controls.mouseMode, 0);
}
