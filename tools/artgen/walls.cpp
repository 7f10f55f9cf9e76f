// Wall pictures. All of them tile horizontally over their width and vertically over
// their height, since walls repeat their pictures in both directions.
#include <cmath>

#include "artgen/art.h"
#include "artgen/colours.h"

namespace artgen {
namespace {

// Paints each wall picture on a canvas of its own, pixel by pixel: position gives a brightness
// from noise, hashes and bevels, and a colour ramp turns that brightness into the stored colour.
// Details that lie on top, such as rivets, nails, lamps and warning stripes, are stamped after the
// surface, which would otherwise paint over them. WallArt runs the painters and collects the
// results under their names. Seeds are fixed numbers, and no state passes from one picture to the
// next.
constexpr float PI = 3.14159265f;

// Column as a fraction of the width, from 0 up to just below 1: in a 64-wide picture column 63
// gives 0.984. The value 1 would be column 0 of the next repeat, so noise that is periodic over
// 0..1 meets itself at the seam.
float U(int x, const Canvas& c) { return static_cast<float>(x) / static_cast<float>(c.width); }
float V(int y, const Canvas& c) { return static_cast<float>(y) / static_cast<float>(c.height); }

// Light from the top left: +edge on the top and left rim of a block, -edge on the bottom and right.
float Bevel(int xx, int yy, int w, int h, int rim, float edge) {
    // The lit rim is tested first, so the top right and bottom left corners come out light. A
    // negative edge swaps light and shadow, which makes a block look sunken; Door uses that for
    // its panels.
    if (yy < rim || xx < rim) return edge;
    if (yy >= h - rim || xx >= w - rim) return -edge;
    return 0.0f;
}

Canvas Brick() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int row = y / 8, yy = y % 8;
            // Odd rows shift by half a brick. The wrap at 64 keeps a brick cut by the picture's
            // side whole: in row 1, x = 56..63 and x = 0..7 both belong to brick 0 and share its
            // tone.
            int bx = (x + (row % 2) * 8) % 64;
            int brick = bx / 16, xx = bx % 16;
            float n = Fbm(U(x, c), V(y, c), 8, 8, 3, 11);
            // Mortar takes the last row and column of each 16 x 8 cell, which leaves the 15 x 7
            // face passed to Bevel below.
            if (yy == 7 || xx == 15) {
                c.At(x, y) = STONE.At(0.28f + n * 0.18f, x, y);
                continue;
            }
            // Hashed by brick and row, not by pixel, so a whole brick has one tone.
            float base = 0.42f + Hash2(brick, row, 5) * 0.22f;
            float v = base + (n - 0.5f) * 0.35f + Bevel(xx, yy, 15, 7, 1, 0.13f);
            if (Hash2(x, y, 9) > 0.97f) v -= 0.2f;  // pits
            c.At(x, y) = BRICK.At(v, x, y);
        }
    return c;
}

Canvas Stone() {
    Canvas c(64, 128);
    // Course heights must add up to the canvas height of 128, because y0 runs through them without
    // a bounds check.
    const int heights[] = {20, 16, 24, 18, 14, 20, 16};
    // One generator serves all courses in turn, so an extra draw in one course changes the joints
    // of every course after it.
    Rng rng(23);
    int y0 = 0;
    for (int row = 0; row < 7; ++row) {
        int h = heights[row];
        // Blocks of this course, with a random start so the joints do not line up.
        int edges[8], count = 0, at = rng.Range(0, 15);
        while (count < 8) {
            edges[count++] = at;
            at += rng.Range(18, 30);
            // Stops when the next joint would leave 14 columns or fewer before the first one comes
            // round again. With a start of 5 and steps of 20 and 25 the edges are 5, 25 and 50;
            // the next is at least 68, past the limit of 55, so the last block runs from 50 to 69
            // and wraps.
            if (at >= edges[0] + 64 - 14) break;
        }
        for (int y = y0; y < y0 + h; ++y)
            for (int x = 0; x < 64; ++x) {
                // Which block: the last edge at or before x (with wrap).
                int block = count - 1, left = edges[count - 1] - 64, right = edges[0];
                for (int i = 0; i < count; ++i) {
                    int l = edges[i], r = i + 1 < count ? edges[i + 1] : edges[0] + 64;
                    // Each block is tried in place and one width to the left, to catch the part
                    // that wraps. With edges 5, 25 and 50, x = 63 has left = 50 and x = 0 has left
                    // = -14, so xx goes on from 13 to 14 across the seam.
                    for (int shift = -64; shift <= 0; shift += 64)
                        if (x >= l + shift && x < r + shift) block = i, left = l + shift, right = r + shift;
                }
                int xx = x - left, yy = y - y0, w = right - left;
                float n = Fbm(U(x, c), V(y, c), 8, 16, 4, 31);
                // Only the top and left of a block carry a joint; the neighbours supply the other
                // two sides. Bevel therefore gets coordinates and sizes reduced by one.
                if (xx < 1 || yy < 1) {
                    c.At(x, y) = STONE.At(0.12f + n * 0.1f, x, y);
                    continue;
                }
                float base = 0.40f + Hash2(block, row, 77) * 0.25f;
                float v = base + (n - 0.5f) * 0.45f + Bevel(xx - 1, yy - 1, w - 1, h - 1, 2, 0.12f);
                // Distance of the noise from its middle value: keeping only tiny distances traces
                // a thin contour line. The seed changes with the course, so a crack does not run
                // on into the next one, and the hash below leaves some blocks whole.
                float crack = std::fabs(Fbm(U(x, c), V(y, c), 2, 4, 2, 41 + row) - 0.5f);
                if (crack < 0.008f && Hash2(block, row, 43) > 0.5f) v -= 0.22f;
                c.At(x, y) = STONE.At(v, x, y);
            }
        y0 += h;
    }
    return c;
}

