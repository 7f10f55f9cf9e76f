// The pictures that give the rooms their detail: the trim over doorways and alcoves, the
// frames of the doors, pillars with their bases, step risers and treads, the trigger
// panels' switch, the bezel of the rear camera screen, floors and ceilings for the rooms'
// purposes, darker variants for corridors and the cellar, and the props (lamp, statue,
// crates) drawn as sprites.
#include <algorithm>
#include <cmath>

#include "artgen/art.h"
#include "artgen/colours.h"

namespace artgen {
namespace {

float U(int x, const Canvas& c) { return static_cast<float>(x) / static_cast<float>(c.width); }
float V(int y, const Canvas& c) { return static_cast<float>(y) / static_cast<float>(c.height); }

// A moulded band over a doorway or an alcove, 64 x 64. An upper wall part is drawn from
// the ceiling down, so the zones give it a vertical offset that puts the moulding (rows
// 48..63) on the opening's head; above it, two courses of dressed stone.
Canvas Lintel() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 8, 8, 3, 501);
            float v;
            if (y < 48) {
                int course = y / 24, yy = y % 24;
                int bx = (x + course * 16) % 64, xx = bx % 32;
                if (yy == 0 || xx == 0)
                    v = 0.14f + n * 0.08f;
                else
                    v = 0.50f + Hash2(bx / 32, course, 503) * 0.12f + (n - 0.5f) * 0.3f +
                        (yy == 1 || xx == 1 ? 0.12f : 0.0f) - (yy == 23 || xx == 31 ? 0.1f : 0.0f);
            } else {
                // The moulding: a shadow line, a lit roll, a flat, a bead and the shadow on
                // the opening's head.
                const float profile[16] = {0.10f, 0.70f, 0.85f, 0.75f, 0.55f, 0.50f, 0.48f, 0.45f,
                                           0.42f, 0.62f, 0.80f, 0.60f, 0.30f, 0.20f, 0.12f, 0.08f};
                v = profile[y - 48] + (n - 0.5f) * 0.12f;
            }
            c.At(x, y) = STONE.At(v, x, y);
        }
    return c;
}

// The steel frame of a doorway: the reveals beside a door are 16 units deep, so the
// profile repeats every 16 columns: a lit arris, the face, a groove and the shadowed edge.
Canvas Jamb() {
    Canvas c(64, 64);
    const float profile[16] = {0.85f, 0.72f, 0.55f, 0.50f, 0.48f, 0.47f, 0.46f, 0.45f,
                               0.44f, 0.43f, 0.42f, 0.12f, 0.30f, 0.34f, 0.22f, 0.10f};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float brushed = Fbm(U(x, c), V(y, c), 2, 16, 3, 511);
            c.At(x, y) = METAL.At(profile[x % 16] + (brushed - 0.5f) * 0.15f, x, y);
        }
    for (int y = 8; y < 64; y += 32)
        for (int x = 6; x < 64; x += 16) {
            c.At(x, y) = METAL.Exact(14);
            c.At(x + 1, y + 1) = METAL.Exact(2);
            c.At(x + 1, y) = METAL.Exact(9);
        }
    return c;
}

// The face of a step, 64 x 32, drawn from its top edge down: a lit nosing, the shadow
// under it, then the riser's face, darker than the tread so that each step reads.
Canvas Riser() {
    Canvas c(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 8, 4, 3, 521);
            float v;
            if (y < 2)
                v = 0.88f;
            else if (y < 3)
                v = 0.70f;
            else if (y < 5)
                v = 0.08f;
            else
                v = 0.30f + (n - 0.5f) * 0.22f - static_cast<float>(y) * 0.003f;
            if (y >= 5 && x % 32 == 0) v = 0.12f;
            c.At(x, y) = STONE.At(v, x, y);
        }
    return c;
}

// The tread of a step, 64 x 64 (one step of the hall is one tile deep): a pale slab with
// worn, lit bands along both edges, whichever is the step's front.
Canvas Tread() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 8, 8, 4, 531);
            float v = 0.56f + (n - 0.5f) * 0.25f;
            if (y < 4 || y >= 60) v = 0.80f + (n - 0.5f) * 0.1f;
            if (y == 4 || y == 59) v = 0.40f;
            if (x % 32 == 0) v = 0.18f;
            c.At(x, y) = STONE.At(v, x, y);
        }
    return c;
}

