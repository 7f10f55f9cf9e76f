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
// Held, a window key steps once per tick, down to half the screen.
TEST_F(Controls, KeypadWindowSizes) {
    Hold(KEY_KP4);
    ReadControls();
    EXPECT_EQ(view->width, 312);
    EXPECT_EQ(view->screenX, 4);
    Frames(3);
    EXPECT_EQ(view->width, 288);
    Frames(30);
    EXPECT_EQ(view->width, 160);
    EXPECT_EQ(view->screenX, 80);
    Hold(KEY_KP4, false);
    Hold(KEY_KP8);
    ReadControls();
    EXPECT_EQ(view->height, 194);
    EXPECT_EQ(view->screenY, 3);
    Frames(30);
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

// Keys held in frames drawn without a tick act on the next tick, once; the toggles act
// once per press however many ticks the press lasts.
TEST_F(Controls, AFrameWithoutATickPassesItsKeysToTheNextTick) {
    Hold(KEY_KP4);
    GatherFrameInput();
    Hold(KEY_KP4, false);
    GatherFrameInput();
    ReadControls();
    EXPECT_EQ(view->width, 312);
    TickInputSpent();
    ReadControls();
    EXPECT_EQ(view->width, 312);
    Hold(KEY_LSHIFT);
    GatherFrameInput();
    Hold(KEY_LSHIFT, false);
    ReadControls();
    EXPECT_TRUE(player->flags & OBJ_FLYING);
    TickInputSpent();
    ReadControls();
    EXPECT_TRUE(player->flags & OBJ_FLYING);
    Hold(KEY_ESC);
    GatherFrameInput();  // Esc is taken on every drawn frame
    EXPECT_EQ(controls.quitRequested, 1);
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
    Frames(20);
    EXPECT_EQ(view->shadeDistance, 2 * FIX_ONE);
    Hold(KEY_KPSLASH, false);
    Hold(KEY_KPSTAR);
    ReadControls();
    EXPECT_EQ(view->shadeDistance, 18 * FIX_ONE);
    Frames(70);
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
TEST_F(Controls, LookKeysStepOncePerTick) {
    Hold(KEY_W);
    Frames(4);
    EXPECT_EQ(view->pitch, 16);
    Hold(KEY_W, false);
    Hold(KEY_X);
    Frames(2);
    EXPECT_EQ(view->pitch, 8);
    Hold(KEY_X, false);
    Hold(KEY_A);
    Frames(10);
    EXPECT_EQ(view->angleOffset, 160);
    Frames(40);
    EXPECT_EQ(view->angleOffset, 512);
    Hold(KEY_A, false);
    Hold(KEY_S);
    ReadControls();
    EXPECT_EQ(view->pitch, 0);
    EXPECT_EQ(view->angleOffset, 0);
}

// The dead zone applies to a tick's motion, the motion of frames drawn without a tick
// included.
TEST_F(Controls, MouseDeadZone) {
    mousePresent = controls.mouseMode = 1;
    InitMouse(320, 200, 8, 8);
    MouseMotion(7, -7);
    ReadControls();
    EXPECT_EQ(player->controls, 0u);
    MouseMotion(4, -4);
    GatherFrameInput();
    MouseMotion(4, -4);
    ReadControls();
    EXPECT_EQ(player->controls, CMD_TURN_RIGHT | CMD_FORWARD);
    TickInputSpent();
    ReadControls();
    EXPECT_EQ(player->controls, 0u);
    MouseButtons(1);
    ReadControls();
    EXPECT_EQ(player->controls, CMD_FIRE);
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