void Rivet(Canvas& c, int cx, int cy, const Ramp& ramp) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int d2 = dx * dx + dy * dy;
            // Drops just the four corners of the 5 x 5 square (d2 = 8). Distances 4 and 5 form the
            // rim, the inner 3 x 3 the head, lit from the top left.
            if (d2 > 5) continue;
            float v = 0.55f - (dx + dy) * 0.12f;
            if (d2 >= 4) v = (dx + dy > 0) ? 0.8f : 0.2f;  // rim: lit on the lower right edge of the hole
            c.SetWrapped(cx + dx, cy + dy, ramp.At(v, 0, 0, 0.0f));
        }
}

Canvas Metal() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Two plates, each 32 rows high, share the picture. The noise still uses the full y,
            // so their grain differs.
            int yy = y % 32;
            float brushed = Fbm(U(x, c), V(y, c), 2, 32, 3, 51);
            float v = 0.48f + (brushed - 0.5f) * 0.35f + Bevel(x, yy, 64, 32, 2, 0.16f);
            float rust = Fbm(U(x, c), V(y, c), 4, 4, 4, 53);
            // Rust replaces the metal, bevel included, but spares the top four rows of each plate.
            // It starts at brightness 0.2 and grows with the noise: 0.82 gives 0.45.
            if (rust > 0.72f && yy > 3) {
                c.At(x, y) = WOOD.At(0.2f + (rust - 0.72f) * 2.5f, x, y);
                continue;
            }
            c.At(x, y) = METAL.At(v, x, y);
        }
    for (int panel = 0; panel < 2; ++panel)
        for (int cx : {6, 57})
            for (int cy : {6, 25}) Rivet(c, cx, panel * 32 + cy, METAL);
    return c;
}

Canvas Wood() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int plank = x / 16, xx = x % 16;
            // The nail loop below repeats this hash to find the same row; change both together.
            int joint = static_cast<int>(Hash2(plank, 0, 61) * 64.0f);
            // Shifts the grain sideways by an amount that varies along the plank, so the lines
            // waver; the seed differs for each plank.
            float warp = Fbm(U(x, c), V(y, c), 2, 4, 3, 63 + plank) * 9.0f;
            float grain = std::sin((static_cast<float>(xx) + warp) * 1.1f + plank * 1.7f);
            float n = Fbm(U(x, c), V(y, c), 4, 16, 3, 67);
            float v = 0.42f + Hash2(plank, 1, 61) * 0.12f + grain * 0.10f + (n - 0.5f) * 0.25f;
            if (xx == 0)
                v = 0.06f;
            else if (xx == 1)
                v += 0.1f;
            else if (xx == 15)
                v -= 0.14f;
            if (y == joint) v = 0.08f;
            // Wraps so that a joint in row 63 puts its light edge in row 0.
            if (y == (joint + 1) % 64) v += 0.08f;
            c.At(x, y) = WOOD.At(v, x, y);
        }
    // Nails beside each joint.
    for (int plank = 0; plank < 4; ++plank) {
        int joint = static_cast<int>(Hash2(plank, 0, 61) * 64.0f);
        for (int side : {-3, 4}) {
            // A joint near the top or bottom puts nails outside the picture, hence the wrapped
            // writes: with joint 2 and side -3 the rows are -1 and -2. The light pixel sits one
            // row above the dark one.
            c.SetWrapped(plank * 16 + 4, joint + side, GREY.Exact(4));
            c.SetWrapped(plank * 16 + 11, joint + side, GREY.Exact(4));
            c.SetWrapped(plank * 16 + 4, joint + side - 1, GREY.Exact(10));
            c.SetWrapped(plank * 16 + 11, joint + side - 1, GREY.Exact(10));
        }
    }
    return c;
}

