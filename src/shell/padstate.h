// The gamepad as the input has it (a script, a recording or the device): its buttons and
// its axes. The controls read it per tick through the bindings and the sticks.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "shell/bindings.h"

struct PadState {
    std::uint32_t buttons = 0;              // bit PadButton
    Fixed axes[PAD_AXIS_COUNT] = {};        // -1 to 1 (the triggers 0 to 1)
};

// The one pad state of the process.
extern PadState pad;

// A pad's button or axis changed.
void SetPadButton(std::uint8_t button, bool down);
void SetPadAxis(PadAxis axis, Fixed value);
// Whether a button is held (a trigger also when its axis is past half its travel).
bool PadButtonHeld(std::uint8_t button);
// Nothing held, every axis at rest (a run's start).
void ResetPad();
