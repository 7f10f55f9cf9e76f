// Sprites and overlays. Object nodes become queued masked columns, clipped to what
// nearer geometry left open; the queue is drawn farthest first after the view's
// opaque pass. Overlay pictures are drawn straight into the finished view.
#include "render/sprites.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/wrap.h"
#include "render/context.h"
#include "render/fill.h"
#include "render/shading.h"
#include "render/spans.h"
#include "render/texels.h"
#include "world/memory.h"
#include "world/palette.h"
#include "world/textures.h"

void QueueMaskedLine(RenderContext& rc) {
    rc.maskedLineCount += 1;
    if (rc.maskedLineCount < rc.wlineLimit) [[likely]]
        return;
    // The queue is full (stacked grates with objects in front). First the entries that draw
    // nothing (columns a queued column without holes paints over) make room: without them
    // the view draws the same pixels. Only when that leaves little room does the queue grow
    // to twice its entries, so that the view is still drawn whole.
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < rc.maskedLineCount; ++i)
        if (rc.maskedLines[i].count != 0) rc.maskedLines[kept++] = rc.maskedLines[i];
    rc.maskedLinesDropped += rc.maskedLineCount - kept;
    rc.maskedLineCount = kept;
    if (rc.wlineLimit - kept > rc.wlineLimit / 32) return;
    const std::int32_t grown = rc.wlineLimit * 2;
    auto* lines =
        static_cast<ColumnDraw*>(EngineAlloc(std::int64_t{grown} * static_cast<std::int64_t>(sizeof(ColumnDraw))));
    std::memcpy(static_cast<void*>(lines), rc.maskedLines, static_cast<std::size_t>(kept) * sizeof(ColumnDraw));
    MemFree(rc.maskedLines);
    rc.maskedLines = lines;
    rc.wlineLimit = grown;
}

void DrawSprite(RenderContext& rc, VDraw* node) {
    Object* obj = static_cast<Object*>(node->item);
    TextureRef& ref = obj->texture;
    if (ref.texture) MarkTextureDrawn(&ref);
    const Picture* pic = node->picture;
    if (!PictureDrawable(pic)) return;
    const View& view = *rc.view;
    const bool translucent = (obj->flags & OBJ_TRANSLUCENT) != 0;
    const Fixed depth = node->leftDepth;
    const Fixed scale = FixDiv(view.focalLengthY, depth);

    const Fixed topZ = FixAdd(IntToFixed(pic->originY), obj->z);
    const Fixed d = FixSub(view.eyeZ, topZ);
    const Fixed horizon = IntToFixed(view.horizonRow);
    const Fixed bottom = FixAdd(horizon, FixMul(scale, FixAdd(d, IntToFixed(pic->height))));
    if (bottom <= 0) return;
    const Fixed top = FixAdd(horizon, FixMul(scale, d));
    if (top >= IntToFixed(view.height)) return;
    if (bottom <= top) return;

    const Fixed vStep = FixDivWide(IntToFixed(pic->height), std::int64_t{bottom} - top);
    Fixed u = node->firstOffset;
    const Fixed uStep = node->firstOffsetStep;

    const std::uint8_t* map;
    if (translucent) {
        map = world.mixTable;
    } else {
        std::int32_t s = obj->lightAdjust;
        if (!(obj->flags & FLAG_FULL_BRIGHT)) s += static_cast<std::int16_t>(DepthShade(view, depth) >> 16);
        map = ShadeMap(rc, s);
    }
    const std::uint16_t mask = static_cast<std::uint16_t>((1 << std::clamp<std::int32_t>(pic->heightShift, 0, 8)) - 1);
    const ColumnClip* clips = rc.currentLevel->clip;

    for (std::int32_t c = node->firstColumn; c < node->endColumn; ++c, u = FixAdd(u, uStep)) {
        const std::int32_t y0 = std::max<std::int32_t>(static_cast<std::int16_t>(top >> 16), clips[c].top);
        const std::int32_t y1 = std::min<std::int32_t>(static_cast<std::int16_t>(bottom >> 16), clips[c].bottom);
        const std::int32_t n = y1 - y0;
        if (n <= 0) continue;
        std::int32_t pc = static_cast<std::int16_t>(u >> 16);
        if (node->mirrored) pc = pic->width - 1 - pc;
        pc = std::clamp<std::int32_t>(pc, 0, pic->width - 1);
        ColumnDraw& entry = rc.maskedLines[rc.maskedLineCount];
        entry.source = pic->pixels + static_cast<std::int64_t>(pc) * pic->height;
        entry.v = FixMul(vStep, FixSub(IntToFixed(y0 + 1), top));
        entry.dest = view.rows[y0] + c;
        entry.shade = map;
        entry.mask = mask;
        entry.vStep = vStep;
        entry.stride = static_cast<std::uint16_t>(view.width);
        entry.count = static_cast<std::uint16_t>(n);
        entry.translucent = translucent ? 1 : 0;
        KeepColumnInPicture(entry, *pic, pc);
        // Counted, but not drawn where a queued column without holes paints over it.
        if (RowsHidden(rc, c, y0, y1)) entry.count = 0;
        QueueMaskedLine(rc);
    }

    Probe& probe = rc.probe;
    if (probe.active && probe.column >= node->firstColumn && probe.column < node->endColumn) {
        // Only where the sprite shows: within its rows and the column's rows still open.
        const Fixed row = IntToFixed(probe.row);
        const ColumnClip& open = clips[probe.column];
        if (row >= top && row < bottom && probe.row >= open.top && probe.row < open.bottom) {
            probe.active = 0;
            probe.kind = PROBE_OBJECT;
            probe.entity = obj;
            probe.depth = depth;
        }
    }
}