// A square pier, 32 x 256: a pier face is 32 units wide. Drawn from the ceiling down, so
// the capital is the first rows; below it the fluted shaft repeats to the base.
Canvas Pillar() {
    Canvas c(32, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 32; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 32, 3, 541);
            float v;
            if (y < 12) {
                const float cap[12] = {0.25f, 0.80f, 0.72f, 0.65f, 0.58f, 0.50f,
                                       0.70f, 0.78f, 0.60f, 0.40f, 0.18f, 0.10f};
                v = cap[y] + (x < 2 ? 0.1f : x >= 30 ? -0.1f : 0.0f);
            } else {
                float across = x < 2 ? 0.82f : x >= 30 ? 0.22f : 0.52f;
                int fx = (x - 4) % 8;
                if (x >= 4 && x < 28) {
                    // Flutes: a shadowed hollow lit on its far side.
                    if (fx == 0)
                        across = 0.25f;
                    else if (fx == 1)
                        across = 0.36f;
                    else if (fx == 6)
                        across = 0.66f;
                }
                v = across + (n - 0.5f) * 0.18f;
            }
            c.At(x, y) = STONE.At(v, x, y);
        }
    return c;
}

// A pier's base, 32 x 16, drawn from its top edge down: a lit top, the block, a shadowed foot.
Canvas Plinth() {
    Canvas c(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 2, 3, 551);
            float v = y < 2 ? 0.85f : y < 3 ? 0.62f : y >= 13 ? 0.2f : 0.46f + (n - 0.5f) * 0.2f;
            if (x < 2) v += 0.1f;
            if (x >= 30) v -= 0.12f;
            c.At(x, y) = STONE.At(v, x, y);
        }
    return c;
}

// The trigger panel's switch, 64 x 256, for the masked wall set into the wall in front of
// its niche: transparent but for a plate in the middle 36 columns, rows 104..167, which is
// 24 to 88 units above the floor of a room 192 high (the zones offset it for other heights).
// Drawn only in the panels' colours, whose shading maps never reach black: the pulse
// darkens the plate and the lamp, and nothing else.
Canvas Switch(bool on) {
    Canvas c(64, 256);
    const int x0 = 14, x1 = 50, y0 = 104, y1 = 168;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::uint8_t colour = SW_PLATE;
            if (x < x0 + 2 || y < y0 + 2) colour = SW_EDGE;
            if (x >= x1 - 2 || y >= y1 - 2) colour = SW_SHADOW;
            c.At(x, y) = colour;
        }
    // Screws in the corners.
    for (int sx : {x0 + 4, x1 - 6})
        for (int sy : {y0 + 4, y1 - 6}) {
            c.At(sx, sy) = SW_SHADOW;
            c.At(sx + 1, sy) = SW_EDGE;
            c.At(sx, sy + 1) = SW_EDGE;
            c.At(sx + 1, sy + 1) = SW_SHADOW;
        }
    // The lamp: a ring of shadow round a disc, lit green when on, amber when off.
    const float cx = 31.5f, cy = static_cast<float>(y0) + 16.5f;
    for (int y = y0 + 6; y < y0 + 28; ++y)
        for (int x = x0 + 6; x < x1 - 6; ++x) {
            float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            float r = std::sqrt(dx * dx + dy * dy);
            if (r > 9.5f) continue;
            if (r > 7.5f)
                c.At(x, y) = SW_SHADOW;
            else if (dx < -1.5f && dx > -5.0f && dy < -1.5f && dy > -5.0f)
                c.At(x, y) = SW_EDGE;  // its shine
            else
                c.At(x, y) = on ? SW_LAMP_ON : SW_LAMP_OFF;
        }
    // The lever in its slot, with an arrow to push.
    for (int y = y0 + 34; y < y1 - 8; ++y)
        for (int x = 28; x < 36; ++x) c.At(x, y) = (x == 28 || y == y0 + 34) ? SW_SHADOW : SW_PLATE;
    for (int y = y0 + 36; y < y0 + 46; ++y)
        for (int x = 25; x < 39; ++x) c.At(x, y) = (y == y0 + 45 || x == 38) ? SW_SHADOW : SW_EDGE;
    for (int i = 0; i < 5; ++i)
        for (int x = 31 - i; x <= 32 + i; ++x) c.At(x, y1 - 20 + i) = on ? SW_LAMP_ON : SW_EDGE;
    return c;
}

