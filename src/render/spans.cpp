// The inner loops. Every textured pixel of the view goes through one of these, so they
// do one texel load, one shading-map load and one store per pixel and nothing else.
// Columns keep the picture row as DrawColumnPixels (spans.h) describes.
#include "render/spans.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
        : source(d.source),
          shade(d.shade),
          dest(d.dest),
          pos(static_cast<std::uint32_t>(d.v)),
          step(static_cast<std::uint32_t>(d.vStep)),
          mask(d.mask & 0xFFu),
          stride(d.stride),
          count(d.count) {}

    std::uint8_t Texel() {
        std::uint8_t t = source[(pos >> 16) & mask];
        pos += step;
        return t;
    }
};

}  // namespace

void DrawColumn(const ColumnDraw& draw) { DrawColumnPixels(draw); }

namespace {

// Transparent texels leave the pixel alone. Four texels are fetched at a time, and a group
// that is all holes or all solid (the common case inside a sprite or between bars) takes
// one branch for the four.
void DrawMaskedPixels(ColumnWalk w) {
    auto put = [&w](std::uint8_t* p, std::uint8_t t) {
        if (t != 0) *p = w.shade[t];
    };
    std::uint32_t n = w.count;
    while (n >= 4) {
        std::uint8_t t0 = w.source[(w.pos >> 16) & w.mask];
        std::uint8_t t1 = w.source[((w.pos + w.step) >> 16) & w.mask];
        std::uint8_t t2 = w.source[((w.pos + 2 * w.step) >> 16) & w.mask];
        std::uint8_t t3 = w.source[((w.pos + 3 * w.step) >> 16) & w.mask];
        if (t0 != 0 && t1 != 0 && t2 != 0 && t3 != 0) {
            w.dest[0] = w.shade[t0];
            w.dest[w.stride] = w.shade[t1];
            w.dest[2 * w.stride] = w.shade[t2];
            w.dest[3 * w.stride] = w.shade[t3];
        } else if ((t0 | t1 | t2 | t3) != 0) {
            put(w.dest, t0);
            put(w.dest + w.stride, t1);
            put(w.dest + 2 * w.stride, t2);
            put(w.dest + 3 * w.stride, t3);
        }
        w.dest += 4 * w.stride;
        w.pos += 4 * w.step;
        n -= 4;
    }
    for (; n; --n) {
        put(w.dest, w.Texel());
        w.dest += w.stride;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZAV_MASKED_LANES 1

// Bit r set where row r of a picture column of `rows` rows (8 to 64, a power of two) is
// opaque.
__attribute__((target("avx2"))) std::uint64_t OpaqueRows(const std::uint8_t* column, std::uint32_t rows) {
    const __m256i zero = _mm256_setzero_si256();
    if (rows >= 32) {
        std::uint64_t bits = 0;
        for (std::uint32_t r = 0; r < rows; r += 32) {
            const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + r));
            const std::uint32_t holes = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(t, zero)));
            bits |= std::uint64_t{~holes} << r;
        }
        return bits;
    }
    const __m128i t = rows == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(column))
                                 : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column));
    const std::uint32_t holes = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_setzero_si128())));
    return ~holes & ((std::uint64_t{1} << rows) - 1);
}