namespace {

// Whether a masked column reads its picture rows in order without passing the row mask,
// so that it reads only the rows from its first to its last. A run that does not reads
// rows all round its picture column, and the column holds all mask + 1 of them (the row
// mask of a wall's picture is never taller than the picture, and KeepColumnInPicture
// narrows that of any other run that wraps).
bool ReadsRowsInRange(const ColumnDraw& run) {
    if (run.count == 0 || run.v < 0 || run.vStep < 0) return false;
    const std::int64_t end = std::int64_t{run.v} + std::int64_t{run.vStep} * (run.count - 1);
    return end < (std::int64_t{(run.mask & 0xFF) + 1} << 16);
}

// A masked column that reads its picture rows in range leaves alone the pixels at either
// end that read transparent texels: the run is narrowed to the pixels that read rows from
// the first to the last opaque texel in its range. Only rows the run reads anyway, and
// those between them, are looked at.
void TrimTransparentEnds(ColumnDraw& run) {
    if (run.vStep <= 0) return;
    const std::int64_t end = std::int64_t{run.v} + std::int64_t{run.vStep} * (run.count - 1);
    const std::int32_t firstRow = run.v >> 16;
    const std::int32_t lastRow = static_cast<std::int32_t>(end >> 16);
    const std::uint8_t* texels = run.source;
    // Eight texels at a time over the transparent runs, then one by one.
    std::int32_t a = firstRow;
    for (std::uint64_t word = 0; a + 8 <= lastRow + 1; a += 8) {
        std::memcpy(&word, texels + a, 8);
        if (word != 0) break;
    }
    while (a <= lastRow && texels[a] == 0) ++a;
    if (a > lastRow) {
        run.count = 0;
        return;
    }
    std::int32_t b = lastRow;
    for (std::uint64_t word = 0; b - 8 >= a; b -= 8) {
        std::memcpy(&word, texels + b - 7, 8);
        if (word != 0) break;
    }
    while (texels[b] == 0) --b;
    // Pixel i reads row (v + i * vStep) >> 16: row firstRow + i at one row a pixel (an
    // overlay at its own size).
    const std::int64_t step = run.vStep;
    std::int64_t first = a - firstRow;
    std::int64_t last = b - firstRow;
    if (step != FIX_ONE) {
        first = a == firstRow ? 0 : ((std::int64_t{a} << 16) - run.v + step - 1) / step;
        last = b == lastRow ? run.count - 1 : ((std::int64_t{b + 1} << 16) - 1 - run.v) / step;
    }
    if (last < first) {
        run.count = 0;
        return;
    }
    run.dest += first * run.stride;
    run.v = static_cast<Fixed>(run.v + first * step);
    run.count = static_cast<std::uint16_t>(last - first + 1);
}

// A masked column that reads its picture rows in range, at most one row per pixel (a
// see-through wall seen from near): where the eight rows from the one the next pixel
// reads are all transparent, the next eight pixels, which read among them, are passed
// over at once. Only rows the run reads anyway are looked at.
bool ReadsRowsSlowly(const ColumnDraw& run) {
    return run.count != 0 && run.vStep > 0 && run.vStep <= FIX_ONE && ReadsRowsInRange(run);
}

void DrawMaskedSlowRows(const ColumnDraw& run) {
    const std::uint8_t* const texels = run.source;
    const std::uint8_t* const shade = run.shade;
    std::uint8_t* dest = run.dest;
    const std::size_t stride = run.stride;
    const std::uint32_t step = static_cast<std::uint32_t>(run.vStep);
    std::uint32_t pos = static_cast<std::uint32_t>(run.v);
    const std::uint32_t lastRow = (pos + step * (run.count - 1u)) >> 16;
    std::uint32_t n = run.count;
    while (n >= 8) {
        const std::uint32_t row = pos >> 16;
        if (row + 7 <= lastRow) {
            std::uint64_t word;
            std::memcpy(&word, texels + row, 8);
            if (word == 0) {
                dest += 8 * stride;
                pos += 8 * step;
                n -= 8;
                continue;
            }
        }
        for (int i = 0; i < 8; ++i, dest += stride, pos += step) {
            const std::uint8_t t = texels[pos >> 16];
            if (t != 0) *dest = shade[t];
        }
        n -= 8;
    }
    for (; n; --n, dest += stride, pos += step) {
        const std::uint8_t t = texels[pos >> 16];
        if (t != 0) *dest = shade[t];
    }
}

}  // namespace

