/*
 * Sets up the views and draws them into their own pixel buffers, then copies those placed on the
 * screen. InitViewSystem builds the one shared render context, and its work arrays bound the view
 * sizes that ConfigureView accepts. For each view, RenderView lets BeginViewFrame reset the
 * context, then runs one traversal pass per clip level, draws the queued masked columns and
 * finally asks the view's handler for overlays. The growing render stamp ties the passes together:
 * PlayerViewVisited compares a region's stored stamp with the range noted for the player's view.
 * The probe travels the same way, its point set before drawing and its answer read afterwards.
 */
#include "render/views.h"

#include <algorithm>
#include <cstring>

#include "platform/video.h"
#include "render/drawlist.h"
#include "render/fill.h"
#include "render/flats.h"
#include "render/shading.h"
#include "render/sky.h"
#include "render/sprites.h"
#include "render/testing.h"
#include "render/texels.h"
#include "render/walls.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/textures.h"
#include "world/zone.h"

std::uint16_t maxViewWidth;
std::uint16_t maxViewHeight;
Fixed aspectCorrection;

#if defined(ZAV_TEST_BUILD)
std::int64_t unwrittenViewPixels;
// Negative means no frame has had unwritten pixels yet; the count below sets it once and then
// leaves it alone.
Stamp firstUnwrittenFrame = -1;
#endif