// The bezel of the rear camera screen: the walls of the small closed box its frame view
// looks at, full bright, so the view around the rear one is one even dark frame.
Canvas Bezel() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 4, 2, 561);
            c.At(x, y) = METAL.At(0.16f + (n - 0.5f) * 0.06f, x, y, 0.3f);
        }
    return c;
}

// The entrance hall's floor: big pale slabs with dark veins and a narrow dark border.
Canvas Marble() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int tx = x / 32, ty = y / 32, xx = x % 32, yy = y % 32;
            float vein = std::fabs(Fbm(U(x, c), V(y, c), 3, 3, 4, 571 + (tx + ty) % 2) - 0.5f);
            bool border = xx < 2 || yy < 2;
            bool dark = (tx + ty) % 2 == 1;
            float v = border ? 0.18f : (dark ? 0.58f : 0.78f) - (vein < 0.025f ? 0.22f : 0.0f);
            c.At(x, y) = border ? METAL.At(0.25f, x, y) : STONE.At(v, x, y, 0.3f);
        }
    return c;
}

// Irregular flagstones for the cellar: dark, rough, with wide joints.
Canvas Flags() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int row = y / 16;
            int shift = static_cast<int>(Hash2(row, 0, 581) * 32.0f);
            int bx = (x + shift) % 64;
            int w = bx < 24 ? 24 : bx < 44 ? 20 : 20;
            int left = bx < 24 ? 0 : bx < 44 ? 24 : 44;
            int xx = bx - left, yy = y % 16;
            float n = Fbm(U(x, c), V(y, c), 8, 8, 4, 583);
            float v = xx == 0 || yy == 0
                          ? 0.06f
                          : 0.30f + Hash2(left, row, 585) * 0.12f + (n - 0.5f) * 0.3f +
                                (xx == 1 || yy == 1 ? 0.1f : 0.0f) - (xx == w - 1 || yy == 15 ? 0.08f : 0.0f);
            c.At(x, y) = STONE.At(v, x, y);
        }
    return c;
}

// A ceiling of dark plaster between wooden beams, the beams every 32 units.
Canvas Beams() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 8, 3, 591);
            int xx = x % 32;
            if (xx < 8) {
                float grain = std::sin((static_cast<float>(y) + n * 12.0f) * 0.7f) * 0.05f;
                float v = 0.40f + grain + (xx == 0 ? 0.2f : xx == 7 ? -0.18f : 0.0f);
                c.At(x, y) = WOOD.At(v, x, y);
            } else {
                c.At(x, y) = STONE.At(0.22f + (n - 0.5f) * 0.15f + (xx == 8 ? -0.12f : 0.0f), x, y);
            }
        }
    return c;
}

// The control room's ceiling: dark panels in a grid, every other one a lit lamp panel.
Canvas Grid() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int tx = x / 32, ty = y / 32, xx = x % 32, yy = y % 32;
            bool rim = xx < 2 || yy < 2;
            bool lamp = (tx + ty) % 2 == 0 && xx >= 6 && xx < 26 && yy >= 10 && yy < 22;
            if (rim)
                c.At(x, y) = METAL.At(0.5f, x, y);
            else if (lamp)
                c.At(x, y) = (yy == 10 || yy == 21) ? GLOW.Exact(10) : GLOW.At(0.85f, x, y, 0.2f);
            else
                c.At(x, y) = METAL.At(0.22f + Fbm(U(x, c), V(y, c), 4, 4, 2, 601) * 0.1f, x, y);
        }
    return c;
}

