// When the world steps. Two regimes:
//
//  - per frame: the world ticks once per drawn frame with the measured frame time, as the
//    engine always did; right where frames come at 35 a second or slower.
//  - fixed: where frames come faster, the world ticks 35 times a second by the clock, with
//    the frame time of exactly 35 frames a second, and a frame drawn between two ticks
//    shows the world interpolated between them by the time elapsed.
//
// In the fixed regime the world runs up to one tick ahead of the screen: a frame at clock
// position p (in ticks since the clock started, plus the ticks run by then) needs the
// ticks up to ceil(p) and is drawn between ticks floor(p) and ceil(p). A frame drawn
// exactly at a tick shows that tick's world.
//
// Headless the clock is the virtual frame count at -fps; in a window, the monotonic clock.
// Stopping the frame timing (the debug screen, a zone load, the menu, pause) stops the
// clock too, and starting it restarts the clock at the ticks run: no tick is ever owed for
// time the world stood still.
#pragma once
#include <cstdint>

#include "base/fixed.h"

constexpr std::int32_t FIXED_TICK_RATE = 35;
// A frame that comes late runs at most this many ticks; the rest of the time is dropped.
constexpr std::int32_t MAX_TICKS_PER_FRAME = 8;

enum class TickRegime : std::uint8_t { OncePerFrame, ByClock };

struct TickClock {
    TickRegime regime = TickRegime::OncePerFrame;
    bool chosenByRate = false;        // a window: the regime follows the frame rate
    bool restartPending = true;       // the clock restarts at the next frame
    std::int64_t restarts = 0;        // times the clock was restarted: poses kept before are stale
    std::int64_t ticksRun = 0;        // ticks since the run started
    std::int64_t baseTicks = 0;       // ticks run when the clock last started
    std::int64_t baseTime = 0;        // the clock's time then
    std::int64_t unitsPerSecond = 1;  // of the clock's time: frames (headless) or nanoseconds
    Fixed fraction = 0;               // of a tick: how far past the last tick the frame is drawn
    // A window's frame rate, for the choice of regime: the mean interval of recent frames.
    std::int64_t lastFrameNanos = -1;
    std::int64_t meanIntervalNanos = 0;
};

extern TickClock tickClock;

// The regime at the start of a run: headless by -fps (above 35: fixed, from frame 0); a
// window starts fixed and follows its frame rate, unless -maxfps is 1 to 35, where it
// starts per frame.
// A replayed recording starts in the regime of its first frame and then does as its frames
// say.
struct TickStart {
    bool headless = true;
    std::int32_t virtualFps = FIXED_TICK_RATE;
    std::int32_t maxFps = 0;
    bool replay = false;
    bool replayStartsByClock = false;
};
void StartTickClock(const TickStart& start);
// The clock restarts at the next frame (frame timing started again).
void RestartTickClock();

// The ticks the frame about to be drawn needs (0 to MAX_TICKS_PER_FRAME; always 1 per
// frame in the per-frame regime), and the frame's fraction. A window's frame rate is
// measured here too, and the regime changes with hysteresis (to fixed above 36 frames a
// second, back below 34). `playedTicks` and `playedFraction` (>= 0) replace what the
// clock says: a recording's replay steps exactly as the recorded run.
struct PlayedSteps {
    std::int32_t ticks = -1;  // -1: none, the clock decides
    Fixed fraction = 0;
    bool fixedTicks = false;
};
std::int32_t BeginFrameTicks(const PlayedSteps& played = {});
void TickDone();

bool FixedTicks();