namespace {

// The context the frame driver draws every view with.
RenderContext* frameContext;

#if defined(ZAV_TEST_BUILD)
void CountUnwrittenPixels(const View* view) {
    std::int64_t count = 0;
    for (std::int32_t y = 0; y < view->height; ++y) {
        if (y == view->horizonRow) continue;
        const std::uint8_t* row = view->rows[y];
        count += std::count(row, row + view->width, VIEW_TEST_FILL);
    }
    if (count > 0 && firstUnwrittenFrame < 0) firstUnwrittenFrame = frameTime.framesDrawn;
    unwrittenViewPixels += count;
}
#endif

// No constructors run here, so T must be a type for which all-zero bytes are a valid start. The
// blocks come from EngineAlloc and go back through MemFree, not delete.
template <typename T>
T* AllocateZeroed(std::int64_t entries) {
    auto* block = static_cast<T*>(EngineAlloc(entries * static_cast<std::int64_t>(sizeof(T))));
    std::memset(static_cast<void*>(block), 0, static_cast<std::size_t>(entries) * sizeof(T));
    return block;
}

// The palette entry nearest to black: what a zone without a sky shows.
std::uint8_t DarkestColour() {
    // The comparison is strict, so among equally dark entries the lowest index wins.
    int best = 0;
    int bestSum = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int sum = world.palette[i * 3] + world.palette[i * 3 + 1] + world.palette[i * 3 + 2];
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The edge rays of a magnified view with 32 fraction bits, from the same
// directions as the view's own (the 4:3 field's edges, extended along the same line).
void SetUpFineRays(RenderContext& rc) {
    const View& v = *rc.view;
    FineRays& rays = rc.fineRays;
    rays.active = v.magnify > 1;
    if (!rays.active) return;
    const EdgeRays edges = ViewEdgeRays(v);
    const std::int64_t leftX = edges.leftX;
    const std::int64_t leftY = edges.leftY;
    const std::int64_t field = std::max<std::int32_t>(FieldWidth(v), 1);
    // Edge directions carry 16 fraction bits; the factor 65536 brings them to 32, and the division
    // spreads the difference over the field's columns. The products need 64 bits, and the lower
    // bound of 1 on field keeps the division defined.
    rays.stepX = ((std::int64_t{edges.rightX} - leftX) * 65536) / field;
    rays.stepY = ((std::int64_t{edges.rightY} - leftY) * 65536) / field;
    rays.leftX = leftX * 65536;  // the 4:3 field's left edge
    rays.leftY = leftY * 65536;
    // The row store only grows, so magnified views of different heights can share it without being
    // resized each frame.
    if (rc.fineRows.size() < static_cast<std::size_t>(std::max<std::int32_t>(v.height, 0)))
        rc.fineRows.resize(static_cast<std::size_t>(v.height));
}

}  // namespace

EdgeRays ViewEdgeRays(const View& view) {
    // The object's angle is widened to signed 32 bits before it is negated. BeginViewFrame negates
    // the same sum for viewCos and viewSin, so the two must change together or the edge rays stop
    // matching the view direction.
    const std::int32_t a = -static_cast<std::int32_t>(view.object->angle) - view.angleOffset;
    return {FixCos(a - HALF_FIELD_OF_VIEW), FixSin(a - HALF_FIELD_OF_VIEW), FixCos(a + HALF_FIELD_OF_VIEW),
            FixSin(a + HALF_FIELD_OF_VIEW)};
}

// Builds a context whose work arrays fit views of up to columns x rows. Negative sizes count as 0,
// and the caller owns the result until FreeRenderContext.
RenderContext* CreateRenderContext(std::int32_t columns, std::int32_t rows, std::int32_t fieldColumns) {
    auto* rc = new RenderContext{};
    rc->columns = std::max<std::int32_t>(columns, 0);
    rc->rows = std::max<std::int32_t>(rows, 0);
    // The limits a 320-column screen has, grown with a wider screen: the masked-line queue
    // per column, the draw list with the field of view.
    rc->wlineLimit = std::max<std::int32_t>(WLINE_LIMIT, WLINES_PER_COLUMN * rc->columns);
    // A field that is missing or wider than the screen is taken as the full width, which leaves
    // the draw-list limit unscaled.
    if (fieldColumns <= 0 || fieldColumns > rc->columns) fieldColumns = rc->columns;
    rc->vdrawLimit = fieldColumns > 0
                         ? static_cast<std::int32_t>(std::int64_t{VDRAW_LIMIT} * rc->columns / fieldColumns)
                         : VDRAW_LIMIT;
    // The draw list is scaled by columns / fieldColumns: 428 columns around a 320-column field
    // give about 1.34 times VDRAW_LIMIT. It is held at VDRAW_LIMIT or more.
    rc->vdrawLimit = std::max<std::int32_t>(rc->vdrawLimit, VDRAW_LIMIT);
    rc->rowSpans = AllocateZeroed<SpanDraw>(rc->rows);
    rc->clipStore = AllocateZeroed<ColumnClip>(std::int64_t{CLIP_LEVEL_SLOTS} * rc->columns);
    rc->hiddenRows = AllocateZeroed<ColumnClip>(rc->columns);
    // All levels share one block: level i owns the entries from i * columns up to (i + 1) *
    // columns. A view wider than columns would write into the next level's clips.
    for (int i = 0; i < CLIP_LEVEL_SLOTS; ++i) rc->levels[i].clip = rc->clipStore + i * rc->columns;
    rc->pool = AllocateZeroed<VDraw>(rc->vdrawLimit);
    rc->maskedLines = AllocateZeroed<ColumnDraw>(rc->wlineLimit);
    ResetDrawList(*rc);
    return rc;
}

// Accepts null, which InitViewSystem relies on the first time. The blocks go first because their
// pointers live inside the context.
void FreeRenderContext(RenderContext* rc) {
    if (!rc) return;
    MemFree(rc->rowSpans);
    MemFree(rc->clipStore);
    MemFree(rc->hiddenRows);
    MemFree(rc->pool);
    MemFree(rc->maskedLines);
    delete rc;
}

namespace {
// The stamps of the player's view's last drawing: its passes' stamps lie in [first, last].
Stamp playerFirstStamp = 1, playerLastStamp = 0;
}  // namespace

// Dereferences the context without a check, so InitViewSystem must have run; HasFrameRenderContext
// tells whether it has.
RenderContext& FrameRenderContext() { return *frameContext; }

// The range starts as 1..0, which is empty, so nothing counts as visited before the player's view
// has been drawn. Regions whose id lies beyond the visit table also answer false.
bool PlayerViewVisited(const Region* region) {
    if (!frameContext || !region) return false;
    const auto id = static_cast<std::size_t>(RecordId(region));
    if (id >= frameContext->regionVisits.size()) return false;
    const Stamp stamp = frameContext->regionVisits[id];
    return stamp >= playerFirstStamp && stamp <= playerLastStamp;
}
bool HasFrameRenderContext() { return frameContext != nullptr; }

void InitViewSystem(std::int32_t maxWidth, std::int32_t maxHeight) {
    maxViewWidth = static_cast<std::uint16_t>(maxWidth);
    maxViewHeight = static_cast<std::uint16_t>(maxHeight);
    // A widened screen keeps the aspect of its 4:3 field: the columns beside it widen the
    // field of view, not the pixels.
    const std::int32_t margin = maxWidth == ScreenWidth() ? ScreenMargin() : 0;
    const std::int32_t fieldWidth = maxWidth - 2 * margin;
    Fixed t = FixDiv(IntToFixed(320), IntToFixed(240));
    Fixed s = FixDiv(IntToFixed(fieldWidth), IntToFixed(maxHeight));
    // On a 320 x 200 screen without margins this is (320/240) / (320/200) = 1.333 / 1.6, about
    // 0.833; a 4:3 screen gives 1.
    aspectCorrection = FixDiv(t, s);

    // Stamps only ever grow, also across a new context.
    const Stamp stamp = frameContext ? frameContext->renderStamp : 0;
    FreeRenderContext(frameContext);
    frameContext = CreateRenderContext(maxViewWidth, maxViewHeight, fieldWidth);
    frameContext->renderStamp = stamp;
}

void PaintBackdrop() {
    if (!graphicsMode) return;
    const Picture* picture = world.backdropTexture.texture ? world.backdropTexture.picture : nullptr;
    if (picture && picture->pixels) {
        // The number of pixels the picture holds goes along with the pointer; a negative width or
        // height counts as 0 instead of turning the product negative.
        const std::int64_t held = static_cast<std::int64_t>(std::max<std::int16_t>(picture->width, 0)) *
                                  std::max<std::int16_t>(picture->height, 0);
        DrawBackdropPictureHeld(picture->pixels, held);
    } else {
        ClearScreen();
    }
}

// The buffer, row table and projection constants are rebuilt only when there is no buffer or the
// pixel count differs from pixelsSize. Otherwise just the pitch and the horizon row are refreshed.
void ConfigureView(View* view) {
    // A view is never larger than the screen the view system was set up for (its work
    // areas are sized for that), and never smaller than 2 x 2 (the projection halves it).
    if (maxViewWidth >= 2 && view->width > maxViewWidth) view->width = static_cast<std::int16_t>(maxViewWidth);
    // A limit below 2 is not applied, so a view configured before InitViewSystem, when the limits
    // are still 0, keeps its own size.
    if (maxViewHeight >= 2 && view->height > maxViewHeight) view->height = static_cast<std::int16_t>(maxViewHeight);
    view->width = std::max<std::int16_t>(view->width, 2);
    view->height = std::max<std::int16_t>(view->height, 2);

    std::int32_t width = view->width;
    std::int32_t height = view->height;
    std::int32_t size = width * height;
    if (!view->pixels || view->pixelsSize != size) {
        view->pixelsSize = size;
        if (view->pixels) {
            MemFree(view->pixels);
            view->pixels = nullptr;
            // Reached only when an old buffer is replaced: the backdrop is painted again because
            // the new view may not cover the screen area the old one did.
            MarkTextureDrawn(&world.backdropTexture);
            PaintBackdrop();
        }
        view->pixels = static_cast<std::uint8_t*>(EngineAlloc(size));
        if (view->rows) MemFree(view->rows);
        view->rows =
            static_cast<std::uint8_t**>(EngineAlloc(static_cast<std::int64_t>(height) * sizeof(std::uint8_t*)));

        // The projection is that of the view's 4:3 field; columns beside it (a widened
        // view) extend the field of view along the same rays.
        const std::int32_t field = FieldWidth(*view);
        const std::int32_t magnify = std::max<std::int32_t>(view->magnify, 1);
        // In 16.16 the factor 90203 is about 1.376, so a 320-column field gives 160 * 1.376 =
        // 220.2. The slope two lines on is then 160 / 220.2, about 0.727; it uses the full width,
        // so a widened view gets a larger slope.
        view->focalLength = (field >> 1) * 90203;
        view->focalLengthY = FixMul(view->focalLength, aspectCorrection);
        view->frustumSlope = FixDiv(IntToFixed(width) >> 1, view->focalLength);
        const Picture* sky = world.skyTexture.texture ? world.skyTexture.picture : nullptr;
        // One view height covers half the sky's rows: a 200-row sky in a 200-row view advances 0.5
        // rows per screen row. Without a sky the step is 0.
        view->skyRowStep = sky ? FixDiv(IntToFixed(sky->height), IntToFixed(2 * height)) : 0;
        view->skyStep = FixMul(FixDiv(FIELD_OF_VIEW, IntToFixed(field)), world.skyColumnsPerAngle);
        if (magnify == 1 && field == width) {
            // Full-screen units; a larger screen's are those of the 320 x 200 layout (a
            // monitor's overlays do not change with the screen).
            const bool larger = maxViewWidth == ScreenWidth() && (ScreenScale() > 1 || ScreenMargin() > 0);
            const std::int32_t layoutWidth = larger ? BASE_SCREEN_WIDTH : maxViewWidth;
            const std::int32_t layoutHeight = larger ? BASE_SCREEN_HEIGHT : maxViewHeight;
            // Layout units per view pixel: a view 160 wide in a 320-wide layout gets 2.0, a
            // full-width one 1.0.
            view->overlayScaleX = FixDiv(IntToFixed(layoutWidth), IntToFixed(width));
            view->overlayScaleY = FixDiv(IntToFixed(layoutHeight), IntToFixed(height));
        } else {
            // Overlays are laid out for the 320 x 200 screen: scaled to the view's 4:3 field
            // in layout pixels, then drawn magnified.
            view->overlayScaleX = FixDiv(IntToFixed(BASE_SCREEN_WIDTH), IntToFixed(std::max(field / magnify, 1)));
            // A field of 640 x 400 magnified by 2 counts as 320 x 200 layout pixels, so both
            // scales are 1.0. The lower bound of 1 avoids a division by zero when the view is
            // smaller than its magnification.
            view->overlayScaleY = FixDiv(IntToFixed(BASE_SCREEN_HEIGHT), IntToFixed(std::max(height / magnify, 1)));
        }

        for (std::int32_t y = 0; y < height; ++y) view->rows[y] = view->pixels + y * width;
    }
    view->pitch = std::clamp<std::int16_t>(view->pitch, -127, 128);
    // The clamp above keeps pitch + 127 within 0..255, so the horizon stays inside the view. For
    // 200 rows, pitch -127 gives row 0, pitch 0 gives 25400 >> 8 = 99 and pitch 128 gives 199.
    view->horizonRow = static_cast<std::int16_t>((height * (view->pitch + 127)) >> 8);
}

// Resets what one view's drawing changes in the shared context. The view must have an object with
// a position and a region; RenderView checks this before calling.
void BeginViewFrame(RenderContext& rc) {
    View* v = rc.view;
    Object* o = v->object;
    rc.maskedLineCount = 0;
    rc.maskedLinesDropped = 0;
    SelectViewShading(rc);

    MarkTextureDrawn(&world.skyTexture);
    const Picture* sky = SkyPicture();
    if (sky) {
        std::int32_t a = -static_cast<std::int32_t>(o->angle) - v->angleOffset - HALF_FIELD_OF_VIEW;
        std::int32_t r = a % world.skyPeriod;
        // The remainder of a negative angle is negative in C++, so one period is added to bring it
        // into 0..skyPeriod - 1.
        if (r < 0) r += world.skyPeriod;
        rc.skyColumn = FixMul(IntToFixed(r), world.skyColumnsPerAngle);
        // A widened view starts its sky as many columns left of the 4:3 field's left edge.
        const std::int32_t margin = ViewMargin(*v);
        if (margin > 0) {
            const std::int64_t span = std::int64_t{sky->width} << 16;
            // Worked in 64 bits and wrapped by the sky's width: column 10 with a margin of 53 and
            // a step of 1.0 gives -43, which becomes 213 in a 256-column sky.
            std::int64_t column = std::int64_t{rc.skyColumn} - std::int64_t{margin} * v->skyStep;
            column %= span;
            if (column < 0) column += span;
            rc.skyColumn = static_cast<Fixed>(column);
        }
        rc.skyDraw.shade = ShadeMap(rc, world.skyShade[std::clamp<std::int32_t>(v->lightLevel, 0, 31)]);
        // A shift of 7 gives the mask 127. WrapShift keeps the power of two within the picture's
        // height, so masked rows stay inside a sky column.
        rc.skyDraw.mask = static_cast<std::uint16_t>((1 << WrapShift(*sky)) - 1);
        rc.skyDraw.vStep = v->skyRowStep;
    } else {
        rc.skyColumn = 0;
        rc.skyBlack = DarkestColour();
        rc.skyDraw.shade = nullptr;
        rc.skyDraw.mask = 0;
        rc.skyDraw.vStep = 0;
    }
    rc.lastSkyColumn = 0;
    rc.skyDraw.stride = static_cast<std::uint16_t>(v->width);
    rc.skyDraw.translucent = 0;

    for (std::int32_t y = 0; y < v->height; ++y) rc.rowSpans[y].region = nullptr;

    // Level 0 is the view itself, seen from the object's region with each column open from row 0
    // to the view's height.
    rc.levelCount = 1;
    ClipLevel& level = rc.levels[0];
    rc.currentLevel = &level;
    level.closedColumns = 0;
    level.region = o->region;
    level.excludedRegion = nullptr;
    for (std::int32_t x = 0; x < v->width; ++x) level.clip[x] = ColumnClip{0, v->height};
    if (rc.rowsHidden) {
        // Clears the full context width, not just this view's, because the earlier view that hid
        // rows may have been wider. The flag spares this work when nothing was hidden.
        for (std::int32_t x = 0; x < rc.columns; ++x) rc.hiddenRows[x] = ColumnClip{0, 0};
        rc.rowsHidden = false;
    }

    rc.cameraX = o->position->x;
    rc.cameraY = o->position->y;
    SetUpFineRays(rc);
    Angle b = static_cast<Angle>(-o->angle - v->angleOffset);
    rc.viewCos = FixCos(b);
    rc.viewSin = FixSin(b);

    Probe& probe = rc.probe;
    // Turns the probe's screen point into view coordinates: x = 100 in a view at screenX = 60 is
    // column 40. Column 0 and row 0 count as outside.
    probe.column = probe.x - v->screenX;
    probe.row = probe.y - v->screenY;
    probe.active = (probe.column > 0 && probe.column < v->width && probe.row > 0 && probe.row < v->height) ? 1 : 0;
}

void RenderView(RenderContext& rc, View* view) {
    rc.view = view;
    SizeRecordCaches(rc);
    rc.recorder = nullptr;
#if defined(ZAV_TEST_BUILD)
    std::memset(view->pixels, VIEW_TEST_FILL, static_cast<std::size_t>(view->pixelsSize));
#endif
    // A view without an object, position or region skips the traversal, but its handler still gets
    // MSG_DRAW and its buffer is still copied.
    if (view->object && view->object->position && view->object->region) {
        // With fill threads the traversal records its runs; they are filled, strip by
        // strip, before the view's behaviour draws its overlays.
        rc.recorder = FillRecorder();
        // When recording cannot start, the recorder is dropped and the view is drawn directly.
        if (rc.recorder && !BeginRecording(*rc.recorder, view->width, view->height, view->pixels))
            rc.recorder = nullptr;
        BeginViewFrame(rc);
        // Each level raises the stamp before using it, so the first pass of this view carries the
        // current stamp plus one.
        const Stamp first = rc.renderStamp + 1;
        // levelCount is read again on each round, so levels added while an earlier one is drawn
        // get their own pass.
        for (std::int32_t i = 0; i < rc.levelCount; ++i) {
            ClipLevel* level = &rc.levels[i];
            rc.currentLevel = level;
            rc.renderStamp += 1;
            ResetDrawList(rc);
            ForgetLinkLevels(rc);
            VisitRegion(rc, level->region);
            for (;;) {
                // Nodes are taken nearest first and close columns as they go; once all columns are
                // closed, the remaining nodes cannot show and are skipped.
                if (level->closedColumns >= view->width) break;
                VDraw* node = PickNearestNode(rc);
                if (!node) break;
                if (node->flags & NODE_OBJECT)
                    DrawSprite(rc, node);
                else if (node->flags & NODE_TWO_SIDED)
                    DrawTwoSidedWall(rc, node);
                else
                    DrawSolidWall(rc, node);
            }
        }
        if (view == world.playerView) playerFirstStamp = first, playerLastStamp = rc.renderStamp;
        // Runs after the last level's pass, since sprites queued in any pass are drawn together
        // over the finished walls. It comes before the recorded fill, so its runs can be recorded
        // too.
        DrawQueuedSprites(rc);
        if (rc.recorder) FillRecordedRuns(*rc.recorder);
    }
#if defined(ZAV_TEST_BUILD)
    CountUnwrittenPixels(view);
#endif
    SendMessage(view->handler, view, MSG_DRAW, nullptr);
    // A view filled in strips has its overlays drawn and its copy made by the strips' threads.
    if (view->screenX >= 0 && view->screenY >= 0) {
        const PixelRect rect{view->pixels, view->screenX, view->screenY, view->width, view->height};
        // BlitView is the fallback both without a recorder and when BlitInStrips declines.
        if (!(rc.recorder && BlitInStrips(*rc.recorder, rect))) BlitView(rect);
    } else if (rc.recorder) {
        // A negative screen position means the view is not copied to the screen, but its recorded
        // overlays still have to reach its buffer.
        DrawRecordedOverlays(*rc.recorder);
    }
}

// The counters and the probe's answer are cleared once per frame, not per view, so they gather
// over all views. The probe's x and y are kept, as they were set beforehand.
void RenderAllViews() {
    RenderContext& rc = *frameContext;
    rc.pointsTransformed = 0;
    rc.regionsVisited = 0;
    rc.wallsVisited = 0;
    rc.probe.entity = nullptr;
    rc.probe.kind = PROBE_NOTHING;
    rc.probe.depth = 0;
    rc.probe.surface = PROBE_SURFACE_NONE;
    rc.probe.surfaceRegion = nullptr;
    rc.probe.surfaceWall = nullptr;
    rc.probe.surfaceDepth = 0;

    // Stamps only ever grow: a frame's stamps start at framesDrawn x 128 unless the
    // previous frame (with more than eight views) already went past that.
    rc.renderStamp = std::max<Stamp>(rc.renderStamp, frameTime.framesDrawn << 7);
    for (std::int32_t i = 0; i < world.views.count; ++i) {
        View* view = world.views.at<View>(i);
        if (view->pixels) RenderView(rc, view);
        // The gap is added after views without pixels too, so eight views account for the 128
        // stamps between two frames, apart from the stamps their levels take.
        rc.renderStamp += 16;
    }
}

Probe RenderDetachedView(View* view, std::int32_t column, std::int32_t row) {
    RenderContext& rc = *frameContext;
    // The whole probe is saved and put back, since drawing this view overwrites both its point and
    // its answer.
    const Probe kept = rc.probe;
    rc.probe = Probe{};
    if (column > 0 && row > 0) {
        // The view's position is added because BeginViewFrame subtracts it again, which yields the
        // requested column and row.
        rc.probe.x = static_cast<std::int16_t>(column + view->screenX);
        rc.probe.y = static_cast<std::int16_t>(row + view->screenY);
    }
    rc.renderStamp = std::max<Stamp>(rc.renderStamp, frameTime.framesDrawn << 7);
    RenderView(rc, view);
    rc.renderStamp += 16;
    const Probe found = rc.probe;
    rc.probe = kept;
    return found;
}

// Takes screen coordinates and has effect from the next view drawn; without a context the point is
// dropped.
void SetProbePoint(std::int16_t x, std::int16_t y) {
    if (!frameContext) return;
    frameContext->probe.x = x;
    frameContext->probe.y = y;
}

// Either output pointer may be null. Before InitViewSystem the answer is that of an empty probe.
std::uint16_t GetProbeResult(void** entityOut, Fixed* depthOut) {
    const Probe empty{};
    const Probe& probe = frameContext ? frameContext->probe : empty;
    if (entityOut) *entityOut = probe.entity;
    if (depthOut) *depthOut = probe.depth;
    return probe.kind;
}

RenderFigures LastRenderFigures() {
    if (!frameContext) return RenderFigures{};
    const RenderContext& rc = *frameContext;
    // The masked-line figure includes dropped entries and belongs to the last view drawn, because
    // BeginViewFrame resets it; walls, regions and points add up since RenderAllViews last cleared
    // them.
    return {rc.vdrawCount, rc.maskedLineCount + rc.maskedLinesDropped, rc.wallsVisited, rc.regionsVisited,
            rc.pointsTransformed};
}

void ReleaseViewSystem() {
    FreeRenderContext(frameContext);
    // Clearing the pointer lets the probe and figure queries return empty answers and makes a
    // second release harmless. With no context left to copy the stamp from, the next
    // InitViewSystem starts it at 0.
    frameContext = nullptr;
}
