/*
 * Feeds scan bytes, key changes and mouse events to the input layer and reads back the state it
 * keeps. Key state is one global table, cleared around each keyboard test so that no key stays
 * down for the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/keyboard.h"

namespace {

struct Keyboard : ::testing::Test {
    void SetUp() override { std::memset(keyState, 0, sizeof keyState); }
    void TearDown() override { std::memset(keyState, 0, sizeof keyState); }
};

}  // namespace

TEST_F(Keyboard, PressAndRelease) {
    KeyboardScanByte(0x01);
    EXPECT_EQ(keyState[1], 1);
    KeyboardScanByte(0x81);
    EXPECT_EQ(keyState[1], 0);
}

TEST_F(Keyboard, PrefixedKeysHaveTheirOwnCodes) {
    KeyboardScanByte(0xE0);
    KeyboardScanByte(0x4D);
    // The prefix sets the high bit of the code: 0x4D is 77, and 77 + 128 = 205. The plain key 77
    // stays up.
    EXPECT_EQ(keyState[205], 1);
    EXPECT_EQ(keyState[77], 0);
    KeyboardScanByte(0xE0);
    KeyboardScanByte(0xCD);
    EXPECT_EQ(keyState[205], 0);
    // E0h twice is one prefix.
    KeyboardScanByte(0xE0);
    KeyboardScanByte(0xE0);
    KeyboardScanByte(0x1D);
    EXPECT_EQ(keyState[0x9D], 1);
    EXPECT_EQ(keyState[0x1D], 0);
    // The fake shift of cursor keys lands on 170.
    KeyboardScanByte(0xE0);
    KeyboardScanByte(0x2A);
    EXPECT_EQ(keyState[170], 1);
    EXPECT_EQ(keyState[0x2A], 0);
}

TEST_F(Keyboard, KeyChangesSendThePrefix) {
    KeyboardKeyChange(KEY_LEFT, true);
    EXPECT_EQ(keyState[KEY_LEFT], 1);
    EXPECT_EQ(keyState[KEY_KP4], 0);
    KeyboardKeyChange(KEY_KP4, true);
    KeyboardKeyChange(KEY_LEFT, false);
    EXPECT_EQ(keyState[KEY_LEFT], 0);
    EXPECT_EQ(keyState[KEY_KP4], 1);
}

TEST(Mouse, CursorStaysOnTheScreenAndCountersWrap) {
    InitMouse(320, 200, 8, 8);
    SetMousePosition(500, -4);
    std::int32_t x = 0, y = 0;
    ReadMouse(&x, &y);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 0);
    MouseMotion(-1000, 150);
    MouseButtons(7);
    // Only the two low button bits are kept, so 7 reads as 3. The cursor stops at 0, but the
    // motion counters below keep the full -1000 until they are read.
    EXPECT_EQ(ReadMouse(&x, &y), 3);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 150);
    ReadMouseMotion(&x, &y);
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 150);
    ReadMouseMotion(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    MouseMotion(30000, 0);
    MouseMotion(30000, 0);
    ReadMouseMotion(&x, &y);
    // The counter is 16 bits wide, so 60000 reads as 60000 - 65536 = -5536.
    EXPECT_EQ(x, static_cast<std::int16_t>(60000));
    MouseButtons(0);
}

TEST(Mouse, InstallSetsPresenceOnce) {
    mousePresent = 0;
    InstallKeyboard();
    InstallKeyboard();
    EXPECT_TRUE(KeyboardInstalled());
    EXPECT_EQ(mousePresent, 1);  // the headless backend has a mouse
    RemoveKeyboard();
    RemoveKeyboard();
    EXPECT_FALSE(KeyboardInstalled());
}
