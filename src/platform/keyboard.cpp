// The key-state table and the mouse, fed by the backend's events.
#include "platform/keyboard.h"

#include <cstring>

#include "platform/backend.h"

// Turns raw key bytes and mouse changes into state that the engine reads whenever it likes. Key
// changes go through the scan-byte decoder, which sets or clears entries of keyState; mouse motion
// feeds both a bounded cursor and free-running counters. The whole state can be saved and put
// back.
std::uint8_t keyState[256];
std::int32_t mousePresent;

namespace {

std::uint8_t pendingPrefix = 0;
bool installed = false;
bool mouseWanted = false;

struct MouseState {
    std::int32_t maxX = 319;
    std::int32_t maxY = 199;
    std::int32_t deadX = 8;
    // The dead zone is stored for callers to ask for; the cursor arithmetic here does not use it.
    std::int32_t deadY = 8;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t buttons = 0;
    std::int32_t motionX = 0;
    std::int32_t motionY = 0;
};
MouseState mouse;

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The driver's counters are 16-bit and wrap.
std::int32_t Wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

}  // namespace

void InstallKeyboard() {
    installed = true;
    // Asks the backend active at this moment, so the backend has to be chosen first.
    if (ActiveBackend().hasMouse) { mousePresent = 1; }
}

void RemoveKeyboard() { installed = false; }
bool KeyboardInstalled() { return installed; }

void KeyboardScanByte(std::uint8_t scan) {
    if (scan == 0xE0) {
        pendingPrefix = 128;
        return;
    }
    // E0h then 48h sets entry C8h (KEY_UP); E0h then C8h clears it, since bit 7 is masked off
    // before the prefix is added.
    const auto k = static_cast<std::uint8_t>((scan & 0x7F) + pendingPrefix);
    // The prefix holds for one byte only.
    pendingPrefix = 0;
    keyState[k] = (scan & 0x80) ? 0 : 1;
}

void KeyboardKeyChange(std::uint8_t code, bool down) {
    if (code & 0x80) KeyboardScanByte(0xE0);
    KeyboardScanByte(static_cast<std::uint8_t>((code & 0x7F) | (down ? 0 : 0x80)));
}

void InitMouse(std::int32_t width, std::int32_t height, std::int32_t deadX, std::int32_t deadY) {
    mouse.maxX = width - 1;
    mouse.maxY = height - 1;
    mouse.deadX = deadX;
    mouse.deadY = deadY;
    // A smaller screen may leave the old cursor outside, so it is pulled in.
    mouse.x = Clamp(mouse.x, 0, mouse.maxX);
    mouse.y = Clamp(mouse.y, 0, mouse.maxY);
}

std::int32_t ReadMouse(std::int32_t* x, std::int32_t* y) {
    *x = mouse.x;
    *y = mouse.y;
    return mouse.buttons;
}

void SetMousePosition(std::int32_t x, std::int32_t y) {
    mouse.x = Clamp(x, 0, mouse.maxX);
    mouse.y = Clamp(y, 0, mouse.maxY);
}

void ReadMouseMotion(std::int32_t* x, std::int32_t* y) {
    *x = mouse.motionX;
    *y = mouse.motionY;
    // Reading empties the counters, so a second reader would miss this motion.
    mouse.motionX = 0;
    mouse.motionY = 0;
}

std::int32_t MouseDeadX() { return mouse.deadX; }
std::int32_t MouseDeadY() { return mouse.deadY; }

void MouseMotion(std::int32_t dx, std::int32_t dy) {
    mouse.x = Clamp(mouse.x + dx, 0, mouse.maxX);
    mouse.y = Clamp(mouse.y + dy, 0, mouse.maxY);
    // The counters go on when the cursor is stopped: at x = 319 of 319, a motion of 5 leaves the
    // cursor there and adds 5 here. 32767 + 1 becomes -32768.
    mouse.motionX = Wrap16(mouse.motionX + dx);
    mouse.motionY = Wrap16(mouse.motionY + dy);
}

void MouseButtons(std::int32_t buttons) { mouse.buttons = buttons & 3; }

// The screen bounds and the dead zone are not part of the snapshot.
InputDevices SaveInputDevices() {
    InputDevices d{};
    std::memcpy(d.keys, keyState, sizeof d.keys);
    d.pendingPrefix = pendingPrefix;
    d.x = mouse.x;
    d.y = mouse.y;
    d.buttons = mouse.buttons;
    d.motionX = mouse.motionX;
    d.motionY = mouse.motionY;
    return d;
}

void RestoreInputDevices(const InputDevices& d) {
    std::memcpy(keyState, d.keys, sizeof keyState);
    pendingPrefix = d.pendingPrefix;
    // Held within the present bounds, which may differ from those at the time of saving.
    mouse.x = Clamp(d.x, 0, mouse.maxX);
    mouse.y = Clamp(d.y, 0, mouse.maxY);
    mouse.buttons = d.buttons & 3;
    mouse.motionX = d.motionX;
    mouse.motionY = d.motionY;
}

void WantMouse(bool want) { mouseWanted = want; }
bool MouseWanted() { return mouseWanted; }
