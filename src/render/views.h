// Views and the frame driver: per-view buffers and projection constants, and the
// per-frame rendering of every view.
#pragma once
#include <cstdint>

#include "world/records.h"

void InitViewSystem(std::int32_t maxWidth, std::int32_t maxHeight);
// Allocates or keeps the view's buffer and derives its constants (clamps pitch).
void ConfigureView(View* view);
void RenderAllViews();
void RenderView(View* view);
void BeginViewFrame();
void SetProbePoint(std::int16_t x, std::int16_t y);
std::uint16_t GetProbeResult(void** entityOut, Fixed* depthOut);
