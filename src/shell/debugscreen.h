// The debug screen: F2 stops the game, shows figures about the heap, the frame rate,
// the last frame's rendering and the player on the text console, and returns to the
// game once F2 has been released, pressed and released again.
#pragma once
#include <string>

// Opens the screen and waits until it has closed.
void ShowDebugScreen();
// The same in steps, for a frame loop that must not block: the screen opened (frame
// timing stopped, text mode, the figures printed), then advanced by one poll of the
// input at a time until it has closed (graphics mode and frame timing back). True once
// closed, at once when it is not open.
void OpenDebugScreen();
bool AdvanceDebugScreen();
bool DebugScreenOpen();
// The page of figures as it is printed.
std::string DebugScreenText();
