// Views and the frame driver: per-view buffers and projection constants, the clip
// levels that say which rows of each column are still open, and the per-frame
// rendering of every view.
#pragma once
#include <cstdint>

#include "render/context.h"
#include "render/spans.h"
#include "world/records.h"

// ---- the view system (one per process) ----
extern std::uint16_t maxViewWidth;  // the screen size given to InitViewSystem
extern std::uint16_t maxViewHeight;
extern Fixed aspectCorrection;

// Sets the view system up for the screen size: the projection's aspect and the frame
// driver's render context, with its draw-list pool, masked-line queue, row spans and
// clip-column store.
void InitViewSystem(std::int32_t maxWidth, std::int32_t maxHeight);
// Allocates or keeps the view's buffer and derives its constants (clamps pitch).
void ConfigureView(View* view);
// Prepares the screen behind the views: the zone's backdrop picture, or colour 0 where
// the zone has none; nothing in text mode.
void PaintBackdrop();
// The directions of the view's two edge rays (the 4:3 field's edges) from the carrying
// object's angle and the view's angle offset: the one computation the world tick (the
// view's rays) and the renderer (a magnified view's fine rays) both derive theirs from.
struct EdgeRays {
    Fixed leftX, leftY, rightX, rightY;
};
EdgeRays ViewEdgeRays(const View& view);
// Draws every view with pixels (the frame function counts the frame).
void RenderAllViews();
void RenderView(RenderContext& rc, View* view);
void BeginViewFrame(RenderContext& rc);
void SetProbePoint(std::int16_t x, std::int16_t y);
std::uint16_t GetProbeResult(void** entityOut, Fixed* depthOut);
// Draws a view that is none of the zone's (a free camera: the editor's) with the frame's
// render context, into its own pixels and never onto the screen; its object need not be in
// the zone's tables, but its region must be. With the probe at the view's pixel (column,
// row) when both are above 0, and the probe's answer returned; the probe of the zone's
// views stays as it was.
Probe RenderDetachedView(View* view, std::int32_t column, std::int32_t row);
// Whether the last drawing of the player's view visited the region (what the player saw).
bool PlayerViewVisited(const Region* region);
// The figures of the last frame drawn (the debug screen's).
RenderFigures LastRenderFigures();

// Releases the row spans and the clip-column store; InitViewSystem sets them up again.
void ReleaseViewSystem();
