// Fixed-point numbers and angles: the engine's only arithmetic.
#pragma once
#include <cstdint>

// Signed 16.16 fixed point. 1.0 is 65536.
using Fixed = std::int32_t;
// 2048 units per turn; 0 along +x, growing toward +y.
using Angle = std::int16_t;

constexpr Fixed FIX_ONE = 65536;
constexpr std::int32_t ANGLE_TURN = 2048;
constexpr Fixed FIXED_ANGLE_TURN = 0x8000000;  // a full turn as a Fixed angle

constexpr Fixed IntToFixed(std::int32_t n) { return static_cast<Fixed>(static_cast<std::uint32_t>(n) << 16); }

// 64-bit product shifted right arithmetically by 16, low 32 bits kept.
constexpr Fixed FixMul(Fixed a, Fixed b) { return static_cast<Fixed>((static_cast<std::int64_t>(a) * b) >> 16); }

// (a << 16) / b with a 64-bit numerator, truncating toward zero. b != 0.
constexpr Fixed FixDiv(Fixed a, Fixed b) { return static_cast<Fixed>((static_cast<std::int64_t>(a) * 65536) / b); }

// Whole degrees from a data file to Angle units: degrees * 512 / 90, truncating.
constexpr std::int32_t DegreesToAngle(std::int32_t degrees) { return degrees * 512 / 90; }
