// Frame timing: the measurement of the frame rate (which sets world/frametime.h), the
// world tick and the frame-rate bar.
#pragma once
#include <cstdint>

#include "world/frametime.h"

void SetRateMeasurement(Fixed rate, Fixed window);
void StartFrameTiming();
void StopFrameTiming();
void AdvanceFrame();
void TickWorld();
void DrawFpsBar();

// The measurement's state (read by tests and the debug screen).
extern Fixed tickRate;         // timer ticks per second
extern Fixed minMeasureTicks;  // shortest span, in ticks (Fixed), a rate is measured over
extern std::int32_t timingActive;
extern std::int32_t measureStartTick;
extern std::int32_t fpsBarLength;  // bar cells lit on the previous frame
// A measurement restarts before its tick span or its frame count reaches this many.
constexpr std::int32_t MEASURE_COUNT_LIMIT = 32767;
