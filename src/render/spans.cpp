// The inner loops. Every textured pixel of the view goes through one of these, so they
// do one texel load, one shading-map load and one store per pixel and nothing else.
//
// Columns keep the picture row in a 32-bit accumulator: its bits 16..23 advance exactly
// as an 8-bit row with a separately carried 16-bit fraction would, and the row mask
// (a power of two minus one) is applied to them on every read.
#include "render/spans.h"

#include <algorithm>
#include <cstddef>

namespace {

struct ColumnWalk {
    const std::uint8_t* source;
    const std::uint8_t* shade;
    std::uint8_t* dest;
    std::uint32_t pos;
    std::uint32_t step;
    std::uint32_t mask;
    std::size_t stride;
    std::uint32_t count;

    explicit ColumnWalk(const ColumnDraw& d)
        : source(d.source), shade(d.shade), dest(d.dest), pos(static_cast<std::uint32_t>(d.v)),
          step(static_cast<std::uint32_t>(d.vStep)), mask(d.mask & 0xFFu), stride(d.stride), count(d.count) {}

    std::uint8_t Texel() {
        std::uint8_t t = source[(pos >> 16) & mask];
        pos += step;
        return t;
    }
};

}  // namespace

void DrawColumn(const ColumnDraw& draw) {
    ColumnWalk w(draw);
    std::uint32_t n = w.count;
    while (n >= 4) {
        std::uint8_t t0 = w.source[(w.pos >> 16) & w.mask];
        std::uint8_t t1 = w.source[((w.pos + w.step) >> 16) & w.mask];
        std::uint8_t t2 = w.source[((w.pos + 2 * w.step) >> 16) & w.mask];
        std::uint8_t t3 = w.source[((w.pos + 3 * w.step) >> 16) & w.mask];
        w.dest[0] = w.shade[t0];
        w.dest[w.stride] = w.shade[t1];
        w.dest[2 * w.stride] = w.shade[t2];
        w.dest[3 * w.stride] = w.shade[t3];
        w.dest += 4 * w.stride;
        w.pos += 4 * w.step;
        n -= 4;
    }
    while (n--) {
        *w.dest = w.shade[w.Texel()];
        w.dest += w.stride;
    }
}

void DrawMaskedColumn(const ColumnDraw& draw) {
    ColumnWalk w(draw);
    for (std::uint32_t n = w.count; n; --n) {
        std::uint8_t t = w.Texel();
        if (t != 0) *w.dest = w.shade[t];
        w.dest += w.stride;
    }
}

void DrawTranslucentColumn(const ColumnDraw& draw) {
    ColumnWalk w(draw);
    for (std::uint32_t n = w.count; n; --n) {
        std::uint8_t t = w.Texel();
        *w.dest = w.shade[static_cast<std::size_t>(t) * 256 + *w.dest];
        w.dest += w.stride;
    }
}

std::uint32_t PackTextureCoordinates(Fixed u, Fixed v, std::int32_t k) {
    k = std::clamp<std::int32_t>(k, 0, 16);
    std::uint32_t low = (static_cast<std::uint32_t>(u) >> k) & 0xFFFFu;
    std::uint32_t high = (static_cast<std::uint32_t>(v) << (16 - k)) & 0xFFFF0000u;
    return high + low;
}

std::uint32_t PackedTexelIndex(std::uint32_t packed, std::int32_t k) {
    k = std::clamp<std::int32_t>(k, 0, 16);
    if (k == 0) return 0;
    return ((packed >> (32 - k)) << k) | ((packed & 0xFFFFu) >> (16 - k));
}

void DrawSpan(const SpanDraw& span) {
    const std::uint8_t* texture = span.texture;
    const std::uint8_t* shade = span.shade;
    std::uint8_t* dest = span.dest;
    std::uint32_t step = span.packedStep;
    std::uint32_t p = span.packedStart + static_cast<std::uint32_t>(span.startColumn) * step;
    std::int32_t k = std::min<std::int32_t>(span.shift & 0xFF, 16);
    std::uint32_t n = span.count;
    if (k == 0) {
        std::fill(dest, dest + n, shade[texture[0]]);
        return;
    }
    const std::uint32_t highShift = static_cast<std::uint32_t>(32 - k);
    const std::uint32_t lowShift = static_cast<std::uint32_t>(16 - k);
    const std::uint32_t kk = static_cast<std::uint32_t>(k);
    for (; n; --n) {
        std::uint32_t index = ((p >> highShift) << kk) | ((p & 0xFFFFu) >> lowShift);
        *dest++ = shade[texture[index]];
        p += step;
    }
}
