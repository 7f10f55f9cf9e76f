// The gamepad's buttons and axes.
#include "shell/padstate.h"

#include <algorithm>
#include <iterator>

PadState pad;

void SetPadButton(std::uint8_t button, bool down) {
    if (button >= 32) return;
    if (down) pad.buttons |= 1u << button;
    else pad.buttons &= ~(1u << button);
}

void SetPadAxis(PadAxis axis, Fixed value) {
    if (axis < PAD_AXIS_COUNT) pad.axes[axis] = std::clamp<Fixed>(value, -FIX_ONE, FIX_ONE);
}

bool PadButtonHeld(std::uint8_t button) {
    // The triggers are axes too: past half their travel they are held.
    if (button == PAD_LEFT_TRIGGER && pad.axes[PAD_TRIGGER_LEFT] > FIX_ONE / 2) return true;
    if (button == PAD_RIGHT_TRIGGER && pad.axes[PAD_TRIGGER_RIGHT] > FIX_ONE / 2) return true;
    return button < 32 && (pad.buttons & (1u << button)) != 0;
}

void ResetPad() { pad = PadState{}; }
