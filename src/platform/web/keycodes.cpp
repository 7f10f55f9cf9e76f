// KeyboardEvent.code names as set-1 key codes, from the one table of keys.
#include "platform/web/keycodes.h"

#include "platform/keynames.h"

std::uint8_t WebKeyCode(const char* code) { return code ? KeyCodeFromWebCode(code) : 0; }

bool BrowserKeepsKey(std::uint8_t code) {
    return code == KeyCodeFromName("f5") || code == KeyCodeFromName("f11") || code == KeyCodeFromName("f12");
}