// Diagonal yellow and black stripes between x0..x1, y0..y1.
void Hazard(Canvas& c, int x0, int y0, int x1, int y1, int period) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Each stripe is period / 2 wide, so period must be at least 2. A band across the full
            // width tiles only if the width is a multiple of period, as with 64 and 16 in
            // HazardWall. Door's 12 does not divide 128, but its band ends at the frame.
            bool yellow = ((x + y) / (period / 2)) % 2 == 0;
            float n = Fbm(U(x, c), V(y, c), 8, 8, 2, 71);
            float v = (yellow ? 0.62f : 0.1f) + (n - 0.5f) * 0.2f + (y == y0 ? 0.15f : y == y1 - 1 ? -0.15f : 0.0f);
            c.At(x, y) = yellow ? GOLD.At(v, x, y) : GREY.At(v, x, y);
        }
}

// A double door, 128 x 128: two leaves with recessed panels, handles at the seam and a
// band of warning stripes at the foot.
Canvas Door() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float n = Fbm(U(x, c), V(y, c), 8, 8, 3, 81);
            float v = 0.45f + (n - 0.5f) * 0.2f;
            if (x < 5 || x >= 123 || y < 5 || y >= 123)
                v = 0.62f + Bevel(x, y, 128, 128, 2, 0.15f);
            else if (x == 63 || x == 64)
                v = x == 63 ? 0.1f : 0.3f;  // seam of the two leaves
            else {
                int lx = x < 64 ? x - 5 : x - 65;  // 0..57 within a leaf
                // Panels repeat every 56 rows, from y = 5 and y = 61. The rows left over,
                // 117..122, give py 0..5 and hold no panel.
                int py = (y - 5) % 56;
                bool inPanel = lx >= 7 && lx < 51 && py >= 7 && py < 49;
                if (inPanel)
                    v = 0.36f + (n - 0.5f) * 0.2f + Bevel(lx - 7, py - 7, 44, 42, 2, -0.13f);
                else
                    v += (py == 6 || lx == 6) ? 0.14f : 0.0f;
            }
            c.At(x, y) = METAL.At(v, x, y);
        }
    // Painted over the leaves, so it also covers the last two rows of the lower panels, 108 and
    // 109.
    Hazard(c, 5, 108, 123, 121, 12);
    for (int y = 52; y < 76; ++y) {
        c.At(57, y) = GOLD.Exact(13);
        c.At(58, y) = GOLD.Exact(7);
        c.At(69, y) = GOLD.Exact(13);
        c.At(70, y) = GOLD.Exact(7);
    }
    return c;
}

// The two leaves of a door that parts in the middle. The upper leaf hangs from the
// ceiling (its picture is anchored there): a lintel, then the leaf with its edge at the
// bottom. The lower leaf rises from the floor's side (anchored at its top edge): the
// edge first, then the leaf.
Canvas DoorLeaf(bool upper) {
    Canvas c(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            float n = Fbm(U(x, c), V(y, c), 8, 4, 3, 91);
            // Negative in the upper picture's lintel, which is finished and left by the branch
            // below before leafY is used.
            int leafY = upper ? y - 32 : y;  // row within the leaf, 0..31 for the part that shows
            float v = 0.42f + (n - 0.5f) * 0.25f;
            if (upper && y < 32) {
                v = 0.5f + (n - 0.5f) * 0.2f + Bevel(x, y, 128, 32, 2, 0.12f);
                c.At(x, y) = METAL.At(v, x, y);
                if (y >= 12 && y < 20 && (x % 16 == 7 || x % 16 == 8)) c.At(x, y) = METAL.Exact(2);
                continue;
            }
            v += Bevel(x, leafY, 128, 32, 2, 0.15f);
            c.At(x, y) = METAL.At(v, x, y);
            // Chevrons pointing to the meeting edge.
            int dx = std::abs(x - 64);
            // Counts rows from the meeting edge in either leaf, so one formula serves both. Marks
            // start at 6, clear of the stripes that later fill rows 0..3.
            int toEdge = upper ? 31 - leafY : leafY;
            int chevron = (toEdge + dx / 2) % 12;
            if (toEdge >= 6 && dx < 56 && chevron < 4) c.At(x, y) = GOLD.At(0.55f + (n - 0.5f) * 0.3f, x, y);
        }
    // The meeting edge: a band of warning stripes.
    Hazard(c, 0, upper ? 60 : 0, 128, upper ? 64 : 4, 8);
    return c;
}

