// What the renderer holds while it draws one view: the camera and its trigonometry, the
// sky column, the clip levels and the row spans, the draw list, the masked-line queue,
// the figures the debug screen shows and the probe. The frame driver owns a context and
// passes it to visibility, walls, flats and sprites; none of this is file-scope state.
//
// The work areas are sized when the context is created, for views of at most `columns`
// by `rows` pixels (the screen): a wider screen is a larger context, and each column
// keeps its own limits in the clip levels.
#pragma once
#include <cstdint>
#include <vector>

#include "render/drawlist.h"
#include "render/spans.h"
#include "world/memory.h"
#include "world/records.h"

// Rows still open for drawing in one view column: [top, bottom). Closed when top >= bottom.
struct RunRecorder;

struct ColumnClip {
    std::int16_t top;
    std::int16_t bottom;
};

// One pass of the visibility traversal: where it starts, the region it never enters
// (the region whose floor or ceiling is the window), and the open rows of each column.
struct ClipLevel {
    Region* region;
    Region* excludedRegion;
    ColumnClip* clip;  // `columns` entries of the context's clip-column store
    std::int32_t closedColumns;
};

constexpr int CLIP_LEVEL_SLOTS = 16;  // at most 15 are ever in use

// The depth of a flat's row (and its depth shade) for the plane height it was last set up
// for. Rows are set up again for every region whose spans they carry, and neighbouring
// regions mostly share their floor and ceiling heights: their rows then have the same
// depth, which is found here instead of being divided out again.
struct RowDepth {
    std::uint32_t generation;
    bool shadeKnown;
    Fixed height;
    Fixed depth;
    Fixed shade;
};

// What a row's depth and shade depend on besides its row and height.
struct RowDepthKey {
    Fixed eyeZ;
    Fixed focalLengthY;
    Fixed shadeDistance;
    std::int32_t horizonRow;
    bool operator==(const RowDepthKey&) const = default;
};

// The view's edge rays with 32 fraction bits (the left one at the 4:3 field's first
// column, and the change per column), for FineRow.
struct FineRays {
    bool active = false;  // the view is magnified or widened
    std::int64_t leftX = 0;
    std::int64_t leftY = 0;
    std::int64_t stepX = 0;
    std::int64_t stepY = 0;
};

struct RowDepths {
    std::vector<RowDepth> rows;
    std::uint32_t generation = 1;
    RowDepthKey key{};
};

// Which wall or object covers one screen point, found while the views are drawn.
struct Probe {
    std::int16_t x = -1;  // the point on the screen; -1 when unset
    std::int16_t y = -1;
    std::int32_t column = 0;  // the point in the view being drawn
    std::int32_t row = 0;
    std::int32_t active = 0;
    std::uint16_t kind = 0;  // the frame's result: PROBE_NOTHING, PROBE_WALL or PROBE_OBJECT
    void* entity = nullptr;
    Fixed depth = 0;
    // What the point shows, noted as the walls' columns are drawn: the first surface met at
    // the point (PROBE_SURFACE_*), the region it belongs to and, for a wall's part, the wall.
    std::uint8_t surface = 0;
    Region* surfaceRegion = nullptr;
    Wall* surfaceWall = nullptr;
    Fixed surfaceDepth = 0;  // the surface's distance along the view's axis at the point
};

// The figures of the last frame, as the debug screen shows them.
struct RenderFigures {
    std::int32_t vdraws;       // "NumVDraws": nodes of the last level drawn
    std::int32_t maskedLines;  // "NumMLines": the last view's masked-line queue
    std::int32_t walls;        // W, R, P: walls, regions and points of every view this frame
    std::int32_t regions;
    std::int32_t points;
};

// A point in the view space of the pass that last transformed it (render/visibility.cpp).
struct ViewPoint {
    Fixed viewDepth;
    Fixed viewSide;
    Fixed viewLeftTest;
    Fixed viewRightTest;
    Fixed viewAngle;
    Stamp transformStamp = -1;
};

struct RenderContext {
    // ---- the view being drawn ----
    View* view = nullptr;
    Fixed cameraX = 0;
    Fixed cameraY = 0;
    Fixed viewCos = 0;  // cosine and sine of the negated view angle
    Fixed viewSin = 0;
    const std::uint8_t* shadeMaps = nullptr;  // the view's light level's shading maps
    std::int32_t shadeLimit = 0;              // and its last map number

    // ---- the sky ----
    Fixed skyColumn = 0;             // running sky picture column
    std::int32_t lastSkyColumn = 0;  // view column skyColumn belongs to
    ColumnDraw skyDraw{};
    std::uint8_t skyBlack = 0;  // colour shown where a zone has no sky

