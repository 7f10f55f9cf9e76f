// Views and the frame driver: per-view buffers and projection constants, the clip
// levels that say which rows of each column are still open, and the per-frame
// rendering of every view.
#pragma once
#include <cstdint>

#include "render/spans.h"
#include "world/records.h"

// Rows still open for drawing in one view column: [top, bottom). Closed when top >= bottom.
struct ColumnClip {
    std::int16_t top;
    std::int16_t bottom;
};

// One pass of the visibility traversal: where it starts, the region it never enters
// (the region whose floor or ceiling is the window), and the open rows of each column.
struct ClipLevel {
    Region* region;
    Region* excludedRegion;
    ColumnClip* clip;             // maxViewWidth entries of the clip-column store
    std::int32_t closedColumns;
};

constexpr int CLIP_LEVEL_SLOTS = 16;  // at most 15 are ever in use
constexpr Fixed FIELD_OF_VIEW = 0x19A0000;  // 410 Angle units
constexpr std::int32_t HALF_FIELD_OF_VIEW = 205;
constexpr Fixed NEAR_DISTANCE = 0x80000;    // 8.0

enum : std::uint16_t {
    PROBE_NOTHING = 0,
    PROBE_WALL = 2,
    PROBE_OBJECT = 4,
};

#if defined(ZAV_TEST_BUILD)
// Test builds fill every view buffer with this colour before rendering it, so that
// pixels the renderer leaves alone can be found.
constexpr std::uint8_t VIEW_TEST_FILL = 0xFF;
// Pixels still holding VIEW_TEST_FILL when a view's picture was complete (before its
// behaviour draws overlays), the horizon row not counted; and the first frame that had any.
extern std::int64_t unwrittenViewPixels;
extern Stamp firstUnwrittenFrame;
#endif

// ---- view system (one instance) ----
extern std::uint16_t maxViewWidth;
extern std::uint16_t maxViewHeight;
extern Fixed aspectCorrection;
extern SpanDraw* rowSpans;  // maxViewHeight entries
extern ClipLevel clipLevels[CLIP_LEVEL_SLOTS];
extern std::int32_t levelCount;
extern ClipLevel* currentLevel;
extern View* currentView;

// ---- per-view frame state ----
extern Fixed cameraX;
extern Fixed cameraY;
extern Fixed viewCos;  // cosine and sine of the negated view angle
extern Fixed viewSin;
extern Fixed skyColumn;            // running sky picture column
extern std::int32_t lastSkyColumn;  // view column skyColumn belongs to
extern ColumnDraw skyDraw;
extern std::uint8_t skyBlack;      // colour shown where a zone has no sky

extern Stamp renderStamp;
extern std::int32_t wallsVisited;
extern std::int32_t regionsVisited;
extern std::int32_t pointsTransformed;

// ---- the probe ----
extern std::int16_t probeX;
extern std::int16_t probeY;
extern std::int32_t probeColumn;
extern std::int32_t probeRow;
extern std::int32_t probeActive;
extern std::uint16_t probeKind;
extern void* probeEntity;
extern Fixed probeDepth;

// The renderer's buffers for the whole run, the draw-list pool and the masked-line queue
// (allocated afresh, zeroed; failing with ERR_NO_MEMORY), and their release.
void InitRenderer();
void FreeRenderer();
void InitViewSystem(std::int32_t maxWidth, std::int32_t maxHeight);
// Allocates or keeps the view's buffer and derives its constants (clamps pitch).
void ConfigureView(View* view);
void RenderAllViews();
void RenderView(View* view);
void BeginViewFrame();
void SetProbePoint(std::int16_t x, std::int16_t y);
std::uint16_t GetProbeResult(void** entityOut, Fixed* depthOut);

// The sky picture of the zone when it can be drawn (pixels loaded), else null.
const Picture* SkyPicture();
// The current view's group of shading maps (its light level's) and its last map number;
// chosen at the start of every view.
extern const std::uint8_t* viewShadeMaps;
extern std::int32_t viewShadeLimit;
void SelectViewShading();
// The shading map of shade step `step` (clamped to the palette) in the current view's level.
inline const std::uint8_t* ShadeMap(std::int32_t step) {
    return viewShadeMaps + 256 * (step < 0 ? 0 : step > viewShadeLimit ? viewShadeLimit : step);
}
// depth / shadeDistance of the current view (0 when the view has no shade distance).
inline Fixed DepthShade(Fixed depth) {
    if (!currentView || currentView->shadeDistance <= 0) return 0;
    return FixDiv(depth, currentView->shadeDistance);
}

// Releases the row spans and the clip-column store; InitViewSystem sets them up again.
void ReleaseViewSystem();
