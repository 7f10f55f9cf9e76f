/*
 * Turns coordinates into repeatable noise, noise into palette indices, and indices into boxes and
 * copies on a canvas. Fbm layers TileNoise, which blends lattice values from Hash2; Ramp::At maps
 * a brightness to an index, with Bayer spreading the rounding over neighbouring pixels. Nothing
 * here keeps changing state, so equal arguments give equal results.
 */
#include "artgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace artgen {

float Hash2(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the quotient cannot round up to 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// The second remainder is for negative v: -1 with period 8 gives 7.
static int Wrap(int v, int period) { return ((v % period) + period) % period; }

float TileNoise(float x, float y, int periodX, int periodY, int seed) {
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0);
    float fy = y - static_cast<float>(y0);
    float sx = fx * fx * (3.0f - 2.0f * fx);
    float sy = fy * fy * (3.0f - 2.0f * fy);
    // The right neighbour wraps too: with period 8 the last cell blends from column 7 to column 0,
    // so the edges join.
    int xa = Wrap(x0, periodX), xb = Wrap(x0 + 1, periodX);
    int ya = Wrap(y0, periodY), yb = Wrap(y0 + 1, periodY);
    float a = Hash2(xa, ya, seed), b = Hash2(xb, ya, seed);
    float c = Hash2(xa, yb, seed), d = Hash2(xb, yb, seed);
    float top = a + (b - a) * sx;
    float bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

float Fbm(float u, float v, int cellsX, int cellsY, int octaves, int seed) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    int cx = cellsX, cy = cellsY;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * TileNoise(u * static_cast<float>(cx), v * static_cast<float>(cy), cx, cy, seed + i * 101);
        total += amplitude;
        amplitude *= 0.5f;
        // Period and frequency double together, so every octave still repeats at the picture's
        // edge.
        cx *= 2;
        cy *= 2;
    }
    return sum / total;
}

float Bayer(int x, int y) {
    static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(matrix[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

std::uint8_t Ramp::At(float v, int x, int y, float dither) const {
    // At v 0.5 on 16 steps this is 7.5 plus or minus at most 0.28, so pixels mix steps 7 and 8;
    // Exact catches dither that runs past an end.
    float f = Clamp01(v) * static_cast<float>(count - 1) + Bayer(x, y) * dither;
    int step = static_cast<int>(std::lround(f));
    return Exact(step);
}

std::uint8_t Ramp::Exact(int step) const { return static_cast<std::uint8_t>(first + std::clamp(step, 0, count - 1)); }

void Canvas::FillRect(int x0, int y0, int x1, int y1, std::uint8_t c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Set(x, y, c);
}

void Canvas::Frame(int x0, int y0, int x1, int y1, std::uint8_t c) {
    for (int x = x0; x < x1; ++x) {
        Set(x, y0, c);
        Set(x, y1 - 1, c);
    }
    for (int y = y0; y < y1; ++y) {
        Set(x0, y, c);
        Set(x1 - 1, y, c);
    }
}

// Set clips, so src may hang over any edge.
void Canvas::Blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i)
            if (src.At(i, j) != 0) Set(x + i, y + j, src.At(i, j));
}

}  // namespace artgen
