// SDL scancodes as the set-1 key codes of the key-state table. SDL's scancodes are the
// keys' USB usage ids, which the one table of keys holds.
#include "platform/sdl/keymap.h"

#include "platform/keynames.h"

std::uint8_t SdlKeyCode(SDL_Scancode s) { return KeyCodeFromUsb(static_cast<std::uint16_t>(s)); }
