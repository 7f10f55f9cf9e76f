// Floors and ceilings. The wall drawers hand each surface's rows to its edge handler
// one column at a time; spans start on the column where a row enters the surface and
// are drawn, in one go, on the column where it leaves.
#include "render/flats.h"

#include <algorithm>
#include <vector>

#include "base/fatal.h"
#include "base/wrap.h"
#include "render/context.h"
#include "render/fill.h"
#include "render/shading.h"
#include "render/sky.h"
#include "render/spans.h"
#include "render/texels.h"
#include "world/palette.h"

namespace {

// Starts afresh when the view's projection differs from the one the depths were found for.
void CheckRowDepths(RowDepths& depths, const View& v) {
    // The key holds the view fields that FlatRowDepth and DepthShade read, so a change in one of
    // them makes the stored depths and shades stale.
    const RowDepthKey key{v.eyeZ, v.focalLengthY, v.shadeDistance, v.horizonRow};
    const std::size_t height = static_cast<std::size_t>(std::max<std::int32_t>(v.height, 0));
    if (key == depths.key && depths.rows.size() >= height) return;
    depths.key = key;
    if (depths.rows.size() < height) depths.rows.assign(height, RowDepth{});
    depths.generation += 1;
    // Raising the generation makes old rows stale without touching them. After a wrap to 0 an old
    // row could match a reused number, so the rows are cleared and counting restarts at 1.
    if (depths.generation == 0) {
        std::fill(depths.rows.begin(), depths.rows.end(), RowDepth{});
        depths.generation = 1;
    }
}

RowDepth& DepthOfRow(RowDepths& depths, const View& v, std::int32_t y, Fixed h) {
    RowDepth& row = depths.rows[static_cast<std::size_t>(y)];
    // Regions of different heights can share a row, so the height is checked too. The shade
    // follows from the depth and is dropped with it.
    if (row.generation != depths.generation || row.height != h) {
        row.generation = depths.generation;
        row.shadeKnown = false;
        row.height = h;
        row.depth = FlatRowDepth(v, y, h);
    }
    return row;
}

// Sets row y up for drawing the given region's plane with picture p, a flat 2^k square.
void SetUpRow(RenderContext& rc, SpanDraw& span, std::int32_t y, const Picture& p, std::int32_t k, Region* region) {
    const View& v = *rc.view;
    const Fixed h = y < v.horizonRow ? region->ceilingHeight : region->floorHeight;
    span.region = region;
    span.texture = p.pixels;
    span.shift = static_cast<std::int16_t>(k);
    RowDepth& row = DepthOfRow(rc.rowDepths, v, y, h);
    const Fixed d = row.depth;
    Fixed light = IntToFixed(region->lightAdjust);
    if (!(region->flags & FLAG_FULL_BRIGHT)) {
        // Found on first need and kept in the row, so full-bright regions skip the division.
        if (!row.shadeKnown) {
            row.shade = DepthShade(v, d);
            row.shadeKnown = true;
        }
        light = FixAdd(light, row.shade);
    }
    // The step is the whole part of the sum: an adjustment of 3 plus a shade of 2.5 gives 5.5,
    // hence step 5.
    span.shade = ShadeMap(rc, WallShadeStep(light));
    const Fixed e = FixMul(d, EDGE_RAY_RATIO);
    const Point& eye = *v.object->position;
    const Fixed u = FixAdd(eye.x, FixMul(e, v.leftRayX));
    const Fixed w = FixAdd(FixNeg(eye.y), FixMul(e, v.leftRayY));
    // packedStart belongs to column 0, not to the span's first column. DrawSpan adds startColumn
    // steps to it, so one setup serves all the region's spans on this row.
    span.packedStart = PackTextureCoordinates(u, w, k);
    span.packedStep = PackTextureCoordinates(FixMul(e, v.rayStepX), FixMul(e, v.rayStepY), k);
    const std::int32_t margin = ViewMargin(v);
    if (rc.fineRays.active) {
        // With 32 fraction bits: e (16) times the rays (32), less 16; column 0 lies the
        // margin's columns left of the 4:3 field's first.
        const FineRays& rays = rc.fineRays;
        FineRow& fine = rc.fineRows[static_cast<std::size_t>(y)];
        fine.du = (std::int64_t{e} * rays.stepX) >> 16;
        fine.dv = (std::int64_t{e} * rays.stepY) >> 16;
        fine.u = (std::int64_t{eye.x} << 16) + ((std::int64_t{e} * rays.leftX) >> 16) - margin * fine.du;
        fine.v = (-(std::int64_t{eye.y}) << 16) + ((std::int64_t{e} * rays.leftY) >> 16) - margin * fine.dv;
        // Only the step is replaced, as DrawFineSpan works out packedStart anew for each piece it
        // draws.
        span.packedStep =
            PackTextureCoordinates(static_cast<Fixed>(fine.du >> 16), static_cast<Fixed>(fine.dv >> 16), k);
    } else if (margin > 0) {
        // A widened view at its own size: the 4:3 field's coordinates, stepped back to
        // column 0, so that the field's columns get the texels of the 4:3 view's.
        const Fixed fieldU = FixAdd(eye.x, FixMul(e, FixAdd(v.leftRayX, FixMul(IntToFixed(margin), v.rayStepX))));
        const Fixed fieldV =
            FixAdd(FixNeg(eye.y), FixMul(e, FixAdd(v.leftRayY, FixMul(IntToFixed(margin), v.rayStepY))));
        // Unsigned arithmetic wraps modulo 2^32, so when DrawSpan adds margin steps for column
        // margin, it gets the field's packed start back exactly.
        span.packedStart =
            PackTextureCoordinates(fieldU, fieldV, k) - static_cast<std::uint32_t>(margin) * span.packedStep;
    }
}

// Opens a span on rows [from, to) without drawing yet. The rows must lie inside the view, since
// they index the row tables unchecked.
void StartSpans(RenderContext& rc, std::int32_t column, std::int32_t from, std::int32_t to, const Picture* picture,
                Region* region) {
    if (from >= to) return;
    const View& v = *rc.view;
    CheckRowDepths(rc.rowDepths, v);
    const std::int32_t k = FlatShift(*picture);
    for (std::int32_t y = from; y < to; ++y) {
        SpanDraw& span = rc.rowSpans[y];
        span.startColumn = static_cast<std::uint16_t>(column);
        // A row still set up for this region needs only the new start column. The horizon row is
        // left out because FlatRowDepth would divide by zero there.
        if (span.region == region || y == v.horizonRow) continue;
        SetUpRow(rc, span, y, *picture, k, region);
    }
}

// The given column is outside the span: one started at 10 and ended at 25 covers columns 10 to 24,
// 15 pixels.
void EndSpans(RenderContext& rc, std::int32_t column, std::int32_t from, std::int32_t to) {
    const View& v = *rc.view;
    for (std::int32_t y = from; y < to; ++y) {
        SpanDraw& span = rc.rowSpans[y];
        if (y != v.horizonRow && column > span.startColumn && span.texture) {
            span.dest = v.rows[y] + span.startColumn;
            span.count = static_cast<std::uint16_t>(column - span.startColumn);
            if (rc.fineRays.active)
                DrawFineSpanRun(rc, span, rc.fineRows[static_cast<std::size_t>(y)]);
            else
                DrawSpanRun(rc, span);
        }
        // Moving the start up to this column keeps a second end at the same column from drawing
        // the pixels again.
        span.startColumn = static_cast<std::uint16_t>(column);
    }
}

// Opens rows [top, bottom) of one column in the clip level that shows the linked region through
// this one, reusing the level of that pair or making one.
void OpenLinkedRows(RenderContext& rc, ClipLevel*& cache, Region* linked, std::int32_t column, std::int32_t top,
                    std::int32_t bottom, Region* region) {
    if (top >= bottom || !linked) return;
    ClipLevel* level = nullptr;
    // Nothing here checks that the cached level comes after the current one, so ForgetLinkLevels
    // has to clear the cache between levels.
    if (cache && cache->excludedRegion == region && cache->region == linked) {
        level = cache;
    } else {
        const std::int32_t current = static_cast<std::int32_t>(rc.currentLevel - rc.levels);
        for (std::int32_t i = rc.levelCount - 1; i > current; --i) {
            if (rc.levels[i].excludedRegion == region && rc.levels[i].region == linked) {
                level = &rc.levels[i];
                break;
            }
        }
    }
    if (!level) {
        level = &rc.levels[rc.levelCount];
        rc.levelCount += 1;
        if (rc.levelCount >= CLIP_LEVEL_SLOTS) FatalError(ERR_OUT_OF, "Levels");
        level->excludedRegion = region;
        level->region = linked;
        level->closedColumns = rc.view->width;
        for (std::int32_t x = 0; x < rc.view->width; ++x) level->clip[x] = ColumnClip{0, 0};
    }
    ColumnClip& clip = level->clip[column];
    // The first interval to reach a column wins and later ones are ignored. As top < bottom here,
    // an opened column is not counted twice.
    if (clip.top >= clip.bottom) {
        clip.top = static_cast<std::int16_t>(top);
        clip.bottom = static_cast<std::int16_t>(bottom);
        level->closedColumns -= 1;
    }
    cache = level;
}

}  // namespace

