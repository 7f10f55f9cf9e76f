// The player's controls: every tick, the keys and the mouse become program commands
// (quit, zone switch, debug screen, help, mouse mode), changes to the player's view and
// command bits in the player object's controls. Where the world ticks once per frame, a
// tick's input is the frame's; where it ticks by the clock, a frame drawn without a tick
// passes its input on to the next tick (GatherFrameInput).
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "shell/bindings.h"
#include "shell/settings.h"
#include "sim/view_behaviours.h"  // showHelp, which F1 toggles

// Keys that act once per press: true on the first tick the key is held.
struct PressLatch {
    bool held = false;
    bool Pressed(bool down);
};

// The player's controls and the program keys' latches: what the shell remembers of the
// keys and the mouse from frame to frame (the platform keeps only what the host reports).
struct ControlsState {
    std::int32_t quitRequested = 0;  // set by Esc; the frame loop ends
    std::int32_t mouseMode = 0;      // the mouse steers; M toggles (1 at start-up with a mouse)
    std::uint8_t mouseLook = 0;      // the right button is held: the mouse looks
    std::uint8_t helpLatch = 0;      // set while F1 is up: the next press toggles
    PressLatch zoneOneLatch, zoneTwoLatch, mouseModeLatch, lightLatch, flyLatch;
    // The input of frames drawn without a tick, which the next tick reads with its own:
    // the keys held in any of them, the mouse's motion and its buttons.
    std::uint8_t pendingKeys[256] = {};
    std::int32_t pendingDx = 0, pendingDy = 0, pendingButtons = 0;
    Bindings bindings = PresetBindings(Preset::Classic);
    // How the mouse and the pad steer: in the classic preset as the engine always has (the
    // mouse by speed, a pad's sticks as the keys they stand for); in the modern preset the
    // mouse turns and looks by distance and the sticks are analog.
    Preset preset = Preset::Classic;
    Fixed mouseSensitivity = FIX_ONE;
    bool mouseInvert = false;
    Fixed padDeadZone = 1 << 14;
    Fixed padSensitivity = FIX_ONE;
    // The parts of an Angle unit and of a pitch step the mouse has moved and not yet turned.
    std::int64_t turnCarry = 0, pitchCarry = 0;
};


// The preset, bindings, mouse and pad of the settings become the controls'.
void UseControlSettings(const Settings& settings);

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
// A frame drawn without a tick: its keys and mouse are kept for the next tick, and only
// the keys taken on every drawn frame act (quit).
void GatherFrameInput();
// After a tick: what it read is spent.
void TickInputSpent();
// Whether an action's key, mouse button or pad button is held now (the keys and buttons
// of the frames since the last tick included).
bool ActionHeld(Action action);
// Loads a zone by its entry name as keys 1 and 2 do (the frame timing stops meanwhile).
void SwitchZone(const char* name);
// After a tick: loads the zone an exit asked for (world.zoneRequest), if any.
void ActOnZoneRequest();
