/*
 * Builds the 256-entry palette in 6-bit channels. FillRamp blends three key colours per material
 * in floating point and To6 rounds the result; the single colours are then written directly, and a
 * last pass separates duplicates. That pass has to follow all the assignments, since a later write
 * could bring a duplicate back.
 */
#include "artgen/colours.h"

#include <cmath>
#include <stdexcept>

namespace artgen {
namespace {

// Channels on a 0 to 255 scale, kept as floats so that nothing is rounded before To6.
struct Rgb8 {
    float r, g, b;
};

Rgb8 Lerp(Rgb8 a, Rgb8 b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Scales 255 to 63: 128 becomes 31.6 and rounds to 32.
std::uint8_t To6(float v) {
    int i = static_cast<int>(std::lround(v * 63.0f / 255.0f));
    return static_cast<std::uint8_t>(i < 0 ? 0 : i > 63 ? 63 : i);
}

// Sixteen steps: dark to mid over the first 60 percent, mid to light over the rest,
// with a slight gamma so the dark end keeps enough steps for depth shading.
void FillRamp(std::array<Rgb, 256>& pal, const Ramp& ramp, Rgb8 dark, Rgb8 mid, Rgb8 light) {
    for (int i = 0; i < ramp.count; ++i) {
        // Needs at least two entries, or this divides by zero. The exponent lifts the low steps:
        // of 16, step 1 lands at 0.087 instead of 0.067. Steps 0 to 8 then blend dark to mid, 9 to
        // 15 mid to light.
        float t = std::pow(static_cast<float>(i) / static_cast<float>(ramp.count - 1), 0.9f);
        Rgb8 c = t < 0.6f ? Lerp(dark, mid, t / 0.6f) : Lerp(mid, light, (t - 0.6f) / 0.4f);
        pal[ramp.first + i] = {To6(c.r), To6(c.g), To6(c.b)};
    }
}

}  // namespace

std::array<Rgb, 256> BuildPalette() {
    std::array<Rgb, 256> pal{};
    pal[0] = {0, 0, 0};
    FillRamp(pal, GREY, {10, 10, 12}, {120, 120, 126}, {236, 236, 240});
    FillRamp(pal, BRICK, {22, 6, 4}, {150, 58, 38}, {232, 150, 112});
    FillRamp(pal, STONE, {18, 15, 12}, {128, 118, 98}, {228, 218, 192});
    FillRamp(pal, METAL, {10, 13, 20}, {88, 104, 126}, {204, 218, 238});
    FillRamp(pal, WOOD, {22, 10, 4}, {124, 76, 36}, {224, 172, 102});
    FillRamp(pal, GRASS, {8, 18, 4}, {58, 118, 30}, {182, 222, 92});
    FillRamp(pal, WATER, {4, 10, 28}, {28, 80, 160}, {164, 212, 252});
    FillRamp(pal, LAVA, {52, 0, 0}, {222, 64, 0}, {255, 244, 124});
    FillRamp(pal, SKIN, {34, 14, 8}, {188, 118, 86}, {255, 222, 192});
    FillRamp(pal, CREATURE, {16, 6, 24}, {110, 50, 140}, {222, 172, 244});
    FillRamp(pal, SKY, {24, 44, 96}, {82, 142, 212}, {212, 234, 255});
    FillRamp(pal, GOLD, {30, 18, 0}, {200, 150, 22}, {255, 250, 172});
    FillRamp(pal, GLOW, {0, 20, 16}, {22, 168, 130}, {172, 255, 222});
    FillRamp(pal, HILLS, {12, 18, 24}, {60, 90, 78}, {160, 182, 150});
    FillRamp(pal, RED, {36, 0, 2}, {196, 8, 10}, {255, 126, 120});
    // From here on the values are already 6-bit, unlike those given to FillRamp.
    pal[WHITE] = {63, 63, 63};
    pal[UI_PANEL] = {3, 5, 10};
    pal[UI_PANEL_LIT] = {6, 9, 16};
    pal[UI_BORDER] = {22, 32, 48};
    pal[UI_TEXT] = {63, 56, 20};
    pal[UI_TEXT2] = {52, 58, 62};
    pal[UI_TITLE] = {40, 60, 63};
    pal[SW_PLATE] = {40, 42, 46};
    pal[SW_EDGE] = {60, 60, 56};
    pal[SW_LAMP_ON] = {16, 63, 24};
    pal[SW_LAMP_OFF] = {63, 36, 4};
    pal[SW_SHADOW] = {18, 18, 22};
    pal[LAMP] = {63, 62, 52};
    pal[DEEP] = {1, 1, 1};
    pal[UNUSED] = {63, 0, 63};

    // Keep every colour distinct so that a picture saved in these colours reads back
    // to exactly the same indices: nudge a duplicate until it is unique.
    for (int i = 1; i < 256; ++i) {
        for (int tries = 0;; ++tries) {
            bool clash = false;
            // Lower indices are already settled, so only the current entry moves; starting at 0
            // reserves pure black for the transparent entry.
            for (int j = 0; j < i; ++j)
                if (pal[j].r == pal[i].r && pal[j].g == pal[i].g && pal[j].b == pal[i].b) clash = true;
            if (!clash) break;
            if (tries > 64) throw std::runtime_error("palette: cannot make colours distinct");
            // Successive tries move blue, green, then red by one step; a channel at 63 goes down
            // instead, to stay within 6 bits.
            int channel = tries % 3;
            std::uint8_t& v = channel == 0 ? pal[i].b : channel == 1 ? pal[i].g : pal[i].r;
            v = static_cast<std::uint8_t>(v < 63 ? v + 1 : v - 1);
        }
    }
    return pal;
}

}  // namespace artgen
