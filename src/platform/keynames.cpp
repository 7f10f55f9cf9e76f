/*
 * Translates between a key's code, its script name, its web name and its USB number by scanning
 * one constant table from the top, so the first matching row wins. Zero is the "no key" answer of
 * the lookups that return a code, which works because no row has code 0. Nothing here changes
 * after start-up, so the functions need no set-up and no order of calls.
 */
#include "platform/keynames.h"

#include <cstdlib>

namespace {

// Row order does not matter to the lookups, but a code, name, web name or USB number used twice
// would hide the later row. Names must be lower case, since SameName folds only the caller's text.
// Keys that share a base code differ by 0x80: "kp7" is 0x47 and "home" is 0xC7.
const KeyInfo keys[] = {
    {0x01, "esc", "Escape", 41},
    {0x02, "1", "Digit1", 30},
    {0x03, "2", "Digit2", 31},
    {0x04, "3", "Digit3", 32},
    {0x05, "4", "Digit4", 33},
    {0x06, "5", "Digit5", 34},
    {0x07, "6", "Digit6", 35},
    {0x08, "7", "Digit7", 36},
    {0x09, "8", "Digit8", 37},
    {0x0A, "9", "Digit9", 38},
    {0x0B, "0", "Digit0", 39},
    {0x0C, "minus", "Minus", 45},
    {0x0D, "equals", "Equal", 46},
    {0x0E, "backspace", "Backspace", 42},
    {0x0F, "tab", "Tab", 43},
    {0x10, "q", "KeyQ", 20},
    {0x11, "w", "KeyW", 26},
    {0x12, "e", "KeyE", 8},
    {0x13, "r", "KeyR", 21},
    {0x14, "t", "KeyT", 23},
    {0x15, "y", "KeyY", 28},
    {0x16, "u", "KeyU", 24},
    {0x17, "i", "KeyI", 12},
    {0x18, "o", "KeyO", 18},
    {0x19, "p", "KeyP", 19},
    {0x1A, "lbracket", "BracketLeft", 47},
    {0x1B, "rbracket", "BracketRight", 48},
    {0x1C, "enter", "Enter", 40},
    {0x1D, "ctrl", "ControlLeft", 224},
    {0x1E, "a", "KeyA", 4},
    {0x1F, "s", "KeyS", 22},
    {0x20, "d", "KeyD", 7},
    {0x21, "f", "KeyF", 9},
    {0x22, "g", "KeyG", 10},
    {0x23, "h", "KeyH", 11},
    {0x24, "j", "KeyJ", 13},
    {0x25, "k", "KeyK", 14},
    {0x26, "l", "KeyL", 15},
    {0x27, "semicolon", "Semicolon", 51},
    {0x28, "apostrophe", "Quote", 52},
    {0x29, "grave", "Backquote", 53},
    {0x2A, "lshift", "ShiftLeft", 225},
    {0x2B, "backslash", "Backslash", 49},
    {0x2C, "z", "KeyZ", 29},
    {0x2D, "x", "KeyX", 27},
    {0x2E, "c", "KeyC", 6},
    {0x2F, "v", "KeyV", 25},
    {0x30, "b", "KeyB", 5},
    {0x31, "n", "KeyN", 17},
    {0x32, "m", "KeyM", 16},
    {0x33, "comma", "Comma", 54},
    {0x34, "period", "Period", 55},
    {0x35, "slash", "Slash", 56},
    {0x36, "rshift", "ShiftRight", 229},
    {0x37, "kpstar", "NumpadMultiply", 85},
    {0x38, "alt", "AltLeft", 226},
    {0x39, "space", "Space", 44},
    {0x3A, "caps", "CapsLock", 57},
    {0x3B, "f1", "F1", 58},
    {0x3C, "f2", "F2", 59},
    {0x3D, "f3", "F3", 60},
    {0x3E, "f4", "F4", 61},
    {0x3F, "f5", "F5", 62},
    {0x40, "f6", "F6", 63},
    {0x41, "f7", "F7", 64},
    {0x42, "f8", "F8", 65},
    {0x43, "f9", "F9", 66},
    {0x44, "f10", "F10", 67},
    {0x45, "numlock", "NumLock", 83},
    {0x46, "scrolllock", "ScrollLock", 71},
    {0x47, "kp7", "Numpad7", 95},
    {0x48, "kp8", "Numpad8", 96},
    {0x49, "kp9", "Numpad9", 97},
    {0x4A, "kpminus", "NumpadSubtract", 86},
    {0x4B, "kp4", "Numpad4", 92},
    {0x4C, "kp5", "Numpad5", 93},
    {0x4D, "kp6", "Numpad6", 94},
    {0x4E, "kpplus", "NumpadAdd", 87},
    {0x4F, "kp1", "Numpad1", 89},
    {0x50, "kp2", "Numpad2", 90},
    {0x51, "kp3", "Numpad3", 91},
    {0x52, "kp0", "Numpad0", 98},
    {0x53, "kpdot", "NumpadDecimal", 99},
    {0x57, "f11", "F11", 68},
    {0x58, "f12", "F12", 69},
    {0x9C, "kpenter", "NumpadEnter", 88},
    {0x9D, "rctrl", "ControlRight", 228},
    {0xB5, "kpslash", "NumpadDivide", 84},
    {0xB7, "printscreen", "PrintScreen", 70},
    {0xB8, "ralt", "AltRight", 230},
    {0xC5, "pause", "Pause", 72},
    {0xC7, "home", "Home", 74},
    {0xC8, "up", "ArrowUp", 82},
    {0xC9, "pageup", "PageUp", 75},
    {0xCB, "left", "ArrowLeft", 80},
    {0xCD, "right", "ArrowRight", 79},
    {0xCF, "end", "End", 77},
    {0xD0, "down", "ArrowDown", 81},
    {0xD1, "pagedown", "PageDown", 78},
    {0xD2, "insert", "Insert", 73},
    {0xD3, "delete", "Delete", 76},
    {0xDB, "lgui", "MetaLeft", 227},
    {0xDC, "rgui", "MetaRight", 231},
    {0xDD, "menu", "ContextMenu", 101},
};

// Compares without regard to ASCII case. The length of a comes from the view, so it needs no
// terminator, while b must end in a zero byte.
bool SameName(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    // Both texts must end together, or a prefix would match: "f1" against "f10" stops at i = 2
    // with '0' still left in b.
    return i == a.size() && !b[i];
}

}  // namespace