// A wooden crate, 96 units tall: the picture is anchored at the crate's top.
Canvas Crate() {
    Canvas c(64, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rows 96..127 begin the crate again, beyond the height that a 96-unit crate shows.
            int yy = y % 96;
            float n = Fbm(U(x, c), V(y, c), 4, 8, 3, 161);
            float grain = std::sin((static_cast<float>(x) + n * 10.0f) * 0.9f);
            float v = 0.5f + grain * 0.06f + (n - 0.5f) * 0.25f;
            bool frame = x < 6 || x >= 58 || yy < 6 || yy >= 90;
            // Diagonal of the 52 x 84 field inside the frame. Multiplying before the integer
            // division keeps the slope: yy = 48 gives 42 * 52 / 84 = 26, so the brace is centred
            // on x = 32 and covers 29..35.
            bool brace = std::abs((x - 6) - (yy - 6) * 52 / 84) < 4 && !frame;
            if (frame || brace) v += 0.18f;
            // Assigned after the frame and brace are lightened, so the dark outline also cuts
            // through the brace ends.
            if (x == 6 || x == 57 || yy == 6 || yy == 89) v = 0.12f;
            if (yy % 16 == 0 && !frame && !brace) v -= 0.2f;
            c.At(x, y) = WOOD.At(v, x, y);
        }
    for (int cx : {3, 60})
        for (int cy : {3, 92}) {
            c.At(cx, cy) = GREY.Exact(12);
            c.At(cx + 1, cy + 1) = GREY.Exact(3);
        }
    return c;
}

// Bars with transparent holes, for masked walls.
Canvas Grate() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int bx = x % 16, by = y % 16;
            bool vertical = bx < 4, horizontal = by < 3;
            // Skipped pixels keep the value the new canvas gave them; these are the holes, 12 x 13
            // in each 16 x 16 cell.
            if (!vertical && !horizontal) continue;
            float n = Fbm(U(x, c), V(y, c), 8, 8, 2, 111);
            float v;
            // Half a sine wave across the bar, sampled at pixel centres, makes it look round:
            // about 0.47, 0.72, 0.72, 0.47.
            if (vertical)
                v = 0.3f + std::sin((static_cast<float>(bx) + 0.5f) / 4.0f * PI) * 0.45f;
            else
                v = 0.25f + std::sin((static_cast<float>(by) + 0.5f) / 3.0f * PI) * 0.4f;
            if (vertical && horizontal) v += 0.1f;
            c.At(x, y) = METAL.At(v + (n - 0.5f) * 0.2f, x, y);
        }
    return c;
}

// Tinted glass with streaks of reflection, for translucent walls.
Canvas Glass() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 2, 2, 3, 121);
            // The wrap equals the picture's size, so the streaks continue across both seams.
            int d = (x + y) % 64;
            float v = 0.62f + (n - 0.5f) * 0.15f;
            if (d >= 8 && d < 12) v += 0.3f;
            if (d >= 15 && d < 16) v += 0.25f;
            if (d >= 40 && d < 42) v += 0.2f;
            c.At(x, y) = SKY.At(v, x, y);
            // Framed on two sides only; the next repeat closes the others.
            if (x < 2 || y < 2) c.At(x, y) = METAL.At(0.65f, x, y, 0.0f);
        }
    return c;
}

