// The sky panorama and the full-screen backdrop.
//
// The sky picture spans twice the view's height with its middle row on the horizon, so
// rows 0..63 are sky and the hills rise from row 64 up; it repeats seamlessly around.
#include <algorithm>
#include <cmath>

#include "artgen/art.h"
#include "artgen/colours.h"

namespace artgen {
namespace {

// Periodic one-dimensional noise over the sky's width, in [0, 1].
float Ridge(int x, int width, int cells, int seed) {
    float u = static_cast<float>(x) / static_cast<float>(width);
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int o = 0; o < 4; ++o) {
        sum += amplitude * TileNoise(u * static_cast<float>(cells << o), 0.5f, cells << o, 1, seed + o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

Canvas Sky() {
    const int W = 256, H = 128, HORIZON = 64;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float u = static_cast<float>(x) / W, v = static_cast<float>(y) / H;
            float height = static_cast<float>(y) / HORIZON;  // 0 at the top, 1 at the horizon
            float sky = 0.3f + height * 0.62f;
            // Clouds: thicker in a band above the hills, thinning toward the top.
            float cloud = Fbm(u, v * 2.0f, 8, 4, 5, 301);
            float band = Smooth(0.3f, 0.6f, height) * (1.0f - Smooth(0.85f, 0.97f, height));
            float amount = Smooth(0.5f, 0.66f, cloud * (0.7f + band * 0.45f));
            if (amount > 0.05f) {
                float shade = 0.55f + (cloud - 0.5f) * 1.2f - (1.0f - height) * 0.1f;
                std::uint8_t col =
                    amount > 0.6f ? GREY.At(0.72f + shade * 0.3f, x, y) : SKY.At(sky + amount * 0.5f, x, y);
                c.At(x, y) = col;
            } else {
                c.At(x, y) = SKY.At(sky, x, y, 0.8f);
            }
        }
    // Two ranges of hills, the far one paler.
    for (int x = 0; x < W; ++x) {
        int far = HORIZON - 2 - static_cast<int>(Ridge(x, W, 4, 311) * 20.0f);
        int nearTop = HORIZON + 4 - static_cast<int>(Ridge(x, W, 6, 313) * 12.0f);
        for (int y = std::max(far, 0); y < H; ++y) {
            float depth = static_cast<float>(y - far) / 40.0f;
            float n = Fbm(static_cast<float>(x) / W, static_cast<float>(y) / H, 16, 8, 3, 317);
            c.At(x, y) = HILLS.At(0.62f - depth * 0.25f + (n - 0.5f) * 0.15f, x, y);
        }
        for (int y = std::max(nearTop, 0); y < H; ++y) {
            float depth = static_cast<float>(y - nearTop) / 50.0f;
            float n = Fbm(static_cast<float>(x) / W, static_cast<float>(y) / H, 32, 16, 3, 319);
            float v = 0.34f - depth * 0.3f + (n - 0.5f) * 0.2f + (y == nearTop ? 0.12f : 0.0f);
            c.At(x, y) = GRASS.At(v, x, y);
        }
    }
    return c;
}

Canvas Backdrop() {
    const int W = 320, H = 200;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int px = x % 40, py = y % 40;
            float n = Fbm(static_cast<float>(x) / 320.0f, static_cast<float>(y) / 200.0f, 10, 6, 4, 331);
            float v = 0.2f + (n - 0.5f) * 0.2f - std::fabs(static_cast<float>(y) - 100.0f) / 100.0f * 0.06f;
            if (px < 2 || py < 2)
                v += 0.14f;
            else if (px >= 38 || py >= 38)
                v -= 0.12f;
            c.At(x, y) = METAL.At(v, x, y);
            bool rivet = (px == 5 || px == 34) && (py == 5 || py == 34);
            if (rivet) c.At(x, y) = METAL.Exact(10);
            if (rivet) c.Set(x + 1, y + 1, METAL.Exact(1));
        }
    // Warning stripes along the top and bottom.
    for (int y = 0; y < H; ++y) {
        if (y >= 6 && y < H - 6) continue;
        for (int x = 0; x < W; ++x) {
            bool yellow = ((x + y) / 6) % 2 == 0;
            c.At(x, y) = yellow ? GOLD.At(0.55f, x, y) : GREY.Exact(1);
        }
    }
    return c;
}

}  // namespace

std::vector<Art> SkyArt() {
    std::vector<Art> art;
    art.push_back({"SKY", Sky(), false});
    art.push_back({"BACKDROP", Backdrop(), false});
    return art;
}

}  // namespace artgen
