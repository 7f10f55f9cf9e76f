// The first-person view's overlays and bobbing, shared by every "VDEF" view and by the
// player behaviour, which starts the gun's firing animation.
#pragma once
#include <cstdint>

#include "world/records.h"

// The view behaviours' state: the overlays they draw, the bob and the help latch.
struct ViewBehaviourState {
    TextureRef gunOverlay;   // "GUN": bound at MSG_INIT, drawn every frame
    TextureRef helpOverlay;  // "HELP": bound the first time help is drawn
    TextureRef logoOverlay;  // "ZAV": bound with helpOverlay
    Fixed bobPhase;          // bobbing phase; its whole part is the Angle used
    // What the view behaviours take from the player's controls, set by the shell every frame.
    std::int32_t showHelp;  // F1 toggles; the default view draws the help overlay
};

// The one view behaviours' state of the process.
extern ViewBehaviourState viewBehaviours;

// Where the gun picture's origin goes, in full-screen overlay coordinates.
struct GunPlacement {
    std::int16_t x;
    std::int16_t y;
};

// One drawn frame of bobbing for the view: advances bobPhase while the carrying object
// walks on the ground (resets it otherwise), sets the view's eye height and returns
// where the gun is drawn.
GunPlacement BobView(View* view);
