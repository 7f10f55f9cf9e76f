// Frame timing: the measured frame rate, the time unit of one frame, the world tick.
#pragma once
#include <cstdint>

#include "world/records.h"

extern Fixed fps;              // frames per second currently assumed
extern Fixed secondsPerFrame;  // 1 / fps
extern Fixed tu;               // hundredths of a second per frame: 100 / fps
extern Fixed* frameScaleTable;  // 1024 entries, i * secondsPerFrame (a fixed buffer)
extern Fixed measuredFrames;   // RenderAllViews adds 1.0 per frame
extern Stamp framesDrawn;      // frames rendered; RenderAllViews adds 1

void SetFrameRate(Fixed f);
// The share of a per-second quantity that falls into one frame.
Fixed ScaleToFrame(Fixed v);
void SetRateMeasurement(Fixed rate, Fixed window);
void StartFrameTiming();
void StopFrameTiming();
void AdvanceFrame();
void TickWorld();
void DrawFpsBar();

// The measurement's state (read by tests and the debug screen).
extern Fixed tickRate;           // timer ticks per second
extern Fixed minMeasureTicks;    // shortest span, in ticks (Fixed), a rate is measured over
extern std::int32_t timingActive;
extern std::int32_t measureStartTick;
extern std::int32_t fpsBarLength;  // bar cells lit on the previous frame
// A measurement restarts before its tick span or its frame count reaches this many.
constexpr std::int32_t MEASURE_COUNT_LIMIT = 32767;
