// The first-person view's overlays and bobbing, shared by every "VDEF" view and by the
// player behaviour, which starts the gun's firing animation.
#pragma once
#include <cstdint>

#include "world/records.h"

extern TextureRef gunOverlay;   // "GUN": bound at MSG_INIT, drawn every frame
extern TextureRef helpOverlay;  // "HELP": bound the first time help is drawn
extern TextureRef logoOverlay;  // "ZAV": bound with helpOverlay
extern Fixed bobPhase;          // bobbing phase; its whole part is the Angle used

// What the view behaviours take from the player's controls, set by the shell every frame.
extern std::int32_t showHelp;  // F1 toggles; the default view draws the help overlay

// Where the gun picture's origin goes, in full-screen overlay coordinates.
struct GunPlacement {
    std::int16_t x;
    std::int16_t y;
};

// One drawn frame of bobbing for the view: advances bobPhase while the carrying object
// walks on the ground (resets it otherwise), sets the view's eye height and returns
// where the gun is drawn.
GunPlacement BobView(View* view);
