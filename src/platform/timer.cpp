// The tick counter, derived from the clock (or from virtual frames) at the rate the
// timer was programmed for.
#include "platform/timer.h"

#include <deque>

#include "platform/host.h"

std::uint32_t tickCount;

namespace {

bool installed = false;
std::int32_t divisor = TIMER_STANDARD_DIVISOR;
// Ticks per second as a fraction rateNum / rateDen.
std::int64_t rateNum = TIMER_CLOCK;
std::int64_t rateDen = TIMER_STANDARD_DIVISOR;
// The count and the time at which the current rate took effect.
std::uint32_t baseTicks = 0;
std::int64_t baseNanos = 0;
// Rebase sets the time and frame bases together, so Elapsed can count from either clock.
std::int64_t baseFrame = 0;

bool replay = false;
std::deque<std::uint32_t> replayTicks;
std::vector<std::uint32_t>* tickLog = nullptr;

// Ticks since the base, at the current rate.
std::uint32_t Elapsed() {
    using Wide = __int128;
    if (VirtualTimeInUse()) {
        std::int64_t frames = VirtualFrame() - baseFrame;
        if (frames <= 0) return 0;
        Wide t = static_cast<Wide>(frames) * rateNum / (static_cast<Wide>(rateDen) * VirtualFramesPerSecond());
        return static_cast<std::uint32_t>(t);
    }
    std::int64_t nanos = PlatformMonotonicNanos() - baseNanos;
    if (nanos <= 0) return 0;
    // The product needs 128 bits: at the standard rate, nanos * 1193182 would overflow 64 bits
    // after about 2.1 hours. Two seconds give 36.4, cut to 36 ticks.
    Wide t = static_cast<Wide>(nanos) * rateNum / (static_cast<Wide>(rateDen) * 1000000000);
    return static_cast<std::uint32_t>(t);
}

// Callers bring tickCount up to date first, because it becomes the new base; the unfinished part
// of a tick is dropped.
void Rebase(std::int64_t num, std::int64_t den) {
    baseTicks = tickCount;
    baseNanos = PlatformMonotonicNanos();
    baseFrame = VirtualFrame() < 0 ? 0 : VirtualFrame();
    rateNum = num;
    rateDen = den;
}

}  // namespace

void InstallTimer(std::int32_t rate) {
    if (installed) return;
    // 1193182 / 18 is 66287, beyond 65536, while 19 gives 62799.
    if (rate < 19) rate = 0;  // the 16-bit counter cannot hold slower divisors
    installed = true;
    tickCount = 0;
    // This quotient is rounded down, 8522 for a rate of 140, but counting uses the exact 140 / 1
    // passed to Rebase.
    divisor = rate != 0 ? TIMER_CLOCK / rate : TIMER_STANDARD_DIVISOR;
    if (rate != 0)
        Rebase(rate, 1);
    else
        Rebase(TIMER_CLOCK, TIMER_STANDARD_DIVISOR);
}

// tickCount stays as it is, so GetTicks repeats the last count until the next InstallTimer zeroes
// it.
void RemoveTimer() {
    if (!installed) return;
    divisor = TIMER_STANDARD_DIVISOR;
    installed = false;
}

std::uint32_t GetTicks() {
    if (installed) {
        if (replay) {
            if (!replayTicks.empty()) {
                tickCount = replayTicks.front();
                replayTicks.pop_front();
            }
        } else {
            // Recomputed from the base instead of incremented, so irregular calls neither lose
            // ticks nor add up rounding errors.
            tickCount = baseTicks + Elapsed();
        }
    }
    if (tickLog) tickLog->push_back(tickCount);
    return tickCount;
}

void SetTimerDivisor(std::int32_t d) {
    if (d == 0) d = TIMER_STANDARD_DIVISOR;  // a loaded 0 counts as 65536
    if (!installed || d < 0 || d > TIMER_STANDARD_DIVISOR) return;
    // Settles the ticks run at the old rate before the base moves; without this, those since the
    // last GetTicks would be lost.
    if (!replay) tickCount = baseTicks + Elapsed();
    divisor = d;
    Rebase(TIMER_CLOCK, d);
}

std::int32_t TimerDivisor() { return divisor; }
bool TimerInstalled() { return installed; }

// Switching either way empties the queue, so FeedTicks has to come after this call.
void SetTickReplay(bool on) {
    replay = on;
    replayTicks.clear();
}

void FeedTicks(const std::vector<std::uint32_t>& values) { replayTicks.assign(values.begin(), values.end()); }

// The caller keeps ownership and must keep the vector alive until another log or null is set.
void SetTickLog(std::vector<std::uint32_t>* log) { tickLog = log; }

TimerState SaveTimer() {
    return {tickCount, divisor, rateNum, rateDen, baseTicks, baseNanos, baseFrame, VirtualFrame()};
}

void RestoreTimer(const TimerState& state) {
    tickCount = state.tickCount;
    divisor = state.divisor;
    rateNum = state.rateNum;
    rateDen = state.rateDen;
    baseTicks = state.baseTicks;
    baseNanos = state.baseNanos;
    baseFrame = state.baseFrame;
    // baseFrame is measured against this frame number, so the two go back together.
    if (VirtualTimeInUse()) SetVirtualFrame(state.virtualFrame);
}