    // ---- work areas, for views of at most columns x rows ----
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    SpanDraw* rowSpans = nullptr;     // `rows` entries
    ColumnClip* clipStore = nullptr;  // CLIP_LEVEL_SLOTS x `columns` entries
    // Per column, the rows that a queued masked column without holes (a grate's bar) will
    // paint over when the queue is drawn: whatever is drawn there after it was queued is
    // overwritten, and is counted and visited but not drawn. Empty when top >= bottom.
    ColumnClip* hiddenRows = nullptr;  // `columns` entries
    bool rowsHidden = false;           // whether any column of this view has such rows
    ClipLevel levels[CLIP_LEVEL_SLOTS]{};
    std::int32_t levelCount = 0;
    ClipLevel* currentLevel = nullptr;
    ClipLevel* ceilingLinkLevel = nullptr;  // the levels last opened through a ceiling and a floor
    ClipLevel* floorLinkLevel = nullptr;
    RowDepths rowDepths;
    FineRays fineRays;
    std::vector<FineRow> fineRows;  // `rows` entries while fineRays.active

    // ---- the draw list of the current level ----
    VDraw head{};
    VDraw tail{};
    VDraw* pool = nullptr;                  // vdrawLimit nodes
    std::int32_t vdrawLimit = VDRAW_LIMIT;  // VDRAW_LIMIT, more on a widened screen
    std::int32_t vdrawCount = 0;

    // ---- the masked-line queue of the view ----
    ColumnDraw* maskedLines = nullptr;      // wlineLimit entries (QueueMaskedLine makes room)
    std::int32_t wlineLimit = WLINE_LIMIT;  // WLINE_LIMIT, or WLINES_PER_COLUMN per column of a wider screen
    std::int32_t maskedLineCount = 0;
    std::int32_t maskedLinesDropped = 0;  // entries that drew nothing, dropped from a full queue

    // ---- what the renderer derives for the world's records, by record id (world/memory.h) ----
    // Each entry holds for the pass whose stamp it carries; entries are added as the tables
    // grow (SizeRecordCaches), never removed.
    std::vector<ViewPoint> viewPoints;  // by point id
    std::vector<Stamp> regionVisits;    // by region id: the pass that last visited the region
    std::vector<Stamp> wallVisits;      // by wall id

    // ---- stamps and figures ----
    Stamp renderStamp = 0;
    std::int32_t wallsVisited = 0;
    std::int32_t regionsVisited = 0;
    std::int32_t pointsTransformed = 0;

    Probe probe;

    // Where the runs go: drawn at once when null, else recorded for the fill threads
    // (render/fill.h).
    RunRecorder* recorder = nullptr;
};

// ---- a view's geometry ----

constexpr Fixed FIELD_OF_VIEW = 0x19A0000;  // 410 Angle units
constexpr std::int32_t HALF_FIELD_OF_VIEW = 205;
constexpr Fixed NEAR_DISTANCE = 0x80000;  // 8.0

enum : std::uint16_t {
    PROBE_NOTHING = 0,
    PROBE_WALL = 2,
    PROBE_OBJECT = 4,
};

enum : std::uint8_t {
    PROBE_SURFACE_NONE = 0,
    PROBE_SURFACE_CEILING,
    PROBE_SURFACE_FLOOR,
    PROBE_SURFACE_SKY,
    PROBE_SURFACE_UPPER,
    PROBE_SURFACE_MIDDLE,
    PROBE_SURFACE_LOWER,
};

// The columns added on each side of a view's 4:3 field (a widened view), kept so that the
// field keeps at least two columns; and the width of that field.
inline std::int32_t ViewMargin(const View& view) {
    const std::int32_t margin = view.margin;
    if (margin <= 0) return 0;
    const std::int32_t most = (view.width - 2) / 2;
    return margin < most ? margin : most < 0 ? 0 : most;
}
inline std::int32_t FieldWidth(const View& view) { return view.width - 2 * ViewMargin(view); }

// The entries for every record the tables can hold now (the world's tables grow during play).
inline void SizeRecordCaches(RenderContext& rc) {
    const auto points = static_cast<std::size_t>(world.points.capacity);
    if (rc.viewPoints.size() < points) rc.viewPoints.resize(points);
    const auto regions = static_cast<std::size_t>(world.regions.capacity);
    if (rc.regionVisits.size() < regions) rc.regionVisits.resize(regions, -1);
    const auto walls = static_cast<std::size_t>(world.walls.capacity);
    if (rc.wallVisits.size() < walls) rc.wallVisits.resize(walls, -1);
}

// Whether rows [top, bottom) of a column lie within the rows a queued column without holes
// will paint over (so that drawing them now is wasted).
inline bool RowsHidden(const RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom) {
    if (!rc.rowsHidden) return false;
    const ColumnClip& hidden = rc.hiddenRows[column];
    return top < bottom && top >= hidden.top && bottom <= hidden.bottom;
}

// A context with work areas for views of at most columns x rows pixels, and its release.
// fieldColumns: the columns of the 4:3 field (fewer than columns on a widened screen, whose
// draw list grows with its field of view); 0 for all of them.
RenderContext* CreateRenderContext(std::int32_t columns, std::int32_t rows, std::int32_t fieldColumns = 0);
void FreeRenderContext(RenderContext* rc);
