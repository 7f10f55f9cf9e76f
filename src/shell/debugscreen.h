// The debug screen: F2 stops the game, shows figures about the heap, the frame rate,
// the last frame's rendering and the player on the text console, and returns to the
// game once F2 has been released, pressed and released again.
#pragma once
#include <string>

void ShowDebugScreen();
// The page of figures as it is printed.
std::string DebugScreenText();
