// Sine, cosine and arctangent by table, the integer square root, and the tables themselves.
#include "world/fixmath.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "archive/archive.h"
#include "base/fatal.h"
#include "base/wrap.h"

// "MATH.DAT" holds little-endian words that are read straight into the tables.
static_assert(std::endian::native == std::endian::little);

Fixed* sineTable;
Fixed* cosineTable;
Fixed* atanTable;

namespace {

// A full turn is 0x8000000, so an angle shifted right by 16 is an index into the 2048-entry sine
// table: a quarter turn gives 512.
constexpr Fixed QUARTER_TURN = 0x2000000;
constexpr Fixed HALF_TURN = 0x4000000;
constexpr Fixed THREE_QUARTERS = 0x6000000;

// Nearest table index to 512 * (t + 1) for a ratio t in [-1, 1], clamped to the last entry.
std::int32_t AtanIndex(Fixed t) {
    // The 0x8000 rounds to nearest. A ratio of 0 gives index 512, and 1.0 gives 1024, one past the
    // end, which the clamp turns into 1023.
    const std::int32_t k = (t * 512 + 0x2000000 + 0x8000) >> 16;
    return k >= ATAN_ENTRIES - 1 ? ATAN_ENTRIES - 1 : (k < 0 ? 0 : k);
}

}  // namespace

Fixed FixAtan2(Fixed x, Fixed y) {
    // Widened to 64 bits so that the magnitude of the lowest 32-bit value still fits.
    const std::int64_t ax = std::llabs(x);
    const std::int64_t ay = std::llabs(y);
    // Dividing the smaller magnitude by the larger keeps the ratio within the table's range of -1
    // to 1. With x zero here, y is zero too, so this return also prevents a division by zero.
    if (ax >= ay) {
        if (x == 0) return 0;
        Fixed t = FixDiv(y, x);
        if (x < 0) t = -t;
        const Fixed r = atanTable[AtanIndex(t)];
        // Directions just below the positive x axis give a negative entry; a full turn is added to
        // bring them into the promised range.
        if (x > 0) return r < 0 ? Wrap(static_cast<std::int64_t>(r) + FIXED_ANGLE_TURN) : r;
        return Wrap(static_cast<std::int64_t>(HALF_TURN) - r);
    }
    Fixed t = FixDiv(x, y);
    if (y < 0) t = -t;
    const Fixed r = atanTable[AtanIndex(t)];
    // Here the table holds the angle measured from the y axis, so it is taken from a quarter turn,
    // or added to three quarters when y is negative.
    if (y > 0) return Wrap(static_cast<std::int64_t>(QUARTER_TURN) - r);
    return Wrap(static_cast<std::int64_t>(r) + THREE_QUARTERS);
}

std::int32_t ISqrt(std::int32_t n) {
    if (n <= 1) return n;
    std::uint32_t root = 0;
    std::uint32_t rem = 0;
    auto bits = static_cast<std::uint32_t>(n);
    // Works out one binary digit of the root per round from the next two bits of n; 16 rounds use
    // up all 32 bits. The trial value is what the square grows by when the root grows by one.
    for (int i = 0; i < 16; ++i) {
        root *= 2;
        rem = rem * 4 + (bits >> 30);
        bits <<= 2;
        const std::uint32_t trial = 2 * root + 1;
        if (rem >= trial) {
            rem -= trial;
            root += 1;
        }
    }
    // The root is now the floor and goes up once the remainder reaches root - 1: 10 leaves 1 and
    // stays 3, while 11 leaves 2 and becomes 4. Since n is at least 2, root - 1 cannot wrap below
    // zero.
    if (static_cast<std::uint32_t>(n) - root * root >= root - 1) root += 1;
    return static_cast<std::int32_t>(root);
}

// The buffers must already be allocated by InitEngineMemory. The entry holds sine, cosine and
// arctangent back to back, at bytes 0, 8192 and 16384.
void LoadMathTables() {
    if (ArchiveRead("MATH.DAT", 0, SINE_ENTRIES * 4, sineTable) <= 0) FatalError(ERR_OPEN, "MATH.DAT");
    if (ArchiveRead("MATH.DAT", SINE_ENTRIES * 4, SINE_ENTRIES * 4, cosineTable) <= 0)
        FatalError(ERR_FORMAT, "MATH.DAT");
    // The arctangent table must be whole: a shorter entry would leave part of it unset.
    if (ArchiveRead("MATH.DAT", SINE_ENTRIES * 8, ATAN_ENTRIES * 4, atanTable) != ATAN_ENTRIES * 4)
        FatalError(ERR_FORMAT, "MATH.DAT");
}

void GenerateMathTables(Fixed sine[SINE_ENTRIES], Fixed cosine[SINE_ENTRIES], Fixed atan[ATAN_ENTRIES]) {
    const double step = 2.0 * std::numbers::pi / SINE_ENTRIES;
    for (int i = 0; i < SINE_ENTRIES; ++i) {
        sine[i] = static_cast<Fixed>(std::lround(std::sin(step * i) * FIX_ONE));
        cosine[i] = static_cast<Fixed>(std::lround(std::cos(step * i) * FIX_ONE));
    }
    for (int i = 0; i < ATAN_ENTRIES; ++i) {
        // Inverse of AtanIndex: entry 0 stands for -1, entry 512 for 0 and entry 1023 for just
        // under 1.
        const double ratio = i / 512.0 - 1.0;
        const double turns = std::atan(ratio) / (2.0 * std::numbers::pi);
        atan[i] = static_cast<Fixed>(std::lround(turns * FIXED_ANGLE_TURN));
    }
}
