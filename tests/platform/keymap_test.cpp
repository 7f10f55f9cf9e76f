#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/sdl/console_font.h"
#include "platform/sdl/keymap.h"

TEST(KeyMap, EveryKeyTheControlsRead) {
    const struct {
        SDL_Scancode scancode;
        std::uint8_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, KEY_ESC},       {SDL_SCANCODE_1, KEY_1},           {SDL_SCANCODE_2, KEY_2},
        {SDL_SCANCODE_F1, KEY_F1},           {SDL_SCANCODE_F2, KEY_F2},         {SDL_SCANCODE_F10, KEY_F10},
        {SDL_SCANCODE_F12, KEY_F12},         {SDL_SCANCODE_M, KEY_M},           {SDL_SCANCODE_W, KEY_W},
        {SDL_SCANCODE_X, KEY_X},             {SDL_SCANCODE_A, KEY_A},           {SDL_SCANCODE_D, KEY_D},
        {SDL_SCANCODE_S, KEY_S},             {SDL_SCANCODE_TAB, KEY_TAB},       {SDL_SCANCODE_CAPSLOCK, KEY_CAPS},
        {SDL_SCANCODE_LCTRL, KEY_CTRL},      {SDL_SCANCODE_RCTRL, KEY_RCTRL},   {SDL_SCANCODE_LALT, KEY_ALT},
        {SDL_SCANCODE_RALT, KEY_RALT},       {SDL_SCANCODE_LSHIFT, KEY_LSHIFT}, {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
        {SDL_SCANCODE_UP, KEY_UP},           {SDL_SCANCODE_DOWN, KEY_DOWN},     {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},     {SDL_SCANCODE_KP_2, KEY_KP2},      {SDL_SCANCODE_KP_4, KEY_KP4},
        {SDL_SCANCODE_KP_5, KEY_KP5},        {SDL_SCANCODE_KP_6, KEY_KP6},      {SDL_SCANCODE_KP_8, KEY_KP8},
        {SDL_SCANCODE_KP_DIVIDE, KEY_KPSLASH}, {SDL_SCANCODE_KP_MULTIPLY, KEY_KPSTAR},
        {SDL_SCANCODE_KP_PERIOD, KEY_KPDOT}, {SDL_SCANCODE_Q, 0x10},            {SDL_SCANCODE_0, 0x0B},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlKeyCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(SdlKeyCode(SDL_SCANCODE_UNKNOWN), 0);
}

TEST(ConsoleFont, BoxStrokesMeetAtTheCellEdges) {
    const Glyph horizontal = ConsoleGlyph(0xCD);  // double horizontal
    EXPECT_EQ(horizontal.rows[6], 0xFF);
    EXPECT_EQ(horizontal.rows[9], 0xFF);
    EXPECT_EQ(horizontal.rows[0], 0);
    const Glyph vertical = ConsoleGlyph(0xBA);  // double vertical
    for (std::uint8_t row : vertical.rows) EXPECT_EQ(row, (1 << 2) | (1 << 5));
    const Glyph corner = ConsoleGlyph(0xC9);  // top left: down and right only
    EXPECT_EQ(corner.rows[0], 0);
    EXPECT_NE(corner.rows[15], 0);
    EXPECT_EQ(corner.rows[6] & 1, 0);
    EXPECT_EQ(corner.rows[6] & 0x80, 0x80);
    const Glyph letter = ConsoleGlyph('A');
    int lit = 0;
    for (std::uint8_t row : letter.rows) lit += row != 0;
    EXPECT_GT(lit, 8);
    EXPECT_EQ(ConsoleGlyph(0x9B).rows[0], ConsoleGlyph('?').rows[0]);
}
