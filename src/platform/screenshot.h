// Pictures of the screen as PNG files, in the palette in effect.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A 6-bit palette value as an 8-bit one: (v << 2) | (v >> 4).
constexpr std::uint8_t Expand6(std::uint8_t v) { return static_cast<std::uint8_t>(((v & 63) << 2) | ((v & 63) >> 4)); }

// The screen as 8-bit RGB triples, row by row.
std::vector<std::uint8_t> ScreenRgb();
// The screen as the bytes of an RGB PNG file (empty when it cannot be encoded).
std::vector<std::uint8_t> ScreenPng();
// Writes the screen as a 320 x 200 RGB PNG. False when the file cannot be written.
bool WriteScreenPng(const std::string& path);
// The next free name "<prefix>-NNNN.png" in the working directory.
std::string NextScreenshotName(const std::string& prefix);