// The masked loop eight pixels at a time: the column's opaque rows are one 64-bit word,
// and the eight pixels' rows, worked out side by side, pick their bits from it. Eight
// holes are passed over without reading a texel and eight opaque texels drawn without a
// test; in a mixed group every pixel is drawn, those that read holes into a sink rather
// than the view, so that where a bar's edge falls in the group costs no branch.
__attribute__((target("avx2"))) void DrawMaskedLanes(const ColumnWalk& w, std::uint64_t opaque) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i offsets = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(w.step)));
    const __m256i groupStep = _mm256_set1_epi32(static_cast<int>(8 * w.step));
    const __m256i rowMask = _mm256_set1_epi32(static_cast<int>(w.mask));
    const __m256i low = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(opaque)));
    const __m256i high = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(opaque >> 32)));
    const __m256i thirtyTwo = _mm256_set1_epi32(32);
    __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(w.pos)), offsets);
    const std::uint8_t* const source = w.source;
    const std::uint8_t* const shade = w.shade;
    const std::uint32_t step = w.step;
    const std::size_t stride = w.stride;
    std::uint8_t sink[8];  // where the pixels of a mixed group that read holes are written
    std::uint8_t* dest = w.dest;
    std::uint32_t at = w.pos;
    std::uint32_t n = w.count;
    for (; n >= 8; n -= 8) {
        const __m256i row = _mm256_and_si256(_mm256_srli_epi32(pos, 16), rowMask);
        // A shift by 32 or more gives 0: each lane takes its bit from one half of the word.
        const __m256i bit =
            _mm256_or_si256(_mm256_srlv_epi32(low, row), _mm256_srlv_epi32(high, _mm256_sub_epi32(row, thirtyTwo)));
        const std::uint32_t drawn =
            static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(bit, 31))));
        if (drawn != 0) {
            alignas(32) std::uint32_t rows[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(rows), row);
            if (drawn == 0xFF) {
                for (std::uint32_t i = 0; i < 8; ++i) dest[i * stride] = shade[source[rows[i]]];
            } else if (__builtin_popcount(drawn) <= 2) {
                // A far grate: one or two of the eight pixels meet a bar.
                const std::uint32_t i = static_cast<std::uint32_t>(__builtin_ctz(drawn));
                dest[i * stride] = shade[source[rows[i]]];
                const std::uint32_t rest = drawn & (drawn - 1);
                const std::uint32_t j = static_cast<std::uint32_t>(__builtin_ctz(rest | 0x100));
                std::uint8_t* const p = rest ? dest + j * stride : sink;
                *p = shade[source[rows[j & 7]]];
            } else {
                for (std::uint32_t i = 0; i < 8; ++i) {
                    std::uint8_t* const p = (drawn >> i) & 1u ? dest + i * stride : sink + i;
                    *p = shade[source[rows[i]]];
                }
            }
        }
        pos = _mm256_add_epi32(pos, groupStep);
        at += 8 * step;
        dest += 8 * stride;
    }
    for (; n; --n, at += step, dest += stride) {
        const std::uint8_t t = source[(at >> 16) & w.mask];
        if (t != 0) *dest = shade[t];
    }
}

const bool maskedLanes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

void DrawMaskedColumn(const ColumnDraw& draw) {
    ColumnWalk w(draw);
    DrawMaskedPixels(w);
}

void DrawMaskedWholeColumn(const ColumnDraw& draw) {
    ColumnWalk w(draw);
#if defined(ZAV_MASKED_LANES)
    const std::uint32_t rows = w.mask + 1;
    if (maskedLanes && rows >= 8 && rows <= 64 && w.count >= 16) {
        const std::uint64_t opaque = OpaqueRows(w.source, rows);
        if (opaque == (rows == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rows) - 1))
            DrawColumnPixels(draw);
        else if (opaque != 0)
            DrawMaskedLanes(w, opaque);
        return;
    }
#endif
    DrawMaskedPixels(w);
}

bool ColumnOpaque(const std::uint8_t* column, std::uint32_t rows) {
    std::uint32_t r = 0;
    for (; r + 8 <= rows; r += 8) {
        std::uint64_t word;
        std::memcpy(&word, column + r, 8);
        if (HasTransparentTexel(word)) return false;
    }
    for (; r < rows; ++r)
        if (column[r] == 0) return false;
    return true;
}

void DrawTranslucentColumn(const ColumnDraw& draw) {
    ColumnWalk w(draw);
    for (std::uint32_t n = w.count; n; --n) {
        std::uint8_t t = w.Texel();
        *w.dest = w.shade[static_cast<std::size_t>(t) * 256 + *w.dest];
        w.dest += w.stride;
    }
}

std::uint32_t PackedTexelIndex(std::uint32_t packed, std::int32_t k) {
    k = std::clamp<std::int32_t>(k, 0, 16);
    if (k == 0) return 0;
    return ((packed >> (32 - k)) << k) | ((packed & 0xFFFFu) >> (16 - k));
}

namespace {

// The span loop, one for every way of finding a texel: `texel` turns a packed value into
// the texel it selects. Inlined into each loop below, so that the index is worked out in
// registers with the loop's own instructions.
template <typename Texel>
[[gnu::always_inline]] inline void SpanPixels(Texel texel, const std::uint8_t* shade, std::uint8_t* dest,
                                              std::uint32_t p, std::uint32_t step, std::uint32_t n) {
    while (n >= 4) {
        std::uint8_t t0 = texel(p);
        std::uint8_t t1 = texel(p + step);
        std::uint8_t t2 = texel(p + 2 * step);
        std::uint8_t t3 = texel(p + 3 * step);
        dest[0] = shade[t0];
        dest[1] = shade[t1];
        dest[2] = shade[t2];
        dest[3] = shade[t3];
        dest += 4;
        p += 4 * step;
        n -= 4;
    }
    for (; n; --n) {
        *dest++ = shade[texel(p)];
        p += step;
    }
}

// One span over a 2^K square flat; K fixed so that the texel index is two constant
// shifts, a mask and an OR.
template <int K>
void SpanLoop(const std::uint8_t* texture, const std::uint8_t* shade, std::uint8_t* dest, std::uint32_t p,
              std::uint32_t step, std::uint32_t n) {
    SpanPixels([texture](std::uint32_t q) { return texture[((q >> (32 - K)) << K) | ((q & 0xFFFFu) >> (16 - K))]; },
               shade, dest, p, step, n);
}

using SpanFunction = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint32_t, std::uint32_t,
                              std::uint32_t);

