// Wall rendering: each wall node is drawn column by column from its first to its end
// column; the rows above and below the wall go to the floor and ceiling handlers, and
// the column's open interval in the current clip level narrows to what is left.
#include "render/walls.h"

#include <algorithm>
#include <array>

#include "base/wrap.h"
#include "render/context.h"
#include "render/fill.h"
#include "render/flats.h"
#include "render/shading.h"
#include "render/sky.h"
#include "render/sprites.h"
#include "render/texels.h"
#include "world/palette.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

struct EdgeLine {
    Fixed y;
    Fixed step;
};

EdgeLine LineOf(const View& view, Fixed scale, Fixed scaleStep, Fixed h) {
    const Fixed above = FixSub(view.eyeZ, h);
    return {FixAdd(IntToFixed(view.horizonRow), FixMul(scale, above)), FixMul(scaleStep, above)};
}

// The picture a texture reference draws, or null when it has none that can be drawn.
const Picture* DrawnPicture(const TextureRef& ref) {
    return ref.texture && PictureDrawable(ref.picture) ? ref.picture : nullptr;
}

// A wall part's picture with its row mask, worked out once per wall.
struct PartPicture {
    const Picture* picture;
    std::uint16_t mask;
};

PartPicture PartOf(const TextureRef& ref) {
    const Picture* p = DrawnPicture(ref);
    return {p, static_cast<std::uint16_t>(p ? (1 << WrapShift(*p)) - 1 : 0)};
}

// The row step and the texture column of a wall column: the same for every part of the
// column. They take two divisions, so the wall loops work them out one column ahead,
// before the current column is drawn, where the divisions run alongside its pixels
// instead of holding up the start of the next column.
struct ColumnTexture {
    Fixed vStep;
    std::int32_t textureColumn;
};

ColumnTexture TextureOf(const Wall& wall, const Region& nearRegion, Fixed floorY, Fixed ceilingY, Fixed a, Fixed b) {
    const Fixed vStep =
        FixDivWide(std::int64_t{nearRegion.ceilingHeight} - nearRegion.floorHeight, std::int64_t{floorY} - ceilingY);
    const Fixed u = WallParameter(a, b);
    return {vStep, FixAdd(FixMul(u, wall.length), wall.textureOffsetX) >> 16};
}

// What a wall column needs to draw its textured parts.
struct WallColumn {
    const View* view;
    const Wall* wall;
    std::int32_t column;
    const std::uint8_t* shade;
    ColumnTexture texture;
};

// Fills `draw` for rows [r0, r1) of a part's picture, anchored at the exact edge line y.
void PrepareRun(ColumnDraw& draw, const WallColumn& wc, const PartPicture& part, std::int32_t r0, std::int32_t r1,
                Fixed y) {
    const Picture& p = *part.picture;
    draw.source = p.pixels + WrappedColumnOffset(p, wc.texture.textureColumn);
    draw.v = FixAdd(FixMul(FixSub(IntToFixed(r0 + 1), y), wc.texture.vStep), wc.wall->textureOffsetY);
    draw.vStep = wc.texture.vStep;
    draw.dest = wc.view->rows[r0] + wc.column;
    draw.stride = static_cast<std::uint16_t>(wc.view->width);
    draw.count = static_cast<std::uint16_t>(r1 - r0);
    draw.mask = part.mask;
    draw.shade = wc.shade;
}

// A wall part: its picture's texels, or the sky where it has no picture.
void DrawWallPart(RenderContext& rc, const WallColumn& wc, const PartPicture& part, std::int32_t r0, std::int32_t r1,
                  Fixed y) {
    if (r1 <= r0) return;
    if (!part.picture) {
        DrawSkyColumn(rc, wc.column, r0, r1);
        return;
    }
    if (RowsHidden(rc, wc.column, r0, r1)) return;
    ColumnDraw draw;
    PrepareRun(draw, wc, part, r0, r1, y);
    DrawRun(rc, draw, wc.column);
}

struct Surface {
    SurfaceEdge edge;
    EdgeState state;
    const Picture* picture;
};

Surface CeilingSurface(const Region& region) {
    return {ChooseCeilingEdge(region), {0, 0}, DrawnPicture(region.ceilingTexture)};
}

Surface FloorSurface(const Region& region) {
    return {ChooseFloorEdge(region), {0, 0}, DrawnPicture(region.floorTexture)};
}

