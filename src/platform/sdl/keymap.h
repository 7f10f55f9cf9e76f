// The key-state table's codes for the keys SDL reports.
#pragma once
#include <SDL.h>

#include <cstdint>

// The set-1 key code of an SDL scancode (+128 for the keys sent after E0h); 0: none.
std::uint8_t SdlKeyCode(SDL_Scancode s);
