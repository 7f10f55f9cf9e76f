// The inner drawing loops: textured columns and flat spans through a shading map,
// and the masked and translucent column loops of see-through pictures.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/records.h"

struct ColumnDraw {
    const std::uint8_t* source;  // first texel of the picture column
    const std::uint8_t* shade;   // shading map (or the mix table for translucent queued columns)
    std::uint8_t* dest;          // top destination pixel
    Fixed v;                     // picture row at the first pixel
    Fixed vStep;                 // picture rows per destination pixel
    std::uint16_t stride;        // bytes to the pixel below
    std::uint16_t count;         // pixels
    std::uint16_t mask;          // row mask: picture height - 1
    std::int16_t translucent;    // masked-line queue only: nonzero selects the translucent loop
                                 // (MASKED_LINE_OPAQUE: a column without holes, the plain loop)
};

// A queued masked column whose picture column has no transparent texel: drawn by the plain
// column loop, which then writes exactly what the masked loop would.
constexpr std::int16_t MASKED_LINE_OPAQUE = -1;

struct SpanDraw {
    const std::uint8_t* texture;
    const std::uint8_t* shade;
    std::uint8_t* dest;
    std::uint32_t packedStart;  // packed texture coordinates at view column 0
    std::uint32_t packedStep;   // packed change per column
    std::uint16_t startColumn;
    std::uint16_t count;
    std::int16_t shift;  // k: the flat is 2^k texels square
    Region* region;      // the region the row was last set up for
};

// `count` pixels downward from dest: shade[source[row]], the row wrapping with mask.
void DrawColumn(const ColumnDraw& draw);
// The same loop, inline for the wall loops, which draw hundreds of short columns a frame
// and keep their columns' values in registers rather than pass them through memory.
//
// The picture row is kept in a 32-bit accumulator: its bits 16..23 advance exactly as an
// 8-bit row with a separately carried 16-bit fraction would, and the row mask (a power
// of two minus one) is applied to them on every read.
inline void DrawColumnPixels(const ColumnDraw& draw) {
    const std::uint8_t* const source = draw.source;
    const std::uint8_t* const shade = draw.shade;
    std::uint8_t* dest = draw.dest;
    std::uint32_t pos = static_cast<std::uint32_t>(draw.v);
    const std::uint32_t step = static_cast<std::uint32_t>(draw.vStep);
    const std::uint32_t mask = draw.mask & 0xFFu;
    const std::size_t stride = draw.stride;
    std::uint32_t n = draw.count;
    while (n >= 4) {
        const std::uint8_t t0 = source[(pos >> 16) & mask];
        const std::uint8_t t1 = source[((pos + step) >> 16) & mask];
        const std::uint8_t t2 = source[((pos + 2 * step) >> 16) & mask];
        const std::uint8_t t3 = source[((pos + 3 * step) >> 16) & mask];
        dest[0] = shade[t0];
        dest[stride] = shade[t1];
        dest[2 * stride] = shade[t2];
        dest[3 * stride] = shade[t3];
        dest += 4 * stride;
        pos += 4 * step;
        n -= 4;
    }
    for (; n; --n) {
        *dest = shade[source[(pos >> 16) & mask]];
        dest += stride;
        pos += step;
    }
}
// `count` pixels rightward from dest, starting startColumn steps from packedStart.
void DrawSpan(const SpanDraw& span);

// A column of an overlay on a larger screen (sprites.cpp): `count` texels downward, each
// an n x n block from dest, whose column is `column`; texel 0 leaves its block as it is, and
// a translucent column mixes every block (shade is then the mix table). Only the view
// columns in [first, end) are drawn.
void DrawBlockColumn(const ColumnDraw& run, std::int32_t n, std::int32_t column, std::int32_t first, std::int32_t end);

// A flat row's texture coordinates on a larger screen, with 32 fraction bits: at view
// column 0 and per column. A row's spans are drawn in short pieces, each started from
// these, so that the packed coordinates' 16 - k fraction bits are not stepped across
// thousands of columns.
struct FineRow {
    std::int64_t u;
    std::int64_t v;
    std::int64_t du;
    std::int64_t dv;
};

// A span of a magnified or widened view (texture, shade, dest, startColumn, count, shift
// and packedStep of `span`), in pieces of 64 columns each started from `fine`. Pieces end
// on the same columns of the 4:3 field, which begins `margin` columns in, however wide the
// view. Only the columns in [first, end) are drawn, each as the whole span draws it.
void DrawFineSpan(const SpanDraw& span, const FineRow& fine, std::int32_t margin, std::int32_t first, std::int32_t end);
// As DrawColumn, but texel 0 leaves the pixel unchanged.
void DrawMaskedColumn(const ColumnDraw& draw);
// DrawMaskedColumn for a source that holds all mask + 1 rows of its picture column (a
// wall's middle picture, or a run that wraps): the rows' opacity is taken as one word and
// the pixels are settled eight at a time, a group of holes without reading a texel.
void DrawMaskedWholeColumn(const ColumnDraw& draw);
// Whether any of the eight texels packed in `word` is transparent (colour 0).
constexpr bool HasTransparentTexel(std::uint64_t word) {
    return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}
// Whether all `rows` texels from `column` on are opaque (none is colour 0).
bool ColumnOpaque(const std::uint8_t* column, std::uint32_t rows);
// As DrawColumn, but every pixel becomes shade[texel * 256 + old pixel] (shade is the mix table).
void DrawTranslucentColumn(const ColumnDraw& draw);

// Two Fixed texture coordinates packed for a 2^k square flat: the high half holds V's
// top bits, the low half U's, so one addition advances both.
inline std::uint32_t PackTextureCoordinates(Fixed u, Fixed v, std::int32_t k) {
    k = k < 0 ? 0 : k > 16 ? 16 : k;
    const std::uint32_t low = (static_cast<std::uint32_t>(u) >> k) & 0xFFFFu;
    const std::uint32_t high = (static_cast<std::uint32_t>(v) << (16 - k)) & 0xFFFF0000u;
    return high + low;
}
// The texel index a packed value selects: (V mod 2^k) x 2^k + (U mod 2^k).
std::uint32_t PackedTexelIndex(std::uint32_t packed, std::int32_t k);
