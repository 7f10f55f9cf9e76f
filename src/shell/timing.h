// Frame timing: the measurement of the frame rate (which sets world/frametime.h), the
// world tick and the frame-rate bar.
#pragma once
#include <cstdint>

#include "world/frametime.h"

void SetRateMeasurement(Fixed rate, Fixed window);
void StartFrameTiming();
void StopFrameTiming();
void AdvanceFrame();
// One tick: MSG_TICK to every entry of the tick list, then the views' rays.
void TickWorld();
// Each view's edge rays and eye height from its carrying object's pose.
void UpdateViewRays();
// The same for one view, of the zone's or not (a free camera's).
struct View;
void UpdateViewRaysOf(View* view);
// The frame's drawing: every view, then the frame counted (framesDrawn and the
// measurement's frame count).
void DrawFrame();
void DrawFpsBar();

// The measurement's state (read by tests and the debug screen).
struct RateMeasure {
    Fixed tickRate = 1192755;              // timer ticks per second
    Fixed minMeasureTicks = 1192755 >> 1;  // shortest span, in ticks (Fixed), a rate is measured over
    std::int32_t timingActive = 0;
    std::int32_t measureStartTick = 0;
    Fixed measuredFrames = 0;       // frames since measureStartTick; the frame function adds 1.0
    std::int32_t fpsBarLength = 0;  // bar cells lit on the previous frame
    bool lastTickFixed = false;     // the last tick ran by the clock, at 35 a second
};

// The one measurement of the process.
extern RateMeasure rateMeasure;
// A measurement restarts before its tick span or its frame count reaches this many.
constexpr std::int32_t MEASURE_COUNT_LIMIT = 32767;