void Pass(RenderContext& rc, Surface& s, std::int32_t column, std::int32_t top, std::int32_t bottom, Region* region) {
    // A floor or ceiling whose rows are those of the previous column has nothing to do
    // (as EdgeSpans would find): the common case is settled without the call.
    if (s.edge == EdgeSpans && s.picture && top < bottom && top == s.state.top && bottom == s.state.bottom) return;
    s.edge(rc, column, top, bottom, s.state, s.picture, region);
}

void Flush(RenderContext& rc, Surface& s, std::int32_t column, Region* region) {
    if (s.state.top < s.state.bottom) s.edge(rc, column, 0, 0, s.state, s.picture, region);
}

// A column's interval only ever narrows: the new rows are kept inside the old ones, so
// that inverted geometry can never open rows outside the view.
void Narrow(ColumnClip& clip, std::int32_t top, std::int32_t bottom) {
    const std::int32_t lo = clip.top;
    const std::int32_t hi = clip.bottom;
    clip.top = static_cast<std::int16_t>(std::clamp(top, lo, hi));
    clip.bottom = static_cast<std::int16_t>(std::clamp(bottom, lo, hi));
}

// The rows of one wall column, as edge lines cut to the open rows: the near ceiling c and
// floor f, and for a two-sided wall the far ceiling u and floor l.
struct ColumnRows {
    std::int32_t c, f, u, l;
};

// The ceiling and floor halves of a wall column's clip, for the solid and the two-sided
// walls alike. The rows above the ceiling edge, within the open rows [top, bottom), go to
// the ceiling's edge handler, those below the floor edge to the floor's; an edge at or
// beyond the open rows ends its surface's spans instead. A two-sided wall's far lines
// follow the near ones into the open rows. False when the whole wall lies below the open
// rows with the camera above the near ceiling, or above them with the camera at or below
// the near floor: the column is then skipped, with the rows as they were at that point.
template <bool TWO_SIDED>
bool ClipColumn(RenderContext& rc, Surface& ceiling, Surface& floor, Region* nearRegion, Fixed cameraZ, std::int32_t k,
                std::int32_t top, std::int32_t bottom, ColumnRows& r) {
    if (r.c <= top) {
        Flush(rc, ceiling, k, nearRegion);
        r.c = top;
        if (TWO_SIDED && top >= r.u) {
            r.u = top;
            if (top >= r.l) r.l = top;
        }
    } else {
        if (r.c > bottom) {
            if (cameraZ > nearRegion->ceilingHeight) return false;
            if (TWO_SIDED)
                r.c = r.f = r.u = r.l = bottom;
            else
                r.c = bottom;
        }
        Pass(rc, ceiling, k, top, r.c, nearRegion);
    }
    if (r.f >= bottom) {
        Flush(rc, floor, k, nearRegion);
        r.f = bottom;
        if (TWO_SIDED && bottom <= r.l) {
            r.l = bottom;
            if (bottom <= r.u) r.u = bottom;
        }
    } else {
        if (r.f < top) {
            if (cameraZ <= nearRegion->floorHeight) return false;
            if (TWO_SIDED)
                r.f = r.c = r.u = r.l = top;
            else
                r.f = top;
        }
        Pass(rc, floor, k, r.f, bottom, nearRegion);
    }
    return true;
}

// The probe's point in column k: which part of the column's open rows [top, bottom) it
// lies in, once the column's rows are known; the first surface met is kept. Two-sided, the
// rows [u, l) between the parts show the middle picture when there is one, else what lies
// behind.
void NoteProbeRows(const RenderContext& rc, Probe& probe, const VDraw& node, std::int32_t k, std::int32_t top,
                   std::int32_t bottom, const ColumnRows& r, bool twoSided, bool middleShown, const Surface& ceiling,
                   const Surface& floor, Region* nearRegion, Wall* wall) {
    if (!probe.active || probe.surface != PROBE_SURFACE_NONE || k != probe.column) return;
    const std::int32_t y = probe.row;
    if (y < top || y >= bottom) return;
    std::uint8_t surface = PROBE_SURFACE_NONE;
    if (y < r.c)
        surface = ceiling.edge == EdgeSky ? PROBE_SURFACE_SKY : PROBE_SURFACE_CEILING;
    else if (y >= r.f)
        surface = floor.edge == EdgeSky ? PROBE_SURFACE_SKY : PROBE_SURFACE_FLOOR;
    else if (!twoSided)
        surface = PROBE_SURFACE_MIDDLE;
    else if (y < r.u)
        surface = PROBE_SURFACE_UPPER;
    else if (y >= r.l)
        surface = PROBE_SURFACE_LOWER;
    else if (middleShown)
        surface = PROBE_SURFACE_MIDDLE;
    if (surface == PROBE_SURFACE_NONE) return;
    probe.surface = surface;
    probe.surfaceRegion = nearRegion;
    probe.surfaceWall = wall;
    const View& view = *rc.view;
    if (surface == PROBE_SURFACE_CEILING || surface == PROBE_SURFACE_FLOOR) {
        const Fixed h = surface == PROBE_SURFACE_CEILING ? nearRegion->ceilingHeight : nearRegion->floorHeight;
        probe.surfaceDepth = y != view.horizonRow ? FlatRowDepth(view, y, h) : 0;
    } else if (surface != PROBE_SURFACE_SKY) {
        probe.surfaceDepth = NodeDepthAt(node, k);
    }
}

