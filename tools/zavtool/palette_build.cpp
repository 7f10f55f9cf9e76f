// Shading maps, sky shades and the mix table from the colours alone. Integer arithmetic
// throughout, so the same colours always give the same tables.
#include "zavtool/palette_build.h"

#include "zavtool/colour_match.h"

namespace {

// Square root rounded down, found bit by bit: bit steps through powers of four, n holds the
// remainder and r the root so far. For n = 10, bit 4 leaves n = 6 and r = 4, then bit 1 leaves n =
// 1 and r = 3. Zero gives 0.
std::uint64_t ISqrt64(std::uint64_t n) {
    std::uint64_t r = 0, bit = std::uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}

}  // namespace

// ((N - s) / N) to the power 1 + level / 2: level 0 fades linearly with depth, each
// further level faster.
std::uint32_t ShadeFactor(int level, int shade, int shades) {
    // Fixed point with 65536 as one, so shade 0 gives exactly 65536. shades must not be zero.
    std::uint64_t base = static_cast<std::uint64_t>(shades - shade) * 65536 / static_cast<std::uint64_t>(shades);
    std::uint64_t f = 65536;
    // Runs level / 2 + 1 times for the whole part of the exponent; an odd level gets its remaining
    // half from the square root below. With 32 shades, shade 16 gives 32768 at level 0, 23170 at
    // level 1 and 16384 at level 2.
    for (int i = 0; i <= level / 2; ++i) f = f * base >> 16;
    // The shift by 16 before the root keeps the result in the same fixed point.
    if (level % 2) f = f * ISqrt64(base << 16) >> 16;
    return static_cast<std::uint32_t>(f);
}

void ComputeShadingMaps(PalFile& pal) {
    const Colours colours = WidenPalette(pal.colours.data());
    const int levels = pal.levels, shades = pal.shades;
    // The zero fill also supplies the entries of colour 0, which the loops below skip.
    pal.maps.assign(static_cast<std::size_t>(levels) * static_cast<std::size_t>(shades) * PAL_MAP_SIZE, 0);
    int luminance[256];
    for (int i = 0; i < 256; ++i) luminance[i] = Luminance(colours[i]);
    for (int k = 0; k < levels; ++k) {
        for (int c = 1; c < 256; ++c) {
            // Shades must run in rising order, since each choice limits the next one for the same
            // colour.
            int previous = c;
            for (int s = 0; s < shades; ++s) {
                std::uint32_t f = ShadeFactor(k, s, shades);
                Rgb target{static_cast<int>(colours[c].r * f >> 16), static_cast<int>(colours[c].g * f >> 16),
                           static_cast<int>(colours[c].b * f >> 16)};
                // Never brighter than the map before: the previous choice always qualifies.
                int limit = s == 0 ? INT32_MAX : luminance[previous];
                // The search starts from the colour itself or the previous choice, and only a
                // strictly nearer colour replaces it. Ties therefore keep the index, even when the
                // palette holds duplicate colours.
                int best = s == 0 ? c : previous, bestDistance = ColourDistance(colours[best], target);
                for (int i = 1; i < 256; ++i) {
                    if (luminance[i] > limit) continue;
                    int d = ColourDistance(colours[i], target);
                    if (d < bestDistance) {
                        best = i;
                        bestDistance = d;
                    }
                }
                // Maps are ordered by level, then shade, then colour: with 32 shades, level 1 and
                // shade 2 is map 34.
                pal.maps[(static_cast<std::size_t>(k) * static_cast<std::size_t>(shades) +
                          static_cast<std::size_t>(s)) *
                             PAL_MAP_SIZE +
                         static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(best);
                previous = best;
            }
        }
    }
}

void ComputeSkyShade(PalFile& pal) {
    pal.skyShade.fill(0);
    // A single level would make the divisor below zero; its sky keeps map 0.
    if (pal.levels < 2) return;
    // Rises evenly to about a quarter of the last map number: 4 levels of 32 shades give 0, 2, 5
    // and 7.
    for (int k = 0; k < pal.levels; ++k)
        pal.skyShade[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(k * (pal.shades - 1) / (4 * (pal.levels - 1)));
}

void ComputeMixTable(PalFile& pal) {
    const Colours colours = WidenPalette(pal.colours.data());
    pal.mix.assign(PAL_MIX_SIZE, 0);
    // Row 0 is the identity, so the blending loop starts at row 1.
    for (int d = 0; d < 256; ++d) pal.mix[static_cast<std::size_t>(d)] = static_cast<std::uint8_t>(d);
    for (int s = 1; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            Rgb blend{(colours[s].r + colours[d].r) / 2, (colours[s].g + colours[d].g) / 2,
                      (colours[s].b + colours[d].b) / 2};
            // The row is s and the column d. When they are equal the blend is that colour itself,
            // so its own index is passed along instead of -1.
            pal.mix[static_cast<std::size_t>(s) * 256 + static_cast<std::size_t>(d)] =
                static_cast<std::uint8_t>(NearestColour(colours, blend, 1, s == d ? s : -1));
        }
    }
}
