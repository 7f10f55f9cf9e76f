// The world's tick clock and the choice of regime.
#include "shell/ticks.h"

#include "platform/host.h"
#include "world/frametime.h"

TickClock tickClock;

namespace {

constexpr std::int64_t NANOS = 1000000000;
// Hysteresis of a window's choice, as frame intervals: fixed above 36 frames a second,
// per frame below 34.
constexpr std::int64_t ENTER_FIXED_INTERVAL = NANOS / 36;
constexpr std::int64_t LEAVE_FIXED_INTERVAL = NANOS / 34;
constexpr std::int64_t MEAN_WEIGHT = 16;  // frames in the running mean of the interval

std::int64_t ClockNow() { return VirtualTimeInUse() ? VirtualFrame() : PlatformMonotonicNanos(); }

void EnterRegime(TickRegime regime) {
    tickClock.regime = regime;
    if (regime == TickRegime::ByClock) SetFrameRate(FIXED_TICK_RATE * FIX_ONE);
    RestartTickClock();
}

// A window's frame rate, measured on the monotonic clock, moves it between the regimes.
void FollowFrameRate() {
    const std::int64_t now = PlatformMonotonicNanos();
    if (tickClock.lastFrameNanos >= 0) {
        const std::int64_t interval = now - tickClock.lastFrameNanos;
        tickClock.meanIntervalNanos =
            tickClock.meanIntervalNanos == 0
                ? interval
                : tickClock.meanIntervalNanos + (interval - tickClock.meanIntervalNanos) / MEAN_WEIGHT;
    }
    tickClock.lastFrameNanos = now;
    if (tickClock.meanIntervalNanos <= 0) return;
    if (tickClock.regime == TickRegime::OncePerFrame && tickClock.meanIntervalNanos < ENTER_FIXED_INTERVAL)
        EnterRegime(TickRegime::ByClock);
    else if (tickClock.regime == TickRegime::ByClock && tickClock.meanIntervalNanos > LEAVE_FIXED_INTERVAL)
        EnterRegime(TickRegime::OncePerFrame);
}

}  // namespace

void StartTickClock(const TickStart& start) {
    tickClock = TickClock{};
    if (start.replay) {
        tickClock.unitsPerSecond = NANOS;
        if (start.replayStartsByClock) EnterRegime(TickRegime::ByClock);
    } else if (start.headless) {
        tickClock.unitsPerSecond = start.virtualFps > 0 ? start.virtualFps : FIXED_TICK_RATE;
        if (start.virtualFps > FIXED_TICK_RATE) EnterRegime(TickRegime::ByClock);
    } else {
        tickClock.unitsPerSecond = NANOS;
        tickClock.chosenByRate = true;
        if (start.maxFps < 1 || start.maxFps > FIXED_TICK_RATE) EnterRegime(TickRegime::ByClock);
    }
}

void RestartTickClock() {
    tickClock.restartPending = true;
    ++tickClock.restarts;
}

bool FixedTicks() { return tickClock.regime == TickRegime::ByClock; }

std::int32_t BeginFrameTicks(const PlayedSteps& played) {
    if (played.ticks >= 0) {
        const TickRegime regime = played.fixedTicks ? TickRegime::ByClock : TickRegime::OncePerFrame;
        if (regime != tickClock.regime) EnterRegime(regime);
        tickClock.fraction = played.fraction;
        tickClock.restartPending = false;
        return played.ticks;
    }
    if (tickClock.chosenByRate) FollowFrameRate();
    tickClock.fraction = 0;
    if (tickClock.regime == TickRegime::OncePerFrame) return 1;
    const std::int64_t now = ClockNow();
    if (tickClock.restartPending) {
        tickClock.restartPending = false;
        tickClock.baseTicks = tickClock.ticksRun;
        tickClock.baseTime = now;
    }
    // Clock position in ticks: baseTicks + elapsed x 35, as a whole part and a remainder.
    const std::int64_t scaled = (now - tickClock.baseTime) * FIXED_TICK_RATE;
    const std::int64_t whole = scaled / tickClock.unitsPerSecond;
    const std::int64_t rest = scaled % tickClock.unitsPerSecond;
    const std::int64_t needed = tickClock.baseTicks + whole + (rest > 0 ? 1 : 0);
    std::int64_t due = needed - tickClock.ticksRun;
    if (due > MAX_TICKS_PER_FRAME) {
        // Too late to catch up: the clock starts again from the ticks this frame runs.
        due = MAX_TICKS_PER_FRAME;
        tickClock.baseTicks = tickClock.ticksRun + due;
        tickClock.baseTime = now;
        return static_cast<std::int32_t>(due);
    }
    if (due < 0) due = 0;
    if (rest > 0) tickClock.fraction = static_cast<Fixed>((rest << 16) / tickClock.unitsPerSecond);
    return static_cast<std::int32_t>(due);
}

void TickDone() { ++tickClock.ticksRun; }