// One column to the right. The additions wrap like the 32-bit registers they were
// made for, whatever the geometry.
void Step(Fixed& value, Fixed step) { value = FixAdd(value, step); }

Fixed Stepped(Fixed value, Fixed step) {
    Step(value, step);
    return value;
}

// The texture of the column after the current one.
ColumnTexture NextTexture(const Wall& wall, const Region& nearRegion, const WallLines& lines, Fixed a, Fixed b,
                          const VDraw& node) {
    return TextureOf(wall, nearRegion, Stepped(lines.floorY, lines.floorYStep),
                     Stepped(lines.ceilingY, lines.ceilingYStep), Stepped(a, node.firstOffsetStep),
                     Stepped(b, node.secondOffsetStep));
}

void Advance(WallLines& lines, Fixed& a, Fixed& b, const VDraw& node) {
    Step(lines.scale, lines.scaleStep);
    Step(lines.floorY, lines.floorYStep);
    Step(lines.ceilingY, lines.ceilingYStep);
    Step(lines.lowerY, lines.lowerYStep);
    Step(lines.upperY, lines.upperYStep);
    Step(lines.light, lines.lightStep);
    Step(a, node.firstOffsetStep);
    Step(b, node.secondOffsetStep);
}

}  // namespace

WallLines SetUpWallLines(const View& view, const VDraw& node, const Wall& wall, const Region& nearRegion,
                         const Region* farRegion) {
    WallLines w{};
    const Fixed focal = view.focalLengthY;
    const Fixed columns = IntToFixed(node.endColumn - node.firstColumn);
    w.scale = FixDiv(focal, node.leftDepth);
    w.scaleStep = FixDiv(FixSub(FixDiv(focal, node.rightDepth), w.scale), columns);

    const EdgeLine fy = LineOf(view, w.scale, w.scaleStep, nearRegion.floorHeight);
    const EdgeLine cy = LineOf(view, w.scale, w.scaleStep, nearRegion.ceilingHeight);
    EdgeLine ly = fy;
    EdgeLine uy = cy;
    if (farRegion) {
        if (farRegion->floorHeight <= nearRegion.floorHeight)
            ly = fy;
        else if (farRegion->floorHeight < nearRegion.ceilingHeight)
            ly = LineOf(view, w.scale, w.scaleStep, farRegion->floorHeight);
        else
            ly = cy;
        if (farRegion->ceilingHeight >= nearRegion.ceilingHeight)
            uy = cy;
        else if (farRegion->ceilingHeight > nearRegion.floorHeight)
            uy = LineOf(view, w.scale, w.scaleStep, farRegion->ceilingHeight);
        else
            uy = fy;
    }
    w.floorY = fy.y;
    w.floorYStep = fy.step;
    w.ceilingY = cy.y;
    w.ceilingYStep = cy.step;
    w.lowerY = ly.y;
    w.lowerYStep = ly.step;
    w.upperY = uy.y;
    w.upperYStep = uy.step;

    w.light = IntToFixed(wall.lightAdjust);
    w.lightStep = 0;
    if (!(wall.flags & FLAG_FULL_BRIGHT)) {
        w.light = FixAdd(w.light, DepthShade(view, node.leftDepth));
        w.lightStep = DepthShade(view, FixDivWide(std::int64_t{node.rightDepth} - node.leftDepth, columns));
    }
    return w;
}


