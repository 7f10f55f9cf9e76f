// Views and the frame driver: per-view buffers and projection constants, the clip
// levels that say which rows of each column are still open, and the per-frame
// rendering of every view.
#pragma once
#include <cstdint>

#include "render/context.h"
#include "render/spans.h"
#include "world/records.h"

constexpr Fixed FIELD_OF_VIEW = 0x19A0000;  // 410 Angle units
constexpr std::int32_t HALF_FIELD_OF_VIEW = 205;
constexpr Fixed NEAR_DISTANCE = 0x80000;  // 8.0

enum : std::uint16_t {
    PROBE_NOTHING = 0,
    PROBE_WALL = 2,
    PROBE_OBJECT = 4,
};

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
// Whether the last drawing of the player's view visited the region (what the player saw).
bool PlayerViewVisited(const Region* region);
// The figures of the last frame drawn (the debug screen's).
RenderFigures LastRenderFigures();

// The sky picture of the zone when it can be drawn (pixels loaded), else null.
const Picture* SkyPicture();
// A view's group of shading maps (its light level's, clamped to the palette) and its last
// map number.
struct ViewShading {
    const std::uint8_t* maps;
    std::int32_t limit;
};
ViewShading ShadingOf(const View* view);
// Chooses the group of shading maps of the context's view (its light level's).
void SelectViewShading(RenderContext& rc);
// The shading map of shade step `step` (clamped to the palette) in the view's level.
inline const std::uint8_t* ShadeMap(const RenderContext& rc, std::int32_t step) {
    return rc.shadeMaps + 256 * (step < 0 ? 0 : step > rc.shadeLimit ? rc.shadeLimit : step);
}
// depth / shadeDistance of a view (0 when the view has no shade distance).
inline Fixed DepthShade(const View& view, Fixed depth) {
    if (view.shadeDistance <= 0) return 0;
    return FixDiv(depth, view.shadeDistance);
}

// The columns added on each side of a view's 4:3 field (a widened view), kept so that the
// field keeps at least two columns; and the width of that field.
inline std::int32_t ViewMargin(const View& view) {
    const std::int32_t margin = view.margin;
    if (margin <= 0) return 0;
    const std::int32_t most = (view.width - 2) / 2;
    return margin < most ? margin : most < 0 ? 0 : most;
}
inline std::int32_t FieldWidth(const View& view) { return view.width - 2 * ViewMargin(view); }

// Releases the row spans and the clip-column store; InitViewSystem sets them up again.
void ReleaseViewSystem();
