// Floors and ceilings. The wall drawers hand each surface's rows to its edge handler
// one column at a time; spans start on the column where a row enters the surface and
// are drawn, in one go, on the column where it leaves.
#include "render/flats.h"

#include <algorithm>
#include <vector>

#include "base/fatal.h"
#include "base/wrap.h"
#include "render/spans.h"
#include "render/texels.h"
#include "render/views.h"
#include "render/walls.h"
#include "world/palette.h"

namespace {

ClipLevel* ceilingLinkLevel;
ClipLevel* floorLinkLevel;

// The depth of a row (and its depth shade) for the plane height it was last set up for.
// Rows are set up again for every region whose spans they carry, and neighbouring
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
struct DepthKey {
    Fixed eyeZ;
    Fixed focalLengthY;
    Fixed shadeDistance;
    std::int32_t horizonRow;
    bool operator==(const DepthKey&) const = default;
};

std::vector<RowDepth> rowDepths;
std::uint32_t depthGeneration = 1;
DepthKey depthKey{};

// Starts afresh when the view's projection differs from the one the depths were found for.
void CheckRowDepths() {
    const View& v = *currentView;
    const DepthKey key{v.eyeZ, v.focalLengthY, v.shadeDistance, v.horizonRow};
    if (key == depthKey && rowDepths.size() >= static_cast<std::size_t>(std::max<std::int32_t>(v.height, 0))) return;
    depthKey = key;
    if (rowDepths.size() < static_cast<std::size_t>(std::max<std::int32_t>(v.height, 0)))
        rowDepths.assign(static_cast<std::size_t>(v.height), RowDepth{});
    depthGeneration += 1;
    if (depthGeneration == 0) {
        std::fill(rowDepths.begin(), rowDepths.end(), RowDepth{});
        depthGeneration = 1;
    }
}

RowDepth& DepthOfRow(std::int32_t y, Fixed h) {
    RowDepth& row = rowDepths[static_cast<std::size_t>(y)];
    if (row.generation != depthGeneration || row.height != h) {
        row.generation = depthGeneration;
        row.shadeKnown = false;
        row.height = h;
        row.depth = FlatRowDepth(y, h);
    }
    return row;
}

// Sets row y up for drawing the given region's plane with picture p, a flat 2^k square.
void SetUpRow(SpanDraw& span, std::int32_t y, const Picture& p, std::int32_t k, Region* region) {
    const View& v = *currentView;
    const Fixed h = y < v.horizonRow ? region->ceilingHeight : region->floorHeight;
    span.region = region;
    span.texture = p.pixels;
    span.shift = static_cast<std::int16_t>(k);
    RowDepth& row = DepthOfRow(y, h);
    const Fixed d = row.depth;
    Fixed light = IntToFixed(region->lightAdjust);
    if (!(region->flags & FLAG_FULL_BRIGHT)) {
        if (!row.shadeKnown) {
            row.shade = DepthShade(d);
            row.shadeKnown = true;
        }
        light = FixAdd(light, row.shade);
    }
    span.shade = ShadeMap(WallShadeStep(light));
    const Fixed e = FixMul(d, EDGE_RAY_RATIO);
    const Point& eye = *v.object->position;
    const Fixed u = FixAdd(eye.x, FixMul(e, v.leftRayX));
    const Fixed w = FixAdd(FixNeg(eye.y), FixMul(e, v.leftRayY));
    span.packedStart = PackTextureCoordinates(u, w, k);
    span.packedStep = PackTextureCoordinates(FixMul(e, v.rayStepX), FixMul(e, v.rayStepY), k);
}

void StartSpans(std::int32_t column, std::int32_t from, std::int32_t to, const Picture* picture, Region* region) {
    if (from >= to) return;
    CheckRowDepths();
    const std::int32_t k = FlatShift(*picture);
    for (std::int32_t y = from; y < to; ++y) {
        SpanDraw& span = rowSpans[y];
        span.startColumn = static_cast<std::uint16_t>(column);
        if (span.region == region || y == currentView->horizonRow) continue;
        SetUpRow(span, y, *picture, k, region);
    }
}

void EndSpans(std::int32_t column, std::int32_t from, std::int32_t to) {
    for (std::int32_t y = from; y < to; ++y) {
        SpanDraw& span = rowSpans[y];
        if (y != currentView->horizonRow && column > span.startColumn && span.texture) {
            span.dest = currentView->rows[y] + span.startColumn;
            span.count = static_cast<std::uint16_t>(column - span.startColumn);
            DrawSpan(span);
        }
        span.startColumn = static_cast<std::uint16_t>(column);
    }
}

void OpenLinkedRows(ClipLevel*& cache, Region* linked, std::int32_t column, std::int32_t top, std::int32_t bottom,
                    Region* region) {
    if (top >= bottom || !linked) return;
    ClipLevel* level = nullptr;
    if (cache && cache->excludedRegion == region && cache->region == linked) {
        level = cache;
    } else {
        const std::int32_t current = static_cast<std::int32_t>(currentLevel - clipLevels);
        for (std::int32_t i = levelCount - 1; i > current; --i) {
            if (clipLevels[i].excludedRegion == region && clipLevels[i].region == linked) {
                level = &clipLevels[i];
                break;
            }
        }
    }
    if (!level) {
        level = &clipLevels[levelCount];
        levelCount += 1;
        if (levelCount >= CLIP_LEVEL_SLOTS) FatalError(ERR_OUT_OF, "Levels");
        level->excludedRegion = region;
        level->region = linked;
        level->closedColumns = currentView->width;
        for (std::int32_t x = 0; x < currentView->width; ++x) level->clip[x] = ColumnClip{0, 0};
    }
    ColumnClip& clip = level->clip[column];
    if (clip.top >= clip.bottom) {
        clip.top = static_cast<std::int16_t>(top);
        clip.bottom = static_cast<std::int16_t>(bottom);
        level->closedColumns -= 1;
    }
    cache = level;
}

}  // namespace

