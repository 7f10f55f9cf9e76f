// The one table of keys: each key's code in the key-state table (set-1, +128 for the keys
// sent after E0h), its name in scripts, settings and the controls chart, the name a web
// page reports for it (KeyboardEvent.code) and its USB usage number (which is also SDL's
// scancode). Every backend and every reader of key names goes through it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct KeyInfo {
    std::uint8_t code;
    const char* name;     // lower case: "up", "f1", "kp5", "a", "pause"
    const char* webCode;  // "ArrowUp", "F1", "Numpad5", "KeyA", "Pause"
    std::uint16_t usb;    // the USB HID usage id on the keyboard page
};

std::span<const KeyInfo> Keys();
// The key of that name (any case) or of that code written as 0xNN; 0 when none.
std::uint8_t KeyCodeFromName(std::string_view name);
// The key's name, or null for a code no key has.
const char* KeyName(std::uint8_t code);
// The code of a key reported by its KeyboardEvent.code or its USB usage id; 0 when none.
std::uint8_t KeyCodeFromWebCode(std::string_view webCode);
std::uint8_t KeyCodeFromUsb(std::uint16_t usb);