// A copy of a picture `steps` shades darker within each colour's own ramp: the same
// material in a dim corridor or a cellar.
Canvas Darker(const Canvas& src, int steps) {
    Canvas c = src;
    for (std::uint8_t& p : c.pixels) {
        if (p == 0 || p > 240) continue;
        const int first = (p - 1) / 16 * 16 + 1;
        p = static_cast<std::uint8_t>(p - steps < first ? first : p - steps);
    }
    return c;
}

const Canvas* Find(const std::vector<Art>& art, const char* name) {
    for (const Art& a : art)
        if (a.name == name) return &a.canvas;
    return nullptr;
}

// A dark outline round every opaque pixel that borders a transparent one, so that a
// sprite keeps its silhouette against any background.
void Outline(Canvas& c, std::uint8_t colour) {
    Canvas src = c;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if (src.At(x, y) != 0) continue;
            bool near = false;
            for (int d = 0; d < 4; ++d) {
                int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                if (nx >= 0 && ny >= 0 && nx < c.width && ny < c.height && src.At(nx, ny) != 0 &&
                    src.At(nx, ny) != colour)
                    near = true;
            }
            if (near) c.At(x, y) = colour;
        }
}

// A standing lamp, 24 x 80: a tripod foot, an iron pole and a glowing globe. The zones
// give it FULL_BRIGHT, so it shines at any distance.
Canvas Lamp() {
    Canvas c(24, 80);
    c.originX = 12;
    c.originY = 80;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 24; ++x) {
            float dx = static_cast<float>(x) - 11.5f;
            float gy = static_cast<float>(y) - 10.5f;
            float r = std::sqrt(dx * dx + gy * gy);
            if (r < 9.5f) {
                float v = 1.0f - r / 9.5f;
                c.At(x, y) = v > 0.55f ? LAMP : GOLD.At(0.55f + v * 0.8f, x, y);
                continue;
            }
            if (y >= 19 && y < 22 && std::fabs(dx) < 6.0f)
                c.At(x, y) = GREY.At(0.35f, x, y);  // the cup
            else if (y >= 22 && y < 72 && std::fabs(dx) < 1.6f)
                c.At(x, y) = GREY.At(dx < 0 ? 0.45f : 0.2f, x, y);
            else if (y >= 72) {
                // The tripod: legs splaying out to the floor.
                float spread = static_cast<float>(y - 72) * 1.3f;
                if (std::fabs(std::fabs(dx) - spread) < 1.2f || std::fabs(dx) < 1.2f) c.At(x, y) = GREY.At(0.3f, x, y);
            }
        }
    Outline(c, GREY.Exact(0));
    return c;
}

// A bronze figure in a long robe on a stone plinth, 48 x 112, lit from the left, seen
// from the front (its back is the same picture mirrored: the torch changes hands) or from
// the side (narrower, the torch held up before it). STATUE.TEX picks them by direction.
Canvas Statue(bool side) {
    Canvas c(48, 112);
    c.originX = 24;
    c.originY = 112;
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 48; ++x) {
            float dx = static_cast<float>(x) - 23.5f, fy = static_cast<float>(y);
            float n = Fbm(U(x, c), V(y, c), 4, 8, 3, 611);
            if (y >= 88) {
                // The plinth: a lit top, the block, a base course.
                float half = y < 92 ? 20.0f : y >= 106 ? 22.0f : 18.0f;
                if (std::fabs(dx) > half) continue;
                float v = y < 90 ? 0.85f : y < 92 ? 0.6f : 0.45f - dx / half * 0.15f + (n - 0.5f) * 0.2f;
                if (y == 105) v = 0.25f;
                c.At(x, y) = STONE.At(v, x, y);
                continue;
            }
            // The figure: head, neck, shoulders, a robe widening to its hem.
            float half = 0.0f;
            float head = std::sqrt(dx * dx + (fy - 9.0f) * (fy - 9.0f));
            bool inHead = head < 6.0f;
            if (fy >= 14 && fy < 18)
                half = 3.0f;
            else if (fy >= 18 && fy < 26)
                half = 5.0f + (fy - 18.0f) * 0.9f;
            else if (fy >= 26)
                half = 11.0f + (fy - 26.0f) * 0.08f;
            if (side && fy >= 18) half *= 0.62f;
            // One arm raised from the shoulder, holding a flaming torch above the head.
            const float armX = side ? -7.5f : -9.5f;
            bool arm = std::fabs(dx - armX) < 2.5f && fy >= 8 && fy < 24;
            float fx = dx - armX, flame = fy - 5.0f;
            if (fy < 8 && fx * fx * 1.6f + flame * flame * 0.5f < 14.0f) {
                c.At(x, y) = fy < 4 ? LAMP : GOLD.At(0.95f, x, y);
                continue;
            }
            if (fy >= 26 && fy < 28 && std::fabs(dx) <= half) {  // the belt
                c.At(x, y) = GOLD.At(0.2f, x, y);
                continue;
            }
            if (!inHead && !arm && std::fabs(dx) > half) continue;
            float shade = inHead ? 0.6f - dx / 6.0f * 0.25f
                          : arm  ? 0.42f - fx * 0.06f
                                 : 0.55f - dx / std::max(half, 1.0f) * 0.3f;
            if (!inHead && !arm && fy > 30) shade += std::sin(dx * 1.2f) * 0.08f;  // folds of the robe
            c.At(x, y) = GOLD.At(shade * 0.75f + (n - 0.5f) * 0.15f, x, y);
        }
    Outline(c, GREY.Exact(0));
    return c;
}