// With the eye at 64, a floor at 0 and a focal length of 160, the row 32 below the horizon gives
// 64 / 32 * 160 = 320. For a ceiling above the eye both differences are negative, so the depth is
// again positive.
Fixed FlatRowDepth(const View& view, std::int32_t y, Fixed h) {
    return FixMul(FixDivWide(std::int64_t{view.eyeZ} - h, IntToFixed(y - view.horizonRow)), view.focalLengthY);
}

// Compares the interval with the previous column's, kept in state, and starts or ends spans only
// on rows that differ. An empty interval ends the open spans, so the caller must pass one to get
// the last of them drawn.
void EdgeSpans(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState& state,
               const Picture* picture, Region* region) {
    const bool hadRows = state.top < state.bottom;
    if (top < bottom) {
        if (!picture) return;
        // The same rows as in the previous column: every span goes on.
        if (top == state.top && bottom == state.bottom) return;
        // Without this case a move from [10, 20) to [30, 40) would end rows 10 to 29 and start
        // rows 20 to 39.
        if (hadRows && (top >= state.bottom || bottom <= state.top)) {
            // The surface moved to rows it did not have in the previous column.
            EndSpans(rc, column, state.top, state.bottom);
            StartSpans(rc, column, top, bottom, picture, region);
        } else if (hadRows) {
            // From [10, 50) to [14, 60), rows 10 to 13 end, rows 50 to 59 start, and rows 14 to 49
            // run on untouched.
            if (top < state.top)
                StartSpans(rc, column, top, state.top, picture, region);
            else
                EndSpans(rc, column, state.top, top);
            if (state.bottom < bottom)
                StartSpans(rc, column, state.bottom, bottom, picture, region);
            else
                EndSpans(rc, column, bottom, state.bottom);
        } else {
            StartSpans(rc, column, top, bottom, picture, region);
        }
        state.top = static_cast<std::int16_t>(top);
        state.bottom = static_cast<std::int16_t>(bottom);
        return;
    }
    if (!hadRows || state.top < 0 || state.bottom > rc.view->height) return;
    EndSpans(rc, column, state.top, state.bottom);
    state.top = static_cast<std::int16_t>(top);
    state.bottom = static_cast<std::int16_t>(bottom);
}