// A wall of instruments whose lamps blink and whose scope runs, four frames.
Canvas Panel(int frame) {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 4, 3, 131);
            c.At(x, y) = METAL.At(0.3f + (n - 0.5f) * 0.2f + Bevel(x, y, 64, 64, 2, 0.14f), x, y);
        }
    // Scope screen.
    for (int y = 6; y < 30; ++y)
        for (int x = 6; x < 58; ++x) {
            bool rim = x == 6 || y == 6 || x == 57 || y == 29;
            float grid = ((x - 6) % 8 == 0 || (y - 6) % 6 == 0) ? 0.18f : 0.08f;
            c.At(x, y) = rim ? GREY.Exact(2) : GLOW.At(grid, x, y, 0.0f);
        }
    for (int x = 7; x < 57; ++x) {
        // A quarter turn per frame, so the fourth frame leads back into the first.
        float phase = static_cast<float>(frame) * PI / 2.0f;
        float t = static_cast<float>(x - 7) / 50.0f * 2.0f * PI * 2.0f;
        // The swing of at most 7 about row 18 keeps the trace and the dimmer row under it within
        // 11..26, inside the screen's rim.
        int y = 18 + static_cast<int>(std::lround(std::sin(t + phase) * 7.0f * std::cos(t * 0.5f)));
        c.At(x, y) = GLOW.Exact(15);
        c.At(x, y + 1) = GLOW.Exact(10);
    }
    // Rows of lamps.
    const Ramp* colours[] = {&RED, &GOLD, &GLOW};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i) {
            // Lamp number and frame are hashed together, so lamps switch independently of one
            // another.
            bool lit = Hash2(i + row * 8, frame, 137) > 0.45f;
            const Ramp& ramp = *colours[(i + row) % 3];
            int x = 8 + i * 6, y = 36 + row * 7;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    c.At(x + dx, y + dy) = lit ? ramp.Exact(dy == 0 ? 15 : 12) : ramp.Exact(2);
        }
    for (int x = 8; x < 56; ++x) c.At(x, 58) = GREY.Exact(2);
    return c;
}

// An energy conduit that scrolls: a glass tube of glowing bands between dark rails.
Canvas Conduit() {
    Canvas c(64, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 8, 3, 141);
            // Doubling x gives odd distances that mirror exactly about the middle: columns 31 and
            // 32 both get 1. The tube is the 30 columns 17..46.
            int dx = std::abs(x * 2 - 63);  // 1..63 from the centre
            if (dx > 30) {
                float v = 0.3f + (n - 0.5f) * 0.2f + (dx < 36 ? 0.25f : 0.0f) - (dx > 58 ? 0.12f : 0.0f);
                if (y % 32 < 2) v -= 0.15f;
                c.At(x, y) = METAL.At(v, x, y);
                continue;
            }
            // Four whole waves in 128 rows, so scrolling past the end shows no jump; the noise
            // bends the bands.
            float band = 0.5f + 0.5f * std::sin(static_cast<float>(y) / 128.0f * 2.0f * PI * 4.0f + n * 3.0f);
            float tube = 1.0f - static_cast<float>(dx) / 30.0f;
            float v = 0.15f + band * 0.55f * (0.4f + tube) + (n - 0.5f) * 0.2f;
            c.At(x, y) = GLOW.At(v, x, y);
        }
    return c;
}

Canvas HazardWall() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = Fbm(U(x, c), V(y, c), 4, 4, 3, 151);
            c.At(x, y) = METAL.At(0.4f + (n - 0.5f) * 0.2f + Bevel(x, y % 32, 64, 32, 2, 0.14f), x, y);
        }
    // The two bands lie 32 rows apart, two full periods, so their stripes match on both plates.
    Hazard(c, 0, 8, 64, 24, 16);
    Hazard(c, 0, 40, 64, 56, 16);
    return c;
}

}  // namespace

std::vector<Art> WallArt() {
    std::vector<Art> art;
    art.push_back({"BRICK", Brick(), false});
    art.push_back({"STONE", Stone(), false});
    art.push_back({"METAL", Metal(), false});
    art.push_back({"WOOD", Wood(), false});
    art.push_back({"DOOR", Door(), false});
    art.push_back({"DOORUP", DoorLeaf(true), false});
    art.push_back({"DOORLO", DoorLeaf(false), false});
    art.push_back({"CRATE", Crate(), false});
    art.push_back({"GRATE", Grate(), false});
    art.push_back({"GLASS", Glass(), false});
    // Frames 0..3 become PANEL1 to PANEL4.
    for (int i = 0; i < 4; ++i) art.push_back({"PANEL" + std::to_string(i + 1), Panel(i), false});
    art.push_back({"CONDUIT", Conduit(), false});
    art.push_back({"HAZARD", HazardWall(), false});
    return art;
}

}  // namespace artgen
