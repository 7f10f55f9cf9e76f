// The position readout (F5): the player's position, height above the floor, heading and
// region, drawn over the top-left corner of the screen as one of the shell's overlays
// (shell/overlay.h): after the frame's hash is taken, and taken off with the others once
// the screen has been shown. The world's picture, every frame hash, recording and later
// frame stay as they are without it.
#pragma once
#include <string>

// The readout action pressed (F5; not held) turns it on or off.
void PollReadoutKey();
bool ReadoutShown();
// "X=256 Y=48 H=0 A=90 R=0": whole units, the height above the region's floor, the
// heading in degrees (0 along +x, counter-clockwise), the region's index.
std::string ReadoutText();
// Draws the readout when it is on. Nothing happens outside graphics mode.
void DrawReadout();
