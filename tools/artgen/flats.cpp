// Floor and ceiling pictures: 64 x 64, tiling in both directions. Water and lava come in
// four frames whose motion loops (every moving term turns a whole period in four frames).
#include <cmath>

#include "artgen/art.h"
#include "artgen/colours.h"

namespace artgen {
namespace {

constexpr float PI = 3.14159265f;
constexpr int S = 64;

// A pixel's position as a fraction of the picture, from 0 to 63/64. It stops short of 1 because 1
// is where column 0 of the next copy falls.
float U(int x) { return static_cast<float>(x) / S; }

// A bevel for a size x size cell: amount on the top and left rim, its negative on the bottom and
// right, as if lit from the top left. The light side is tested first, so the two corners where
// both sides meet come out light. With size 32 and rim 2, positions 0 and 1 are light, 30 and 31
// dark.
float Edge(int xx, int yy, int size, int rim, float amount) {
    if (xx < rim || yy < rim) return amount;
    if (xx >= size - rim || yy >= size - rim) return -amount;
    return 0.0f;
}

Canvas Floor() {
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            int tx = x / 32, ty = y / 32, xx = x % 32, yy = y % 32;
            float n = Fbm(U(x), U(y), 8, 8, 4, 201);
            if (xx == 0 || yy == 0) {
                c.At(x, y) = STONE.At(0.1f + n * 0.1f, x, y);
                continue;
            }
            float base = ((tx + ty) % 2 ? 0.38f : 0.48f) + Hash2(tx, ty, 203) * 0.06f;
            // Row and column 0 of each slab are the joint, so the bevel works on the 31 pixels
            // left: xx 1 becomes 0 (light) and xx 31 becomes 30 (dark).
            c.At(x, y) = STONE.At(base + (n - 0.5f) * 0.3f + Edge(xx - 1, yy - 1, 31, 1, 0.1f), x, y);
        }
    return c;
}

Canvas Tile() {
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            int tx = x / 16, ty = y / 16, xx = x % 16, yy = y % 16;
            bool dark = (tx + ty) % 2 == 1;
            // Veins follow the line where the noise crosses 0.5, in the band from 0.47 to 0.53.
            // They lift a dark tile from 0.22 to 0.37 and lower a light one from 0.72 to 0.52.
            float vein = std::fabs(Fbm(U(x), U(y), 2, 2, 4, 211) - 0.5f);
            float v =
                (dark ? 0.22f : 0.72f) + (vein < 0.03f ? (dark ? 0.15f : -0.2f) : 0.0f) + Edge(xx, yy, 16, 1, 0.06f);
            c.At(x, y) = dark ? METAL.At(v, x, y, 0.3f) : STONE.At(v, x, y, 0.3f);
        }
    return c;
}

Canvas WoodFloor() {
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            int strip = y / 8, yy = y % 8;
            int joint = static_cast<int>(Hash2(strip, 0, 221) * 64.0f);
            // Boards are counted from the strip's own joint and wrap at the picture's edge; adding
            // 64 keeps the remainder from going negative. With joint 40, x 40 gives 0 and x 8
            // gives 32: the strip's two seams, 32 pixels apart.
            int xx = (x - joint + 64) % 64;
            float warp = Fbm(U(x), U(y), 4, 2, 3, 223 + strip) * 7.0f;
            float grain = std::sin((static_cast<float>(yy) + warp) * 1.3f);
            float n = Fbm(U(x), U(y), 16, 4, 3, 227);
            float v = 0.46f + Hash2(strip, 1, 221) * 0.14f + grain * 0.08f + (n - 0.5f) * 0.2f;
            if (yy == 7)
                v = 0.08f;
            else if (yy == 0)
                v += 0.08f;
            // Set last, so that a seam also cuts through the lit top row and the dark gap.
            if (xx == 0 || xx == 32) v = 0.1f;
            c.At(x, y) = WOOD.At(v, x, y);
        }
    return c;
}