void DrawSolidWall(RenderContext& rc, VDraw* node) {
    const View& view = *rc.view;
    Wall* wall = static_cast<Wall*>(node->item);
    Region* nearRegion = wall->front;
    MarkTextureDrawn(&wall->middleTexture);
    MarkTextureDrawn(&nearRegion->floorTexture);
    MarkTextureDrawn(&nearRegion->ceilingTexture);
    Surface ceiling = CeilingSurface(*nearRegion);
    Surface floor = FloorSurface(*nearRegion);
    const PartPicture picture = PartOf(wall->middleTexture);
    WallLines lines = SetUpWallLines(view, *node, *wall, *nearRegion, nullptr);
    Fixed a = node->firstOffset;
    Fixed b = node->secondOffset;
    const Fixed cameraZ = view.object->z;
    ClipLevel& level = *rc.currentLevel;
    ColumnClip* clips = level.clip;

    Probe& probe = rc.probe;
    const ColumnClip probeBefore = probe.active ? clips[probe.column] : ColumnClip{0, 0};

    ColumnTexture next = TextureOf(*wall, *nearRegion, lines.floorY, lines.ceilingY, a, b);
    for (std::int32_t k = node->firstColumn; k < node->endColumn; ++k, Advance(lines, a, b, *node)) {
        const ColumnTexture texture = next;
        next = NextTexture(*wall, *nearRegion, lines, a, b, *node);
        ColumnClip& clip = clips[k];
        const std::int32_t top = clip.top;
        const std::int32_t bottom = clip.bottom;
        if (top >= bottom) {
            Flush(rc, ceiling, k, nearRegion);
            Flush(rc, floor, k, nearRegion);
            continue;
        }
        ColumnRows r{lines.ceilingY >> 16, lines.floorY >> 16, 0, 0};
        if (ClipColumn<false>(rc, ceiling, floor, nearRegion, cameraZ, k, top, bottom, r)) {
            NoteProbeRows(rc, probe, *node, k, top, bottom, r, false, false, ceiling, floor, nearRegion, wall);
            if (r.f > r.c) {
                const WallColumn wc{&view, wall, k, ShadeMap(rc, lines.light >> 16), texture};
                DrawWallPart(rc, wc, picture, r.c, r.f, lines.ceilingY);
            }
            Narrow(clip, r.f, r.c);
        }
        level.closedColumns += 1;
    }
    Flush(rc, ceiling, node->endColumn, nearRegion);
    Flush(rc, floor, node->endColumn, nearRegion);

    if (probe.active && probeBefore.top < probeBefore.bottom) {
        const ColumnClip& now = clips[probe.column];
        if (now.top >= now.bottom && now.top >= probe.row && now.bottom < probe.row) {
            probe.kind = PROBE_WALL;
            probe.entity = wall;
            probe.depth = NodeDepthAt(*node, probe.column);
            probe.active = 0;
        }
    }
}

