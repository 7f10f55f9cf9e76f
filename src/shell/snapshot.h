// The whole run as a value, in-process: the world (world/snapshot.h), the frame time and
// its measurement, the controls' latches, the view behaviours' state, what the keyboard,
// the mouse and the timer report, and where the run is (its pass and its input feed's
// position). A run restored from a snapshot taken between two passes goes on exactly as
// the run that was never interrupted, in the zone the snapshot was taken in even when the
// player went to another zone since (that zone is loaded again first). Picture pixels are
// caches, not state: they are loaded again as they are drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/keyboard.h"
#include "platform/timer.h"
#include "shell/controls.h"
#include "shell/gameline.h"
#include "shell/inputfeed.h"
#include "shell/ticks.h"
#include "shell/timing.h"
#include "sim/view_behaviours.h"
#include "world/frametime.h"
#include "world/snapshot.h"

struct Snapshot {
    WorldSnapshot world;
    FrameTime frameTime;
    std::vector<Fixed> frameScale;  // the frame time's scale table
    RateMeasure rateMeasure;
    TickClock tickClock;
    ControlsState controls;
    ViewBehaviourState viewBehaviours;  // its texture references encoded in `world`
    // What the screen shows: the frame-rate bar draws only the cells that change.
    std::vector<std::uint8_t> screen;
    InputDevices devices;
    TimerState timer{};
    std::int64_t pass = 0;  // the pass the run goes on with
    FeedPosition feed;
    GameState game;  // the game's count and time across the zones
};

// Between two passes of the frame loop (or before the first).
Snapshot TakeSnapshot();
void RestoreSnapshot(const Snapshot& snapshot);