Canvas Grass() {
    Canvas c(S, S);
    // The fixed seed gives the same picture on every run. Blades and flowers draw from it in turn,
    // so one extra draw changes everything placed after it.
    Rng rng(231);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float n = Fbm(U(x), U(y), 4, 4, 5, 233);
            float m = Fbm(U(x), U(y), 16, 16, 2, 235);
            c.At(x, y) = GRASS.At(0.2f + n * 0.5f + (m - 0.5f) * 0.3f, x, y, 0.9f);
        }
    // Blades: short bright strokes with a dark foot.
    for (int i = 0; i < 260; ++i) {
        int x = rng.Range(0, 63), y = rng.Range(0, 63), len = rng.Range(2, 4);
        int dx = rng.Range(-1, 1);
        c.SetWrapped(x, y + 1, GRASS.Exact(2));
        // The division drops the fraction, so a blade leans only from k = 2 on: four pixels with
        // dx -1 sit at 0, 0, -1, -1 and take steps 9, 11, 13, 15. Wrapping carries a stroke over
        // the edge to the opposite side, which keeps the tiling.
        for (int k = 0; k < len; ++k) c.SetWrapped(x + (k * dx) / 2, y - k, GRASS.Exact(9 + k * 2));
    }
    // A few flowers.
    for (int i = 0; i < 6; ++i) {
        int x = rng.Range(0, 63), y = rng.Range(0, 63);
        std::uint8_t petal = i % 2 ? GOLD.Exact(14) : WHITE;
        c.SetWrapped(x - 1, y, petal), c.SetWrapped(x + 1, y, petal);
        c.SetWrapped(x, y - 1, petal), c.SetWrapped(x, y + 1, petal);
        c.SetWrapped(x, y, GOLD.Exact(10));
    }
    return c;
}

Canvas Water(int frame) {
    Canvas c(S, S);
    float t = static_cast<float>(frame) / 4.0f;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float u = U(x), v = U(y);
            // Both layers circle by a little, so the fourth frame leads back to the first.
            float ca = 0.06f * std::cos(2.0f * PI * t), sa = 0.06f * std::sin(2.0f * PI * t);
            float a = Fbm(u + ca, v + sa, 4, 4, 3, 241);
            // This layer's offset runs a quarter turn ahead of the other's: in frame 0 they are
            // (0, 0.06) and (0.06, 0). The layers slide against each other, so the glints move.
            float b = Fbm(u - sa, v + ca, 4, 4, 3, 243);
            // Whole multiples of u and v make the waves meet at the edges. The second wave moves
            // half a period per frame, so it is the same in frames 0 and 2.
            float wave = std::sin(2.0f * PI * (2.0f * u + v + t)) * 0.5f +
                         std::sin(2.0f * PI * (-u + 2.0f * v + 2.0f * t)) * 0.5f;
            float value = 0.38f + (a + b - 1.0f) * 0.45f + wave * 0.08f;
            if (std::fabs(a - b) < 0.03f) value += 0.35f;  // glints where the two layers cross
            c.At(x, y) = WATER.At(value, x, y);
        }
    return c;
}

Canvas Lava(int frame) {
    Canvas c(S, S);
    float t = static_cast<float>(frame) / 4.0f;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float u = U(x), v = U(y);
            float a = Fbm(u + 0.04f * std::cos(2.0f * PI * t), v + 0.04f * std::sin(2.0f * PI * t), 4, 4, 4, 251);
            // 1 where the noise is exactly 0.5, fading to 0 about 0.14 to either side; noise of
            // 0.55 gives 0.65.
            float crack = 1.0f - Clamp01(std::fabs(a - 0.5f) * 7.0f);
            float pulse = 0.5f + 0.5f * std::sin(2.0f * PI * (u + v + t));
            float heat = Fbm(u - 0.05f * std::sin(2.0f * PI * t), v + 0.05f * std::cos(2.0f * PI * t), 2, 2, 3, 253);
            float value = 0.25f + heat * 0.3f + crack * (0.45f + pulse * 0.2f);
            c.At(x, y) = LAVA.At(value, x, y);
        }
    return c;
}