void DrawQueuedColumn(const ColumnDraw& entry) {
    if (entry.translucent == MASKED_LINE_OPAQUE) {
        DrawColumnPixels(entry);
    } else if (entry.translucent) {
        DrawTranslucentColumn(entry);
    } else if (!ReadsRowsInRange(entry)) {
        // It reads rows all round its picture column, which holds every one of them.
        DrawMaskedWholeColumn(entry);
    } else {
        ColumnDraw run = entry;
        TrimTransparentEnds(run);
        if (ReadsRowsSlowly(run))
            DrawMaskedSlowRows(run);
        else
            DrawMaskedColumn(run);
    }
}

void DrawQueuedSprites(RenderContext& rc) {
    for (std::int32_t i = rc.maskedLineCount - 1; i >= 0; --i) {
        const ColumnDraw& entry = rc.maskedLines[i];
        if (entry.count == 0) continue;
        DrawQueuedRun(rc, entry);
    }
}

namespace {

// A masked column that reads one picture row per pixel, in order and without wrapping (an
// overlay at its own size): the texels are taken eight at a time, and eight that are all
// opaque are drawn without looking at each one, eight that are all transparent skipped.
void DrawMaskedRows(const ColumnDraw& run) {
    const std::uint8_t* texels = run.source + (run.v >> 16);
    const std::uint8_t* const shade = run.shade;
    std::uint8_t* dest = run.dest;
    const std::size_t stride = run.stride;
    std::uint32_t n = run.count;
    for (; n >= 8; n -= 8, texels += 8, dest += 8 * stride) {
        std::uint64_t word;
        std::memcpy(&word, texels, 8);
        if (word == 0) continue;
        if (!HasTransparentTexel(word)) {
            for (int i = 0; i < 8; ++i) dest[i * stride] = shade[texels[i]];
        } else {
            for (int i = 0; i < 8; ++i)
                if (texels[i] != 0) dest[i * stride] = shade[texels[i]];
        }
    }
    for (; n; --n, ++texels, dest += stride)
        if (*texels != 0) *dest = shade[*texels];
}

// Whether a masked column reads rows v, v + 1, ... of its picture column, none of them
// past the row mask, so that DrawMaskedRows draws it as DrawMaskedColumn would.
bool ReadsRowsInOrder(const ColumnDraw& run) {
    return run.vStep == FIX_ONE && (run.v & 0xFFFF) == 0 && ReadsRowsInRange(run);
}

// The opaque runs of an overlay picture's columns (the gun, drawn every frame), worked out
// once: a column drawn one pixel a row stores the shaded texels of its runs and looks at
// no transparent one. Each entry keeps a copy of the texels it was worked out from, and is
// used only while the picture's pixels are still the same.
struct OverlayRuns {
    const std::uint8_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rows = 0;                 // the rows a column can read: mask + 1, within the pixels
    std::vector<std::uint8_t> copy;        // width x height texels as they were
    std::vector<std::uint32_t> first;      // column c's runs are runs[first[c] .. first[c + 1])
    std::vector<std::uint16_t> runs;       // pairs: first row, row count
};

constexpr std::size_t OVERLAY_RUN_ENTRIES = 4;
std::array<OverlayRuns, OVERLAY_RUN_ENTRIES> overlayRuns;
std::size_t overlayRunsNext = 0;

const OverlayRuns& RunsOf(const Picture& pic, std::uint32_t mask) {
    const std::size_t bytes = static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height);
    const std::int32_t rows = static_cast<std::int32_t>(mask) + 1;
    for (const OverlayRuns& e : overlayRuns)
        if (e.pixels == pic.pixels && e.width == pic.width && e.height == pic.height && e.rows == rows &&
            std::memcmp(e.copy.data(), pic.pixels, bytes) == 0)
            return e;
    OverlayRuns& e = overlayRuns[overlayRunsNext];
    overlayRunsNext = (overlayRunsNext + 1) % OVERLAY_RUN_ENTRIES;
    e.pixels = pic.pixels;
    e.width = pic.width;
    e.height = pic.height;
    e.rows = rows;
    e.copy.assign(pic.pixels, pic.pixels + bytes);
    e.first.assign(static_cast<std::size_t>(pic.width) + 1, 0);
    e.runs.clear();
    for (std::int32_t c = 0; c < pic.width; ++c) {
        e.first[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(e.runs.size());
        const std::int64_t available = static_cast<std::int64_t>(pic.width - c) * pic.height;
        const std::int32_t end = static_cast<std::int32_t>(std::min<std::int64_t>(rows, available));
        const std::uint8_t* column = pic.pixels + static_cast<std::int64_t>(c) * pic.height;
        for (std::int32_t r = 0; r < end;) {
            if (column[r] == 0) {
                ++r;
                continue;
            }
            std::int32_t q = r;
            while (q < end && column[q] != 0) ++q;
            e.runs.push_back(static_cast<std::uint16_t>(r));
            e.runs.push_back(static_cast<std::uint16_t>(q - r));
            r = q;
        }
    }
    e.first[static_cast<std::size_t>(pic.width)] = static_cast<std::uint32_t>(e.runs.size());
    return e;
}

// A masked column of picture column `column` that reads rows v, v + 1, ... in range
// (ReadsRowsInOrder), drawn from the column's opaque runs.
void DrawRowsFromRuns(const ColumnDraw& run, const OverlayRuns& runs, std::int32_t column) {
    const std::int32_t from = run.v >> 16;
    const std::int32_t to = from + run.count;
    const std::uint8_t* const texels = run.source;
    const std::uint8_t* const shade = run.shade;
    const std::size_t stride = run.stride;
    const std::uint16_t* r = runs.runs.data() + runs.first[static_cast<std::size_t>(column)];
    const std::uint16_t* const end = runs.runs.data() + runs.first[static_cast<std::size_t>(column) + 1];
    for (; r != end; r += 2) {
        const std::int32_t a = std::max<std::int32_t>(r[0], from);
        const std::int32_t b = std::min<std::int32_t>(r[0] + r[1], to);
        if (r[0] >= to) break;
        std::uint8_t* dest = run.dest + static_cast<std::size_t>(a - from) * stride;
        for (std::int32_t i = a; i < b; ++i, dest += stride) *dest = shade[texels[i]];
    }
}

// One column of an overlay drawn at one view pixel a picture pixel: translucent through the
// mix table, or masked with its transparent ends passed over rather than drawn as nothing.
void DrawOverlayColumn(ColumnDraw run, bool translucent) {
    if (translucent) {
        DrawTranslucentColumn(run);
        return;
    }
    if (ReadsRowsInRange(run)) TrimTransparentEnds(run);
    if (ReadsRowsInOrder(run))
        DrawMaskedRows(run);
    else
        DrawMaskedColumn(run);
}

// Picture column `column` of an overlay at one view pixel a picture pixel: from the
// column's opaque runs where it has them (`runs`, of a masked overlay at its own size) and
// reads its rows in order, as DrawOverlayColumn otherwise.
void DrawOverlayColumnOf(const ColumnDraw& run, const Picture& pic, std::int32_t column, const OverlayRuns* runs,
                         bool translucent) {
    if (runs && run.source == pic.pixels + static_cast<std::int64_t>(column) * pic.height && ReadsRowsInOrder(run))
        DrawRowsFromRuns(run, *runs, column);
    else
        DrawOverlayColumn(run, translucent);
}

// The opaque runs of a masked overlay drawn at its own size, null for any other.
const OverlayRuns* OwnSizeRuns(const Picture& pic, Fixed sx, Fixed sy, bool translucent) {
    if (translucent || sx != FIX_ONE || sy != FIX_ONE) return nullptr;
    return &RunsOf(pic, (1u << std::clamp<std::int32_t>(pic.heightShift, 0, 8)) - 1);
}

// The shading map `shade` of the view's light level, clamped to the palette.
const std::uint8_t* OverlayShadeMap(const View& view, std::int32_t shade) {
    const ViewShading shading = ShadingOf(&view);
    return shading.maps + 256 * std::clamp<std::int32_t>(shade, 0, shading.limit);
}

// An overlay on a view of a larger screen: laid out in the pixels of the 320 x 200 screen,
// over the view's 4:3 field, each of those pixels drawn as an N x N block; the columns
// beside a widened field take the picture's parts that reach them.
void DrawMagnifiedPicture(const View& view, const Picture& pic, const std::uint8_t* map, std::int32_t x, std::int32_t y,
                          bool translucent) {
    const std::int32_t n = std::max<std::int32_t>(view.magnify, 1);
    const std::int32_t margin = ViewMargin(view);
    const Fixed sx = view.overlayScaleX;
    const Fixed sy = view.overlayScaleY;
    // The view in layout pixels: columns left .. right - 1 (left < 0 beside a widened field).
    const std::int32_t left = -(margin / n);
    const std::int32_t right = (view.width - margin) / n;
    const std::int32_t bottom = view.height / n;
    Fixed u = 0;
    Fixed v = 0;
    std::int32_t x0 = static_cast<std::int16_t>(FixDiv(IntToFixed(x - pic.originX), sx) >> 16);
    std::int32_t y0 = static_cast<std::int16_t>(FixDiv(IntToFixed(y - pic.originY), sy) >> 16);
    std::int32_t w = static_cast<std::int16_t>(FixDiv(IntToFixed(pic.width), sx) >> 16);
    std::int32_t h = static_cast<std::int16_t>(FixDiv(IntToFixed(pic.height), sy) >> 16);
    if (y0 < 0) {
        v = FixMul(IntToFixed(-y0), sy);
        h += y0;
        y0 = 0;
    }
    if (y0 + h > bottom) h = bottom - y0;
    if (x0 < left) {
        u = FixMul(IntToFixed(left - x0), sx);
        w -= left - x0;
        x0 = left;
    }
    if (x0 + w > right) w = right - x0;
    if (h <= 0 || w <= 0) return;

    const std::uint32_t mask = (1u << std::clamp<std::int32_t>(pic.heightShift, 0, 8)) - 1;
    // A view the fill threads filled in strips has its overlays drawn there too.
    RunRecorder* const recorder = OverlayRecorder(view.pixels, view.width);
    const OverlayRuns* const runs = n == 1 && !recorder ? OwnSizeRuns(pic, sx, sy, translucent) : nullptr;
    for (std::int32_t i = 0; i < w; ++i, u += sx) {
        const std::int32_t column = std::clamp<std::int32_t>(u >> 16, 0, pic.width - 1);
        ColumnDraw run{};
        run.source = pic.pixels + static_cast<std::int64_t>(column) * pic.height;
        run.shade = map;
        run.v = v;
        run.vStep = sy;
        run.stride = static_cast<std::uint16_t>(view.width);
        run.count = static_cast<std::uint16_t>(h);
        run.mask = static_cast<std::uint16_t>(mask);
        run.translucent = translucent ? 1 : 0;
        KeepColumnInPicture(run, pic, column);
        const std::int32_t at = margin + (x0 + i) * n;  // the view column of the block's left edge
        run.dest = view.rows[y0 * n] + at;
        if (recorder)
            RecordBlockColumn(*recorder, run, n, at);
        else if (n == 1)
            DrawOverlayColumnOf(run, pic, column, runs, translucent);  // a widened field at 320 x 200
        else
            DrawBlockColumn(run, n, at, 0, view.width);
    }
}

}  // namespace

