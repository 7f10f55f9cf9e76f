// The time one frame stands for: the frame rate the engine currently assumes, the time
// unit of a frame and the count of frames drawn. The simulation scales every per-second
// quantity with it; the shell measures the rate and sets it (shell/timing.h).
#pragma once
#include <cstdint>

#include "world/records.h"

constexpr std::int32_t FRAME_SCALE_ENTRIES = 1024;

struct FrameTime {
    Fixed fps = 12 * FIX_ONE;          // frames per second currently assumed
    Fixed secondsPerFrame = 5461;      // 1 / fps
    Fixed tu = 546133;                 // hundredths of a second per frame: 100 / fps
    Fixed* frameScaleTable = nullptr;  // FRAME_SCALE_ENTRIES entries, i * secondsPerFrame (a fixed buffer)
    Stamp framesDrawn = 0;             // frames drawn; the frame function adds 1
};

// The one frame time of the process.
extern FrameTime frameTime;

// The scale table, zeroed until the first SetFrameRate (failing with ERR_NO_MEMORY), and
// its release; without it ScaleToFrame multiplies.
void InitFrameTime();
void FreeFrameTime();
void SetFrameRate(Fixed f);
// The share of a per-second quantity that falls into one frame.
Fixed ScaleToFrame(Fixed v);