Fixed FlatRowDepth(std::int32_t y, Fixed h) {
    return FixMul(FixDivWide(std::int64_t{currentView->eyeZ} - h, IntToFixed(y - currentView->horizonRow)),
                  currentView->focalLengthY);
}

void EdgeSpans(std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState& state, const Picture* picture,
               Region* region) {
    const bool hadRows = state.top < state.bottom;
    if (top < bottom) {
        if (!picture) return;
        // The same rows as in the previous column: every span goes on.
        if (top == state.top && bottom == state.bottom) return;
        if (hadRows && (top >= state.bottom || bottom <= state.top)) {
            // The surface moved to rows it did not have in the previous column.
            EndSpans(column, state.top, state.bottom);
            StartSpans(column, top, bottom, picture, region);
        } else if (hadRows) {
            if (top < state.top)
                StartSpans(column, top, state.top, picture, region);
            else
                EndSpans(column, state.top, top);
            if (state.bottom < bottom)
                StartSpans(column, state.bottom, bottom, picture, region);
            else
                EndSpans(column, bottom, state.bottom);
        } else {
            StartSpans(column, top, bottom, picture, region);
        }
        state.top = static_cast<std::int16_t>(top);
        state.bottom = static_cast<std::int16_t>(bottom);
        return;
    }
    if (!hadRows || state.top < 0 || state.bottom > currentView->height) return;
    EndSpans(column, state.top, state.bottom);
    state.top = static_cast<std::int16_t>(top);
    state.bottom = static_cast<std::int16_t>(bottom);
}

void EdgeSky(std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState&, const Picture*, Region*) {
    if (top < bottom) DrawSkyColumn(column, top, bottom);
}

void EdgeCeilingLink(std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState&, const Picture*,
                     Region* region) {
    OpenLinkedRows(ceilingLinkLevel, region->above, column, top, bottom, region);
}

void EdgeFloorLink(std::int32_t column, std::int32_t top, std::int32_t bottom, EdgeState&, const Picture*,
                   Region* region) {
    OpenLinkedRows(floorLinkLevel, region->below, column, top, bottom, region);
}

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

void ForgetLinkLevels() {
    ceilingLinkLevel = nullptr;
    floorLinkLevel = nullptr;
}
