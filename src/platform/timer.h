// The tick counter: a steady count of timer ticks since InstallTimer, at the standard
// rate (1193182 / 65536, about 18.2 a second) or at a chosen rate. Ticks are derived
// from the monotonic clock, or, with virtual time (host.h), from the frame number.
#pragma once
#include <cstdint>
#include <vector>

constexpr std::int32_t TIMER_CLOCK = 1193182;
constexpr std::int32_t TIMER_STANDARD_DIVISOR = 65536;

extern std::uint32_t tickCount;

// rate: interrupts per second; 0, 1 to 18 and negative rates mean the standard rate.
// Does nothing when already installed.
void InstallTimer(std::int32_t rate);
void RemoveTimer();
std::uint32_t GetTicks();
// While installed: the counter now advances 1193182 / divisor times a second.
void SetTimerDivisor(std::int32_t divisor);

// The divisor loaded into the timer (65536 when not installed).
std::int32_t TimerDivisor();
bool TimerInstalled();

// Replay: while on, GetTicks returns the fed values in order (repeating the last one
// when they run out). Recording: every value GetTicks returns is appended to the log.
void SetTickReplay(bool on);
void FeedTicks(const std::vector<std::uint32_t>& values);
void SetTickLog(std::vector<std::uint32_t>* log);

// The counter and the rate it runs at, as a value (a snapshot of the run puts it back; the
// replay and the log are the input feed's).
struct TimerState {
    std::uint32_t tickCount;
    std::int32_t divisor;
    std::int64_t rateNum, rateDen;
    std::uint32_t baseTicks;
    std::int64_t baseNanos, baseFrame;
    std::int64_t virtualFrame;  // with virtual time (host.h)
};
TimerState SaveTimer();
void RestoreTimer(const TimerState& state);