// Sky is drawn at once in each column, so no state is kept between columns.
void EdgeSky(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState&, const Picture*,
             Region*) {
    if (top < bottom) DrawSkyColumn(rc, column, top, bottom);
}

void EdgeCeilingLink(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState&,
                     const Picture*, Region* region) {
    OpenLinkedRows(rc, rc.ceilingLinkLevel, region->above, column, top, bottom, region);
}

void EdgeFloorLink(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState&,
                   const Picture*, Region* region) {
    OpenLinkedRows(rc, rc.floorLinkLevel, region->below, column, top, bottom, region);
}

// A link wins over the texture, and sky is the fallback when there is no drawable picture.
SurfaceEdge ChooseCeilingEdge(const Region& region) {
    if (region.above) return EdgeCeilingLink;
    const TextureRef& ref = region.ceilingTexture;
    return ref.texture && PictureDrawable(ref.picture) ? EdgeSpans : EdgeSky;
}

SurfaceEdge ChooseFloorEdge(const Region& region) {
    if (region.below) return EdgeFloorLink;
    const TextureRef& ref = region.floorTexture;
    return ref.texture && PictureDrawable(ref.picture) ? EdgeSpans : EdgeSky;
}

void ForgetLinkLevels(RenderContext& rc) {
    rc.ceilingLinkLevel = nullptr;
    rc.floorLinkLevel = nullptr;
}
