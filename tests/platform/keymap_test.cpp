/*
 * Checks that a key gets the same code whichever way it arrives: as an SDL scancode from the
 * window, as a KeyboardEvent.code string from the web page, or as a name in a script. The first
 * test pins the SDL side to the key constants, the second ties the page to SDL, and the last walks
 * the shared table through all the lookups. A console font test sits between them and looks at the
 * glyph bitmaps directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keyboard.h"
#include "platform/console_font.h"
#include "platform/keynames.h"
#include "platform/console_font.h"
#include "platform/sdl/keymap.h"
#include "platform/web/keycodes.h"

// Pins scancodes to the constants the controls use. The other key tests mostly compare one lookup
// with another, so this one would catch a code that was wrong in both.
TEST(KeyMap, EveryKeyTheControlsRead) {
    const struct {
        SDL_Scancode scancode;
        std::uint8_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, KEY_ESC},
        {SDL_SCANCODE_1, KEY_1},
        {SDL_SCANCODE_2, KEY_2},
        {SDL_SCANCODE_F1, KEY_F1},
        {SDL_SCANCODE_F2, KEY_F2},
        {SDL_SCANCODE_F10, KEY_F10},
        {SDL_SCANCODE_F12, KEY_F12},
        {SDL_SCANCODE_M, KEY_M},
        {SDL_SCANCODE_W, KEY_W},
        {SDL_SCANCODE_X, KEY_X},
        {SDL_SCANCODE_A, KEY_A},
        {SDL_SCANCODE_D, KEY_D},
        {SDL_SCANCODE_S, KEY_S},
        {SDL_SCANCODE_TAB, KEY_TAB},
        {SDL_SCANCODE_CAPSLOCK, KEY_CAPS},
        {SDL_SCANCODE_LCTRL, KEY_CTRL},
        {SDL_SCANCODE_RCTRL, KEY_RCTRL},
        {SDL_SCANCODE_LALT, KEY_ALT},
        {SDL_SCANCODE_RALT, KEY_RALT},
        {SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
        {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
        {SDL_SCANCODE_UP, KEY_UP},
        {SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},
        {SDL_SCANCODE_KP_2, KEY_KP2},
        {SDL_SCANCODE_KP_4, KEY_KP4},
        {SDL_SCANCODE_KP_5, KEY_KP5},
        {SDL_SCANCODE_KP_6, KEY_KP6},
        {SDL_SCANCODE_KP_8, KEY_KP8},
        {SDL_SCANCODE_KP_DIVIDE, KEY_KPSLASH},
        {SDL_SCANCODE_KP_MULTIPLY, KEY_KPSTAR},
        {SDL_SCANCODE_KP_PERIOD, KEY_KPDOT},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_0, 0x0B},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlKeyCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    // 0 means no key, so no real key may have that code.
    EXPECT_EQ(SdlKeyCode(SDL_SCANCODE_UNKNOWN), 0);
}

// Box characters join on screen only if their strokes run to the edge of the cell, so the rows and
// bits at the edges are what is checked.
TEST(ConsoleFont, BoxStrokesMeetAtTheCellEdges) {
    const Glyph horizontal = ConsoleGlyph(0xCD);  // double horizontal
    // All eight bits are set, so the stroke touches both sides of the cell and meets the one in
    // the next cell.
    EXPECT_EQ(horizontal.rows[6], 0xFF);
    EXPECT_EQ(horizontal.rows[9], 0xFF);
    EXPECT_EQ(horizontal.rows[0], 0);
    const Glyph vertical = ConsoleGlyph(0xBA);  // double vertical
    // Bits 2 and 5 give 4 + 32 = 36 in every row, so the two strokes run on unbroken into the
    // cells above and below.
    for (std::uint8_t row : vertical.rows) EXPECT_EQ(row, (1 << 2) | (1 << 5));
    const Glyph corner = ConsoleGlyph(0xC9);  // top left: down and right only
    EXPECT_EQ(corner.rows[0], 0);
    EXPECT_NE(corner.rows[15], 0);
    // Bit 0 is the left edge and bit 7 the right: the corner's upper stroke leaves to the right
    // and does not reach the left side.
    EXPECT_EQ(corner.rows[6] & 1, 0);
    EXPECT_EQ(corner.rows[6] & 0x80, 0x80);
    const Glyph letter = ConsoleGlyph('A');
    int lit = 0;
    // Adds one for each row that has any pixel set, so this counts rows and not pixels.
    for (std::uint8_t row : letter.rows) lit += row != 0;
    EXPECT_GT(lit, 8);
    EXPECT_EQ(ConsoleGlyph(0x9B).rows[0], ConsoleGlyph('?').rows[0]);
}

// The page names keys by KeyboardEvent.code; each must reach the same code as in the window.
TEST(KeyMap, PageKeysMatchTheWindowKeys) {
    const struct {
        const char* code;
        SDL_Scancode scancode;
    } cases[] = {
        {"Escape", SDL_SCANCODE_ESCAPE},
        {"Digit1", SDL_SCANCODE_1},
        {"Digit2", SDL_SCANCODE_2},
        {"Digit9", SDL_SCANCODE_9},
        {"Digit0", SDL_SCANCODE_0},
        {"Minus", SDL_SCANCODE_MINUS},
        {"Equal", SDL_SCANCODE_EQUALS},
        {"Backspace", SDL_SCANCODE_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB},
        {"KeyA", SDL_SCANCODE_A},
        {"KeyD", SDL_SCANCODE_D},
        {"KeyM", SDL_SCANCODE_M},
        {"KeyQ", SDL_SCANCODE_Q},
        {"KeyS", SDL_SCANCODE_S},
        {"KeyW", SDL_SCANCODE_W},
        {"KeyX", SDL_SCANCODE_X},
        {"KeyZ", SDL_SCANCODE_Z},
        {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
        {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
        {"Enter", SDL_SCANCODE_RETURN},
        {"Semicolon", SDL_SCANCODE_SEMICOLON},
        {"Quote", SDL_SCANCODE_APOSTROPHE},
        {"Backquote", SDL_SCANCODE_GRAVE},
        {"Backslash", SDL_SCANCODE_BACKSLASH},
        {"Comma", SDL_SCANCODE_COMMA},
        {"Period", SDL_SCANCODE_PERIOD},
        {"Slash", SDL_SCANCODE_SLASH},
        {"Space", SDL_SCANCODE_SPACE},
        {"CapsLock", SDL_SCANCODE_CAPSLOCK},
        {"F1", SDL_SCANCODE_F1},
        {"F2", SDL_SCANCODE_F2},
        {"F10", SDL_SCANCODE_F10},
        {"F11", SDL_SCANCODE_F11},
        {"F12", SDL_SCANCODE_F12},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
        {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
        {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
        {"ControlLeft", SDL_SCANCODE_LCTRL},
        {"ControlRight", SDL_SCANCODE_RCTRL},
        {"ShiftLeft", SDL_SCANCODE_LSHIFT},
        {"ShiftRight", SDL_SCANCODE_RSHIFT},
        {"AltLeft", SDL_SCANCODE_LALT},
        {"AltRight", SDL_SCANCODE_RALT},
        {"MetaLeft", SDL_SCANCODE_LGUI},
        {"MetaRight", SDL_SCANCODE_RGUI},
        {"ContextMenu", SDL_SCANCODE_APPLICATION},
        {"ArrowUp", SDL_SCANCODE_UP},
        {"ArrowDown", SDL_SCANCODE_DOWN},
        {"ArrowLeft", SDL_SCANCODE_LEFT},
        {"ArrowRight", SDL_SCANCODE_RIGHT},
        {"Home", SDL_SCANCODE_HOME},
        {"End", SDL_SCANCODE_END},
        {"PageUp", SDL_SCANCODE_PAGEUP},
        {"PageDown", SDL_SCANCODE_PAGEDOWN},
        {"Insert", SDL_SCANCODE_INSERT},
        {"Delete", SDL_SCANCODE_DELETE},
        {"Numpad0", SDL_SCANCODE_KP_0},
        {"Numpad2", SDL_SCANCODE_KP_2},
        {"Numpad4", SDL_SCANCODE_KP_4},
        {"Numpad5", SDL_SCANCODE_KP_5},
        {"Numpad6", SDL_SCANCODE_KP_6},
        {"Numpad8", SDL_SCANCODE_KP_8},
        {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
        {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
        {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
        {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
        {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    };
    // Both sides are looked up, so a key added to only one of the two maps fails here, with its
    // page code printed.
    for (const auto& c : cases) EXPECT_EQ(WebKeyCode(c.code), SdlKeyCode(c.scancode)) << c.code;
    // A code the map does not hold, an empty one and a null pointer all give 0, the same answer as
    // an unknown scancode.
    EXPECT_EQ(WebKeyCode("IntlRo"), 0);
    EXPECT_EQ(WebKeyCode(""), 0);
    EXPECT_EQ(WebKeyCode(nullptr), 0);
}

// Scripts, settings, the window and the page name keys through one table: each key's
// name, page code and scancode lead to the same code, and no two keys share one.
TEST(KeyMap, TheOneTableOfKeysAgreesWithEveryBackend) {
    // Inserting into a set reports false for a value already there, which is how a code or name
    // used twice is found.
    std::set<std::uint8_t> codes;
    std::set<std::string> names;
    for (const KeyInfo& key : Keys()) {
        EXPECT_TRUE(codes.insert(key.code).second) << key.name;
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        // Name to code and code to name must undo each other for every entry.
        EXPECT_EQ(KeyCodeFromName(key.name), key.code) << key.name;
        EXPECT_STREQ(KeyName(key.code), key.name);
        EXPECT_EQ(WebKeyCode(key.webCode), key.code) << key.webCode;
        // The cast works because SDL numbers its scancodes by the USB keyboard usage codes, which
        // the table stores.
        EXPECT_EQ(SdlKeyCode(static_cast<SDL_Scancode>(key.usb)), key.code) << key.name;
    }
    EXPECT_EQ(KeyCodeFromName("PAUSE"), 0xC5);
    EXPECT_EQ(SdlKeyCode(SDL_SCANCODE_PAUSE), 0xC5);
    // A name may also be a number in hexadecimal: 0xc8 is the code of the up arrow.
    EXPECT_EQ(KeyCodeFromName("0xc8"), KEY_UP);
    // A name that is neither in the table nor a number gives 0.
    EXPECT_EQ(KeyCodeFromName("nokey"), 0);
    // The other way round, a code that no key has gives a null name, so callers must check before
    // printing it.
    EXPECT_EQ(KeyName(0x7F), nullptr);
}