std::span<const KeyInfo> Keys() { return keys; }

// Names are tried before numbers, so "1" is the digit key with code 0x02, not code 1.
std::uint8_t KeyCodeFromName(std::string_view name) {
    for (const KeyInfo& k : keys)
        if (SameName(name, k.name)) return k.code;
    // Three or four characters means one or two hex digits, so a bare "0x" is refused and the
    // value cannot exceed 0xFF.
    if (name.size() > 2 && name.size() <= 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        std::uint32_t v = 0;
        for (char c : name.substr(2)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return 0;
            // "0x1E" gives 1, then 1 * 16 + 14 = 30, the code of "a".
            v = v * 16 + static_cast<std::uint32_t>(digit);
        }
        // The number is not looked up in the table: "0x54" returns 0x54, for which KeyName gives
        // null.
        return static_cast<std::uint8_t>(v);
    }
    return 0;
}

// The returned text is a string literal, so callers may keep the pointer and must not free it.
const char* KeyName(std::uint8_t code) {
    for (const KeyInfo& k : keys)
        if (k.code == code) return k.name;
    return nullptr;
}

// Unlike script names, web names must match in case too: "KeyA" is found, "keya" is not.
std::uint8_t KeyCodeFromWebCode(std::string_view webCode) {
    for (const KeyInfo& k : keys)
        if (webCode == k.webCode) return k.code;
    return 0;
}

// Compared at its full 16 bits, so 296 is not mistaken for 40, the Enter key.
std::uint8_t KeyCodeFromUsb(std::uint16_t usb) {
    for (const KeyInfo& k : keys)
        if (k.usb == usb) return k.code;
    return 0;
}