// Two crates stacked, 48 x 56: a large one and a smaller one set back on it.
Canvas Crates() {
    Canvas c(48, 56);
    c.originX = 24;
    c.originY = 56;
    auto box = [&c](int x0, int y0, int x1, int y1, int seed) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float n = Fbm(U(x, c), V(y, c), 4, 4, 3, seed);
                int xx = x - x0, yy = y - y0, w = x1 - x0, h = y1 - y0;
                bool frame = xx < 3 || yy < 3 || xx >= w - 3 || yy >= h - 3;
                bool brace = std::abs(xx * h / w - yy) < 2;
                float v = 0.45f + (n - 0.5f) * 0.25f + (frame || brace ? 0.18f : 0.0f);
                if (xx == 3 || yy == 3) v = 0.15f;
                if (xx == 0 || yy == 0) v += 0.15f;
                if (xx == w - 1 || yy == h - 1) v -= 0.2f;
                c.At(x, y) = WOOD.At(v, x, y);
            }
    };
    box(2, 22, 46, 56, 621);
    box(12, 2, 38, 22, 623);
    Outline(c, GREY.Exact(0));
    return c;
}

}  // namespace

std::vector<Art> DetailArt() {
    std::vector<Art> art;
    art.push_back({"LINTEL", Lintel(), false});
    art.push_back({"JAMB", Jamb(), false});
    art.push_back({"RISER", Riser(), false});
    art.push_back({"TREAD", Tread(), false});
    art.push_back({"PILLAR", Pillar(), false});
    art.push_back({"PLINTH", Plinth(), false});
    art.push_back({"SWOFF", Switch(false), false});
    art.push_back({"SWON", Switch(true), false});
    art.push_back({"BEZEL", Bezel(), false});
    art.push_back({"MARBLE", Marble(), false});
    art.push_back({"FLAGS", Flags(), false});
    art.push_back({"BEAMS", Beams(), false});
    art.push_back({"GRID", Grid(), false});
    const std::vector<Art> walls = WallArt(), flats = FlatArt();
    art.push_back({"STONED", Darker(*Find(walls, "STONE"), 6), false});
    art.push_back({"BRICKD", Darker(*Find(walls, "BRICK"), 6), false});
    art.push_back({"FLOORD", Darker(*Find(flats, "FLOOR"), 6), false});
    art.push_back({"MARBLED", Darker(*Find(art, "MARBLE"), 5), false});
    art.push_back({"LAMP", Lamp(), true});
    art.push_back({"STATUE", Statue(false), true});
    art.push_back({"STATSIDE", Statue(true), true});
    art.push_back({"CRATES", Crates(), true});
    return art;
}

}  // namespace artgen
