// The key-state table's codes for the keys a page reports, by their KeyboardEvent.code
// names: the same set-1 codes (+128 for the keys sent after E0h) as the window's keymap.
#pragma once
#include <cstdint>

// 0: a key the engine has no code for.
std::uint8_t WebKeyCode(const char* code);