template <int... K>
constexpr std::array<SpanFunction, sizeof...(K)> SpanLoops(std::integer_sequence<int, K...>) {
    return {&SpanLoop<K + 1>...};
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same loop where the processor extracts bit fields in one instruction: the texel
// index is the packed value's top K bits of each half, gathered by one PEXT.
__attribute__((target("bmi2"))) inline std::uint32_t ExtractBits(std::uint32_t value, std::uint32_t fields) {
    return __builtin_ia32_pext_si(value, fields);
}

template <int K>
__attribute__((target("bmi2"))) void SpanLoopExtract(const std::uint8_t* texture, const std::uint8_t* shade,
                                                     std::uint8_t* dest, std::uint32_t p, std::uint32_t step,
                                                     std::uint32_t n) {
    constexpr std::uint32_t bits = (1u << K) - 1;
    constexpr std::uint32_t fields = (bits << (16 - K)) | (bits << (32 - K));
    SpanPixels(
        [texture](std::uint32_t q) __attribute__((target("bmi2"))) { return texture[ExtractBits(q, fields)]; }, shade,
        dest, p, step, n);
}

template <int... K>
constexpr std::array<SpanFunction, sizeof...(K)> ExtractSpanLoops(std::integer_sequence<int, K...>) {
    return {&SpanLoopExtract<K + 1>...};
}

// PEXT is one fast instruction on the processors that have it, except the first two Zen
// generations, where it is microcoded and slower than the shifts.
bool FastBitExtract() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
}

// Loops for k = 1..16.
const std::array<SpanFunction, 16> spanLoops = FastBitExtract()
                                                   ? ExtractSpanLoops(std::make_integer_sequence<int, 16>{})
                                                   : SpanLoops(std::make_integer_sequence<int, 16>{});
#else
// Loops for k = 1..16.
constexpr auto spanLoops = SpanLoops(std::make_integer_sequence<int, 16>{});
#endif

}  // namespace

// Pieces no longer than this, so that the error of the packed step never builds up over
// more columns than a 320-column span's share.
constexpr std::int32_t FINE_SPAN_PIECE = 64;

void DrawFineSpan(const SpanDraw& span, const FineRow& fine, std::int32_t margin, std::int32_t first,
                  std::int32_t end) {
    const std::int32_t from = span.startColumn;
    const std::int32_t count = span.count;
    SpanDraw piece = span;
    for (std::int32_t at = 0, next; at < count; at = next) {
        const std::int64_t column = from + at;
        const std::int32_t inField = from + at - margin + 1024 * FINE_SPAN_PIECE;
        next = std::min(count, at + FINE_SPAN_PIECE - inField % FINE_SPAN_PIECE);
        const std::int32_t start = std::max<std::int32_t>(from + at, first);
        const std::int32_t stop = std::min<std::int32_t>(from + next, end);
        if (start >= stop) continue;
        const Fixed u = static_cast<Fixed>(static_cast<std::uint64_t>(fine.u + column * fine.du) >> 16);
        const Fixed v = static_cast<Fixed>(static_cast<std::uint64_t>(fine.v + column * fine.dv) >> 16);
        // The piece's start as its own column's coordinates: packedStart stays the value at
        // view column 0 that reaches them, as every span's does.
        piece.packedStart =
            PackTextureCoordinates(u, v, span.shift) - static_cast<std::uint32_t>(column) * span.packedStep;
        piece.startColumn = static_cast<std::uint16_t>(start);
        piece.dest = span.dest + (start - from);
        piece.count = static_cast<std::uint16_t>(stop - start);
        DrawSpan(piece);
    }
}

void DrawSpan(const SpanDraw& span) {
    const std::uint32_t step = span.packedStep;
    const std::uint32_t p = span.packedStart + static_cast<std::uint32_t>(span.startColumn) * step;
    const std::int32_t k = std::min<std::int32_t>(span.shift & 0xFF, 16);
    if (k == 0) {
        std::fill(span.dest, span.dest + span.count, span.shade[span.texture[0]]);
        return;
    }
    spanLoops[static_cast<std::size_t>(k - 1)](span.texture, span.shade, span.dest, p, step, span.count);
}