void DrawBlockColumn(const ColumnDraw& run, std::int32_t n, std::int32_t column, std::int32_t first, std::int32_t end) {
    const std::int32_t from = std::max<std::int32_t>(first - column, 0);
    const std::int32_t to = std::min<std::int32_t>(end - column, n);
    if (from >= to) return;
    const std::size_t stride = run.stride;
    std::uint8_t* const top = run.dest + from;
    const std::int32_t width = to - from;
    std::uint32_t pos = static_cast<std::uint32_t>(run.v);
    for (std::uint32_t j = 0; j < run.count; ++j, pos += static_cast<std::uint32_t>(run.vStep)) {
        const std::uint8_t t = run.source[(pos >> 16) & (run.mask & 0xFFu)];
        std::uint8_t* block = top + j * n * stride;
        if (run.translucent) {
            const std::uint8_t* mix = run.shade + t * 256;
            for (std::int32_t r = 0; r < n; ++r, block += stride)
                for (std::int32_t c = 0; c < width; ++c) block[c] = mix[block[c]];
        } else if (t != 0) {
            const std::uint8_t pixel = run.shade[t];
            if (width == 4) {
                // A whole block at -res 4: one four-byte store a row.
                const std::uint32_t four = pixel * 0x01010101u;
                for (std::int32_t r = 0; r < n; ++r, block += stride) std::memcpy(block, &four, 4);
            } else if (width == 1) {
                for (std::int32_t r = 0; r < n; ++r, block += stride) *block = pixel;
            } else {
                for (std::int32_t r = 0; r < n; ++r, block += stride)
                    std::memset(block, pixel, static_cast<std::size_t>(width));
            }
        }
    }
}

