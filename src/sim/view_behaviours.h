// The first-person view's overlays and bobbing, shared by every "VDEF" view and by the
// player behaviour, which starts the gun's firing animation.
#pragma once
#include <cstdint>

#include "world/records.h"

// Where the gun picture's origin goes, in full-screen overlay coordinates.
struct GunPlacement {
    std::int16_t x;
    std::int16_t y;
};

// The view behaviours' state: the overlays they draw, the bob and the help latch.
struct ViewBehaviourState {
    TextureRef gunOverlay;   // "GUN": bound at MSG_INIT, drawn every frame
    TextureRef helpOverlay;  // "HELP": bound the first time help is drawn
    TextureRef logoOverlay;  // "ZAV": bound with helpOverlay
    Fixed bobPhase;          // bobbing phase; its whole part is the Angle used
    // What the view behaviours take from the player's controls, set by the shell every frame.
    std::int32_t showHelp;  // F1 toggles; the default view draws the help overlay
    // Set where the world ticks by the clock: the bob, the eye height and the gun then step
    // once per tick (StepViewsAtTick), not on each view's draw message.
    bool stepsAtTick;
    GunPlacement gun;  // where the gun is drawn, from the last step
};

// The one view behaviours' state of the process.
extern ViewBehaviourState viewBehaviours;


// One drawn frame of bobbing for the view: advances bobPhase while the carrying object
// walks on the ground (resets it otherwise), sets the view's eye height and returns
// where the gun is drawn.
GunPlacement BobView(View* view);

// One step of the default view: the bob, the eye height, the gun's place and animation,
// the help overlay's animation. On each draw message where the world ticks once a frame;
// once per tick, for every default view, where it ticks by the clock.
void StepDefaultView(View* view);
void StepViewsAtTick();
