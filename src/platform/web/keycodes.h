// The key-state table's codes for the keys a page reports, by their KeyboardEvent.code
// names: the same set-1 codes (+128 for the keys sent after E0h) as the window's keymap.
#pragma once
#include <cstdint>

// 0: a key the engine has no code for.
std::uint8_t WebKeyCode(const char* code);

// The keys a page leaves to the browser, which acts on them as well as the page hearing
// them: F5 (reload), F11 (the browser's full screen) and F12 (its tools). An action bound
// to one is also offered by the page's menu.
bool BrowserKeepsKey(std::uint8_t code);
