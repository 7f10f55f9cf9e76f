// The generator's drawing surface: an image of palette indices, with the small set of
// noise and drawing helpers every picture is made from. Everything is deterministic:
// each picture seeds its own generator, so the output never changes between runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// xorshift64* with a fixed seed per picture.
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
        if (state == 0) state = 1;
    }
    std::uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }
    // Uniform in [lo, hi].
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

// Lattice hash in [0, 1).
float Hash2(int x, int y, int seed);
// Value noise that repeats every periodX x periodY lattice cells; x, y in lattice units.
float TileNoise(float x, float y, int periodX, int periodY, int seed);
// Sum of octaves of TileNoise; (u, v) in [0, 1) picture space, cells = lattice cells per
// picture on the first octave. Result roughly in [0, 1].
float Fbm(float u, float v, int cellsX, int cellsY, int octaves, int seed);
// Ordered-dither threshold in [-0.5, 0.5) for a pixel.
float Bayer(int x, int y);

float Clamp01(float v);
float Smooth(float e0, float e1, float x);

// A colour ramp of the palette: `count` entries from dark to bright starting at `first`.
struct Ramp {
    int first;
    int count;
    // Colour for brightness v (0 darkest, 1 brightest), dithered by the pixel position.
    std::uint8_t At(float v, int x, int y, float dither = 0.6f) const;
    std::uint8_t Exact(int step) const;
};

// An image of palette indices, row by row; colour 0 is transparent.
struct Canvas {
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    std::vector<std::uint8_t> pixels;

    Canvas() = default;
    Canvas(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    std::uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Writes only inside the canvas.
    void Set(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) At(x, y) = c;
    }
    // Wraps around both edges (for pictures that tile).
    void SetWrapped(int x, int y, std::uint8_t c) {
        At(((x % width) + width) % width, ((y % height) + height) % height) = c;
    }
    void FillRect(int x0, int y0, int x1, int y1, std::uint8_t c);  // [x0, x1) x [y0, y1)
    void Frame(int x0, int y0, int x1, int y1, std::uint8_t c);     // outline of the same box
    void Blit(const Canvas& src, int x, int y);                     // copies non-zero pixels
};

}  // namespace artgen
