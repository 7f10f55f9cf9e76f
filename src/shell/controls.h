// The player's controls: every frame, the keys and the mouse become program commands
// (quit, zone switch, debug screen, help, mouse mode), changes to the player's view and
// command bits in the player object's controls.
#pragma once
#include <cstdint>

#include "sim/view_behaviours.h"  // showHelp, which F1 toggles

extern std::int32_t quitRequested;  // set by Esc; the frame loop ends

void ReadControls();
// Forgets which keys were held and the mouse motion gathered (as at start-up): a key held
// now acts again as if just pressed.
void ResetControlState();
// ReadControls in two halves, for a frame loop that cannot wait on the debug screen: the
// keys up to F2 (which may open the screen), then, once it has closed, the rest.
void ReadControlsToDebugScreen();
void ReadControlsAfterDebugScreen();