void DrawTwoSidedWall(RenderContext& rc, VDraw* node) {
    const View& view = *rc.view;
    Wall* wall = static_cast<Wall*>(node->item);
    const bool reversed = (node->flags & NODE_REVERSED) != 0;
    Region* nearRegion = reversed ? wall->back : wall->front;
    Region* farRegion = reversed ? wall->front : wall->back;
    MarkTextureDrawn(&wall->upperTexture);
    MarkTextureDrawn(&wall->middleTexture);
    MarkTextureDrawn(&wall->lowerTexture);
    MarkTextureDrawn(&nearRegion->floorTexture);
    MarkTextureDrawn(&nearRegion->ceilingTexture);
    Surface ceiling = CeilingSurface(*nearRegion);
    Surface floor = FloorSurface(*nearRegion);
    const PartPicture upper = PartOf(wall->upperTexture);
    const PartPicture middle = PartOf(wall->middleTexture);
    const PartPicture lower = PartOf(wall->lowerTexture);
    WallLines lines = SetUpWallLines(view, *node, *wall, *nearRegion, farRegion);
    Fixed a = FixAdd(node->firstOffset, node->firstOffsetStep);
    Fixed b = FixAdd(node->secondOffset, node->secondOffsetStep);
    const Fixed cameraZ = view.object->z;
    ClipLevel& level = *rc.currentLevel;
    ColumnClip* clips = level.clip;
    const bool seeThrough = (wall->flags & (WALL_MASKED | WALL_TRANSLUCENT)) != 0;
    const bool translucent = (wall->flags & WALL_TRANSLUCENT) != 0;
    bool openingSeen = false;

    // Whether the middle picture's column last asked about has no hole: magnified walls
    // show each picture column over several view columns.
    const std::uint8_t* lastMiddleColumn = nullptr;
    bool lastMiddleHoleless = false;
    auto holeless = [&](const std::uint8_t* column) {
        if (column != lastMiddleColumn) {
            lastMiddleColumn = column;
            lastMiddleHoleless = ColumnOpaque(column, middle.mask + 1u);
        }
        return lastMiddleHoleless;
    };

    // An opening between regions whose floor and ceiling the far one does not narrow, with
    // no middle picture, draws no texel: its columns need no texture.
    const bool textured = middle.picture || (farRegion && (farRegion->ceilingHeight < nearRegion->ceilingHeight ||
                                                           farRegion->floorHeight > nearRegion->floorHeight));
    ColumnTexture next = textured ? TextureOf(*wall, *nearRegion, lines.floorY, lines.ceilingY, a, b) : ColumnTexture{};
    for (std::int32_t k = node->firstColumn; k < node->endColumn; ++k, Advance(lines, a, b, *node)) {
        const ColumnTexture texture = next;
        if (textured) next = NextTexture(*wall, *nearRegion, lines, a, b, *node);
        ColumnClip& clip = clips[k];
        const std::int32_t top = clip.top;
        const std::int32_t bottom = clip.bottom;
        if (top >= bottom) {
            Flush(rc, ceiling, k, nearRegion);
            Flush(rc, floor, k, nearRegion);
            continue;
        }
        ColumnRows r{lines.ceilingY >> 16, lines.floorY >> 16, lines.upperY >> 16, lines.lowerY >> 16};
        bool closes = !seeThrough;
        const bool skipped = !ClipColumn<true>(rc, ceiling, floor, nearRegion, cameraZ, k, top, bottom, r);
        if (skipped) {
            r.u = top;
            r.l = bottom;
            openingSeen = true;
        }
        if (!skipped) {
            // Sound geometry already keeps the far lines inside the open rows; an inverted
            // region or a scale out of range must not take them outside.
            r.u = std::clamp(r.u, top, bottom);
            r.l = std::clamp(r.l, top, bottom);
            NoteProbeRows(rc, rc.probe, *node, k, top, bottom, r, true, middle.picture != nullptr, ceiling, floor,
                          nearRegion, wall);
            const WallColumn wc{&view, wall, k, ShadeMap(rc, lines.light >> 16), texture};
            if (r.u > r.c) DrawWallPart(rc, wc, upper, r.c, r.u, lines.ceilingY);
            if (r.f > r.l) DrawWallPart(rc, wc, lower, r.l, r.f, lines.lowerY);
            if (r.l > r.u) {
                if (middle.picture) {
                    ColumnDraw& entry = rc.maskedLines[rc.maskedLineCount];
                    PrepareRun(entry, wc, middle, r.u, r.l, lines.upperY);
                    entry.translucent = translucent ? 1 : 0;
                    if (translucent) entry.shade = world.mixTable;
                    if (seeThrough) {
                        // Queued, and the column stays open for what lies behind. A
                        // picture column without holes (a grate's upright bar) paints
                        // over all of that when the queue is drawn: it is still visited
                        // and counted, but no longer drawn in these rows.
                        if (RowsHidden(rc, k, r.u, r.l)) {
                            entry.count = 0;
                        } else if (!translucent && holeless(entry.source)) {
                            entry.translucent = MASKED_LINE_OPAQUE;
                            rc.rowsHidden = true;
                            ColumnClip& hidden = rc.hiddenRows[k];
                            if (r.l - r.u > hidden.bottom - hidden.top)
                                hidden = ColumnClip{static_cast<std::int16_t>(r.u), static_cast<std::int16_t>(r.l)};
                        }
                        QueueMaskedLine(rc);
                        openingSeen = true;
                    } else {
                        if (!RowsHidden(rc, k, r.u, r.l)) DrawRun(rc, entry, k);
                        closes = true;
                    }
                } else {
                    openingSeen = true;
                }
            }
        }
        if (closes)
            Narrow(clip, r.f, r.c);
        else
            Narrow(clip, r.u, r.l);
        if (clip.top >= clip.bottom) level.closedColumns += 1;
    }
    Flush(rc, ceiling, node->endColumn, nearRegion);
    Flush(rc, floor, node->endColumn, nearRegion);
    // What lies behind shows through the opening, and also through the columns skipped
    // because the camera is above the near ceiling or below the near floor (as when
    // looking down through a floor link): those rows stay open for it.
    if (openingSeen && farRegion) VisitRegion(rc, farRegion);
}
