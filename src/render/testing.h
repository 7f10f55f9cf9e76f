// Hooks for tests and benchmarks only: the frame driver's render context, and the
// count of pixels a test build finds unwritten.
#pragma once
#include <cstdint>

#include "render/context.h"
#include "world/records.h"

// The render context the frame driver draws every view with (InitViewSystem creates it);
// tests set up one view's frame in it and call the traversal and the drawers directly.
RenderContext& FrameRenderContext();
bool HasFrameRenderContext();

#if defined(ZAV_TEST_BUILD)
// Test builds fill every view buffer with this colour before rendering it, so that
// pixels the renderer leaves alone can be found.
constexpr std::uint8_t VIEW_TEST_FILL = 0xFF;
// Pixels still holding VIEW_TEST_FILL when a view's picture was complete (before its
// behaviour draws overlays), the horizon row not counted; and the first frame that had any.
extern std::int64_t unwrittenViewPixels;
extern Stamp firstUnwrittenFrame;
#endif
