// The player's controls: every frame, the keys and the mouse become program commands
// (quit, zone switch, debug screen, help, mouse mode), changes to the player's view and
// command bits in the player object's controls.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "sim/view_behaviours.h"  // showHelp, which F1 toggles

// Keys that act once per press: true on the first frame the key is held.
struct PressLatch {
    bool held = false;
    bool Pressed(bool down);
};

// Keys that act on the press and, held past a short delay, repeat at 10 a second,
// counted in timer ticks from the press: the number of steps due in this frame.
struct RepeatKey {
    bool held = false;
    std::uint32_t pressTick = 0;
    std::int64_t done = 0;
    std::int32_t Steps(bool down);
};

// Keys that move at a rate per second: each frame's share, with the fractions carried.
struct RateKey {
    Fixed carry = 0;
    std::int32_t Units(bool down, Fixed perSecond);
};

// Mouse motion gathered over a span of timer ticks; the dead zone applies to the span's
// whole motion, and its result steers every frame until the next span is complete.
struct MouseGather {
    std::uint32_t spanStart = 0;
    std::int32_t x = 0, y = 0;            // gathered in the current span
    std::int32_t steerX = 0, steerY = 0;  // the last complete span's motion, past the dead zone
    void Reset();
};

// The player's controls and the program keys' latches: what the shell remembers of the
// keys and the mouse from frame to frame (the platform keeps only what the host reports).
struct ControlsState {
    std::int32_t quitRequested = 0;  // set by Esc; the frame loop ends
    std::int32_t mouseMode = 0;      // the mouse steers; M toggles (1 at start-up with a mouse)
    std::uint8_t mouseLook = 0;      // the right button is held: the mouse looks
    std::uint8_t helpLatch = 0;      // set while F1 is up: the next press toggles
    PressLatch zoneOneLatch, zoneTwoLatch, mouseModeLatch, lightLatch, flyLatch;
    RepeatKey kp5Repeat, kp4Repeat, kp6Repeat, kp8Repeat, kp2Repeat, shadeDownRepeat, shadeUpRepeat;
    RateKey lookUpRate, lookDownRate, lookLeftRate, lookRightRate;
    MouseGather mouseGather;
};

// The one controls' state of the process.
extern ControlsState controls;

// The controls as the input devices start (after InstallKeyboard): the mouse steers when
// there is one.
void StartControls();
void ReadControls();
// Forgets which keys were held and the mouse motion gathered (as at start-up): a key held
// now acts again as if just pressed.
void ResetControlState();
// ReadControls in two halves, for a frame loop that cannot wait on the debug screen: the
// keys up to F2 (which may open the screen), then, once it has closed, the rest.
void ReadControlsToDebugScreen();
void ReadControlsAfterDebugScreen();