Canvas Ceiling() {
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            int xx = x % 32, yy = y % 32;
            float n = Fbm(U(x), U(y), 4, 4, 3, 261);
            float v = 0.42f + (n - 0.5f) * 0.18f + Edge(xx, yy, 32, 2, 0.12f);
            if (xx == 0 || yy == 0) v = 0.1f;
            // Nine holes per panel, at 8, 16 and 24 each way. The bounds are needed because column
            // 0 also passes the remainder test (-8 % 8 is 0).
            bool hole = (xx - 8) % 8 == 0 && (yy - 8) % 8 == 0 && xx >= 8 && yy >= 8 && xx <= 24 && yy <= 24;
            if (hole) v = 0.15f;
            c.At(x, y) = GREY.At(v, x, y);
        }
    return c;
}

Canvas Light() {
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            int xx = x % 32, yy = y % 32;
            float n = Fbm(U(x), U(y), 4, 4, 2, 271);
            bool lamp = xx >= 6 && xx < 26 && yy >= 6 && yy < 26;
            if (lamp) {
                float dx = std::fabs(static_cast<float>(xx) - 15.5f), dy = std::fabs(static_cast<float>(yy) - 15.5f);
                // The larger of the two distances makes the glow fall off in square rings: 0.95 at
                // the centre, 0.55 at distance 4.5 (still LAMP), 0.45 at 5.5 (GOLD from there
                // out).
                float glow = 1.0f - std::max(dx, dy) / 10.0f;
                c.At(x, y) = glow > 0.5f ? LAMP : GOLD.At(0.75f + glow * 0.4f, x, y);
                if ((xx - 6) % 5 == 0) c.At(x, y) = GOLD.Exact(11);
            } else {
                float v = 0.5f + (n - 0.5f) * 0.15f + Edge(xx, yy, 32, 2, 0.12f);
                c.At(x, y) = METAL.At(v, x, y);
            }
        }
    return c;
}

Canvas Lift() {
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float n = Fbm(U(x), U(y), 4, 4, 3, 281);
            // Diamond tread.
            int dx = (x + (y / 4 % 2) * 4) % 8, dy = y % 4;
            bool tread = (dx == 2 || dx == 3) && dy == 1;
            float v = 0.4f + (n - 0.5f) * 0.2f + (tread ? 0.25f : 0.0f);
            c.At(x, y) = METAL.At(v, x, y);
            bool border = x < 6 || y < 6 || x >= 58 || y >= 58;
            if (border) {
                // Diagonal stripes four pixels wide; their period of 8 divides 64, so they run on
                // across the edge.
                bool yellow = ((x + y) / 4) % 2 == 0;
                c.At(x, y) = yellow ? GOLD.At(0.62f + (n - 0.5f) * 0.2f, x, y) : GREY.At(0.12f, x, y);
            }
        }
    return c;
}

}  // namespace

std::vector<Art> FlatArt() {
    std::vector<Art> art;
    art.push_back({"FLOOR", Floor(), false});
    art.push_back({"TILE", Tile(), false});
    art.push_back({"WOODFLR", WoodFloor(), false});
    art.push_back({"GRASS", Grass(), false});
    // Frames count from 0 but names from 1: frame 0 is WATER1.
    for (int i = 0; i < 4; ++i) art.push_back({"WATER" + std::to_string(i + 1), Water(i), false});
    for (int i = 0; i < 4; ++i) art.push_back({"LAVA" + std::to_string(i + 1), Lava(i), false});
    art.push_back({"CEIL", Ceiling(), false});
    art.push_back({"LIGHT", Light(), false});
    art.push_back({"LIFT", Lift(), false});
    return art;
}

}  // namespace artgen
