// Keyboard and mouse: the key-state table indexed by set-1 key codes (+128 for keys
// sent after the E0h prefix), and the mouse: presence, cursor, buttons, motion.
#pragma once
#include <cstdint>

// A few key codes the engine and its tools name.
enum : std::uint8_t {
    KEY_ESC = 0x01,
    KEY_1 = 0x02,
    KEY_2 = 0x03,
    KEY_TAB = 0x0F,
    KEY_W = 0x11,
    KEY_CTRL = 0x1D,
    KEY_A = 0x1E,
    KEY_S = 0x1F,
    KEY_D = 0x20,
    KEY_LSHIFT = 0x2A,
    KEY_X = 0x2D,
    KEY_M = 0x32,
    KEY_RSHIFT = 0x36,
    KEY_KPSTAR = 0x37,
    KEY_ALT = 0x38,
    KEY_CAPS = 0x3A,
    KEY_F1 = 0x3B,
    KEY_F2 = 0x3C,
    KEY_KP8 = 0x48,
    KEY_KP4 = 0x4B,
    KEY_KP5 = 0x4C,
    KEY_KP6 = 0x4D,
    KEY_KP2 = 0x50,
    KEY_KPDOT = 0x53,
    KEY_F10 = 0x44,
    KEY_F12 = 0x58,
    KEY_RCTRL = 0x9D,
    KEY_KPSLASH = 0xB5,
    KEY_RALT = 0xB8,
    KEY_UP = 0xC8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_DOWN = 0xD0,
};

extern std::uint8_t keyState[256];

extern std::int32_t mousePresent;

// Hooks the keyboard (once) and resets the mouse: mousePresent becomes 1 when the backend
// has a mouse.
void InstallKeyboard();
void RemoveKeyboard();
bool KeyboardInstalled();
// One byte from the keyboard, by the rule of the keyboard interrupt: E0h sets the prefix,
// any other byte sets (press) or clears (release, bit 7) its key.
void KeyboardScanByte(std::uint8_t scan);
// Sends a key change as the keyboard would: E0h first for codes from 128 up.
void KeyboardKeyChange(std::uint8_t code, bool down);

void InitMouse(std::int32_t width, std::int32_t height, std::int32_t deadX, std::int32_t deadY);
// Cursor position and button bits (bit 0 left, bit 1 right).
std::int32_t ReadMouse(std::int32_t* x, std::int32_t* y);
void SetMousePosition(std::int32_t x, std::int32_t y);
// Motion since the previous call, as signed 16-bit counters.
void ReadMouseMotion(std::int32_t* x, std::int32_t* y);
std::int32_t MouseDeadX();
std::int32_t MouseDeadY();
// What the keyboard and the mouse report at a moment: the key states, the cursor, the
// buttons and the motion not yet read (a snapshot of the run puts it back).
struct InputDevices {
    std::uint8_t keys[256];
    std::uint8_t pendingPrefix;
    std::int32_t x, y, buttons, motionX, motionY;
};
InputDevices SaveInputDevices();
void RestoreInputDevices(const InputDevices& devices);

// Whether the engine wants the mouse for itself (it steers): the window or the page then
// captures the pointer while the graphics screen shows. Set by the controls.
void WantMouse(bool want);
bool MouseWanted();

// The backend's side of the mouse: motion moves the cursor (kept within the screen)
// and adds to the counters; buttons replace the button bits.
void MouseMotion(std::int32_t dx, std::int32_t dy);
void MouseButtons(std::int32_t buttons);