void DrawPictureRef(View* target, TextureRef* ref, std::int32_t x, std::int32_t y, std::int32_t shade) {
    if (ref->texture) MarkTextureDrawn(ref);
    const Picture* pic = ref->picture;
    if (!PictureDrawable(pic) || !target || !target->rows) return;
    const View& view = *target;
    const std::uint8_t* map = shade < 0 ? world.mixTable : OverlayShadeMap(view, shade);
    const Fixed sx = view.overlayScaleX;
    const Fixed sy = view.overlayScaleY;
    if (sx <= 0 || sy <= 0) return;
    if (view.magnify > 1 || ViewMargin(view) > 0) {
        DrawMagnifiedPicture(view, *pic, map, x, y, shade < 0);
        return;
    }
    Fixed u = 0;
    Fixed v = 0;
    std::int32_t x0 = static_cast<std::int16_t>(FixDiv(IntToFixed(x - pic->originX), sx) >> 16);
    std::int32_t y0 = static_cast<std::int16_t>(FixDiv(IntToFixed(y - pic->originY), sy) >> 16);
    std::int32_t w = static_cast<std::int16_t>(FixDiv(IntToFixed(pic->width), sx) >> 16);
    std::int32_t h = static_cast<std::int16_t>(FixDiv(IntToFixed(pic->height), sy) >> 16);
    if (y0 < 0) {
        v = FixMul(IntToFixed(-y0), sy);
        h += y0;
        y0 = 0;
    }
    if (y0 + h > view.height) h = view.height - y0;
    if (x0 < 0) {
        u = FixMul(IntToFixed(-x0), sx);
        w += x0;
        x0 = 0;
    }
    if (x0 + w > view.width) w = view.width - x0;
    // Nothing of the picture inside the view: no row to start on.
    if (h <= 0 || w <= 0) return;

    ColumnDraw draw{};
    draw.shade = map;
    draw.dest = view.rows[y0] + x0;
    draw.v = v;
    draw.vStep = sy;
    draw.stride = static_cast<std::uint16_t>(view.width);
    draw.mask = static_cast<std::uint16_t>((1 << std::clamp<std::int32_t>(pic->heightShift, 0, 8)) - 1);
    // At the picture's own size, masked columns are drawn from its opaque runs.
    const OverlayRuns* const runs = OwnSizeRuns(*pic, sx, sy, shade < 0);
    for (std::int32_t i = 0; i < w; ++i, u += sx, draw.dest += 1) {
        const std::int32_t column = std::clamp<std::int32_t>(u >> 16, 0, pic->width - 1);
        ColumnDraw run = draw;
        run.count = static_cast<std::uint16_t>(h);
        run.source = pic->pixels + static_cast<std::int64_t>(column) * pic->height;
        KeepColumnInPicture(run, *pic, column);
        DrawOverlayColumnOf(run, *pic, column, runs, shade < 0);
    }
}
