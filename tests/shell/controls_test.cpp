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
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(Controls, F1TogglesOncePerPress) {
    showHelp = 0;
    ReadControls();  // F1 up: the latch is set
    Hold(KEY_F1);
    Frames(20);
    EXPECT_EQ(showHelp, 1);
    Hold(KEY_F1, false);
    Frames(3);
    EXPECT_EQ(showHelp, 1);
    Hold(KEY_F1);
    Frames(5);
    EXPECT_EQ(showHelp, 0);
    Hold(KEY_F1, false);
    ReadControls();
}

TEST_F(Controls, KeypadWindowSizes) {
    Hold(KEY_KP4);
    ReadControls();
    EXPECT_EQ(view->width, 312);
    EXPECT_EQ(view->screenX, 4);
    Frames(30);
    EXPECT_EQ(view->width, 160);
    EXPECT_EQ(view->screenX, 80);
    Hold(KEY_KP4, false);
    Hold(KEY_KP8);
    ReadControls();
    EXPECT_EQ(view->height, 194);
    EXPECT_EQ(view->screenY, 3);
    Frames(15);
    EXPECT_EQ(view->height, 104);
    Frames(5);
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

TEST_F(Controls, TwoViewsKeepTheirWindowsButShadeAndLightStillAct) {
    AddView(0, 0, 160, 100);
    lightLevels = 4;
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
    lightLevels = 4;
    Hold(KEY_KPDOT);
    const std::int16_t expected[] = {1, 2, 3, 0, 1};
    for (std::int16_t level : expected) {
        ReadControls();
        EXPECT_EQ(view->lightLevel, level);
    }
    Hold(KEY_KPDOT, false);
    Hold(KEY_KPSLASH);
    Frames(40);
    EXPECT_EQ(view->shadeDistance, 2 * FIX_ONE);
    Hold(KEY_KPSLASH, false);
    Hold(KEY_KPSTAR);
    Frames(80);
    EXPECT_EQ(view->shadeDistance, 1024 * FIX_ONE);
}

TEST_F(Controls, AltTurnsArrowsIntoStrafes) {
    struct Case {
        std::uint8_t key;
        bool alt;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {KEY_LEFT, false, CMD_TURN_LEFT},     {KEY_LEFT, true, CMD_STRAFE_LEFT},
        {KEY_RIGHT, false, CMD_TURN_RIGHT},   {KEY_RIGHT, true, CMD_STRAFE_RIGHT},
        {KEY_UP, false, CMD_FORWARD},         {KEY_DOWN, true, CMD_BACKWARD},
        {KEY_TAB, false, CMD_UP},             {KEY_TAB, true, CMD_UP | CMD_FORWARD},
        {KEY_CAPS, false, CMD_DOWN},          {KEY_CTRL, false, CMD_FIRE},
        {KEY_RCTRL, false, CMD_FIRE},         {KEY_RSHIFT, false, CMD_RUN},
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

TEST_F(Controls, LeftShiftFlipsFlyingEveryFrame) {
    player->velocity.vertical = 1234;
    Hold(KEY_LSHIFT);
    ReadControls();
    EXPECT_EQ(player->flags & OBJ_FLYING, OBJ_FLYING);
    EXPECT_EQ(player->velocity.vertical, 0);
    ReadControls();
    EXPECT_EQ(player->flags & OBJ_FLYING, 0u);
}

TEST_F(Controls, LookKeys) {
    Hold(KEY_W);
    Frames(2);
    EXPECT_EQ(view->pitch, 8);
    Hold(KEY_W, false);
    Hold(KEY_A);
    Frames(40);
    EXPECT_EQ(view->angleOffset, 512);
    Hold(KEY_A, false);
    Hold(KEY_S);
    ReadControls();
    EXPECT_EQ(view->pitch, 0);
    EXPECT_EQ(view->angleOffset, 0);
}

TEST_F(Controls, MouseDeadZone) {
    mousePresent = mouseMode = 1;
    InitMouse(320, 200, 8, 8);
    MouseMotion(7, -7);
    ReadControls();
    EXPECT_EQ(player->controls, 0u);
    MouseMotion(8, -8);
    ReadControls();
    EXPECT_EQ(player->controls, CMD_TURN_RIGHT | CMD_FORWARD);
    ReadControls();  // the motion was read
    EXPECT_EQ(player->controls, 0u);
    MouseButtons(1);
    ReadControls();
    EXPECT_EQ(player->controls, CMD_FIRE);
}

TEST_F(Controls, RightButtonLooksFromTheCentre) {
    mousePresent = mouseMode = 1;
    InitMouse(320, 200, 8, 8);
    SetMousePosition(10, 190);
    MouseButtons(2);
    ReadControls();
    std::int32_t x = 0, y = 0;
    ReadMouse(&x, &y);
    EXPECT_EQ(x, 159);
    EXPECT_EQ(y, 99);
    EXPECT_EQ(mouseLook, 1);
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
    EXPECT_EQ(mouseLook, 0);
    EXPECT_EQ(view->pitch, 0);
    EXPECT_EQ(view->angleOffset, 0);
}

TEST_F(Controls, MouseModeNeedsAMouse) {
    Hold(KEY_M);
    ReadControls();
    EXPECT_EQ(mouseMode, 0);
    mousePresent = 1;
    ReadControls();
    EXPECT_EQ(mouseMode, 1);
    ReadControls();
    EXPECT_EQ(mouseMode, 0);
}
