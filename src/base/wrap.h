// Fixed-point arithmetic that wraps at 32 bits, as the registers the renderer's geometry
// was designed for do: sums and differences never overflow into undefined behaviour,
// and divisions take 64-bit operands so that a difference too large for 32 bits still
// divides by what it really is (a zero divisor gives 0).
#pragma once
#include <climits>
#include <cstdint>

#include "base/fixed.h"

constexpr Fixed Wrap(std::int64_t value) { return static_cast<Fixed>(value); }
constexpr Fixed FixAdd(Fixed a, Fixed b) { return Wrap(std::int64_t{a} + b); }
constexpr Fixed FixSub(Fixed a, Fixed b) { return Wrap(std::int64_t{a} - b); }
constexpr Fixed FixNeg(Fixed a) { return Wrap(-std::int64_t{a}); }
// The value held within the 32-bit range: for figures that must stop at their ends rather
// than wrap to the other (heights a behaviour moves, counters that run down, distances).
constexpr Fixed Saturate(std::int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<Fixed>(value);
}
// (a << 16) / b, truncating, the result kept to its low 32 bits; b = 0 gives 0.
constexpr Fixed FixDivWide(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : Wrap((a * 65536) / b); }
