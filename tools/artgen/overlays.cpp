// Pictures drawn over the finished view: the gun, the help screen and the logo.
//
// The gun is placed with its origin at (160, 208) on the 320 x 200 screen, so its bottom
// eight rows stay below the screen's edge until it bobs up; the help screen covers the
// whole screen and the logo is blended over it at (60, 44), so the help leaves that band
// for it.
#include <algorithm>
#include <cmath>
#include <string>

#include "artgen/art.h"
#include "artgen/colours.h"
#include "artgen/font.h"

namespace artgen {
namespace {

constexpr float PI = 3.14159265f;

// The gun, seen from behind: a tapered barrel with an energy coil, its housing and the
// two hands holding it. recoil moves it down; flash adds the muzzle flash; glow brightens
// the coil.
Canvas Gun(int recoil, bool flash, float glow) {
    const int W = 96, H = 96;
    Canvas c(W, H);
    c.originX = 48;
    c.originY = H;
    const int tip = 30 + recoil;
    for (int y = tip; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float fx = static_cast<float>(x) - 47.5f;
            float t = static_cast<float>(y - tip) / 40.0f;
            if (y < tip + 48) {
                // Barrel: a cylinder whose half-width grows from 6 to 12.
                float half = 6.0f + std::min(t, 1.0f) * 6.0f;
                if (std::fabs(fx) > half) continue;
                float across = fx / half;
                float light = std::cos(across * PI / 2.0f) * 0.7f + (across < 0 ? 0.15f : -0.05f);
                int ring = (y - tip) % 9;
                float v = 0.15f + light * 0.6f - (ring == 0 ? 0.15f : 0.0f);
                bool coil = y >= tip + 16 && y < tip + 26;
                if (y < tip + 3)
                    c.At(x, y) = std::fabs(across) < 0.6f ? DEEP : METAL.At(0.8f, x, y);
                else if (coil)
                    c.At(x, y) = GLOW.At(glow * (0.5f + light * 0.6f) + ((y - tip) % 3 == 0 ? -0.2f : 0.0f), x, y);
                else
                    c.At(x, y) = METAL.At(v, x, y);
                continue;
            }
            // Housing: a trapezoid widening to the bottom.
            float half = 16.0f + static_cast<float>(y - tip - 48) * 0.55f;
            if (std::fabs(fx) > half) continue;
            float across = fx / half;
            float v = 0.25f + std::cos(across * PI / 2.0f) * 0.35f + (across < 0 ? 0.1f : 0.0f);
            if (std::fabs(fx) < 2.0f) v -= 0.12f;
            c.At(x, y) = METAL.At(v, x, y);
            if (y - tip - 48 >= 4 && y - tip - 48 < 7 && std::fabs(fx) < half - 3)
                c.At(x, y) = GOLD.At(0.7f - across * 0.2f, x, y);
        }
    // Gloved hands gripping the housing from both sides: the back of each hand, four
    // knuckled fingers curled round the front, a thumb on top and a sleeve below.
    for (int side = -1; side <= 1; side += 2) {
        const float sd = static_cast<float>(side);
        const float cx = 48.0f + sd * 22.0f, cy = 82.0f + static_cast<float>(recoil);
        for (int y = 58; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                const float out = (fx - cx) * sd;  // > 0 away from the gun
                // Sleeve: from below the hand to the picture's bottom edge.
                if (fy > cy + 8.0f && out > -8.0f && out < 14.0f - (fy - cy - 8.0f) * 0.2f) {
                    float v = 0.22f + (out < 0 ? 0.1f : 0.0f) - (fy - cy) * 0.004f;
                    c.At(x, y) = METAL.At(v, x, y);
                    continue;
                }
                const float dx = out / 12.0f, dy = (fy - cy) / 11.0f;
                const float back = dx * dx + dy * dy;
                // Fingers: four rounded knuckles stacked on the side toward the gun.
                const int finger = static_cast<int>(std::floor((fy - (cy - 11.0f)) / 5.5f));
                const float fingerY = cy - 11.0f + static_cast<float>(finger) * 5.5f + 2.75f;
                const float reach = 14.0f - static_cast<float>(finger) * 1.5f;
                const bool inFinger =
                    finger >= 0 && finger < 4 && out < -2.0f && out > -reach && std::fabs(fy - fingerY) < 2.6f;
                const float tdx = (out + 1.0f) / 6.0f, tdy = (fy - (cy - 12.0f)) / 3.5f;
                const bool thumb = tdx * tdx + tdy * tdy < 1.0f;
                if (back > 1.0f && !inFinger && !thumb) continue;
                float v;
                if (thumb)
                    v = 0.62f - tdy * 0.15f;
                else if (inFinger && back > 0.55f)
                    v = 0.55f - (fy - fingerY) * 0.08f + (out + reach) * 0.01f;
                else
                    v = 0.3f + (1.0f - back) * 0.3f - dy * 0.12f - dx * 0.08f;
                c.At(x, y) = WOOD.At(v, x, y);
            }
    }
    if (flash) {
        for (int y = 0; y < tip + 4; ++y)
            for (int x = 16; x < 80; ++x) {
                float dx = static_cast<float>(x) - 47.5f, dy = static_cast<float>(y - tip + 4);
                float r = std::sqrt(dx * dx + dy * dy);
                float angle = std::atan2(dy, dx);
                float reach = 10.0f + 14.0f * std::pow(std::fabs(std::sin(angle * 3.0f)), 3.0f);
                if (r > reach) continue;
                float v = 1.0f - r / reach;
                c.At(x, y) = v > 0.5f ? LAMP : v > 0.25f ? GOLD.At(0.8f + v * 0.4f, x, y) : LAVA.At(0.7f + v, x, y);
            }
    }
    return c;
}

Canvas Logo() {
    Canvas c(200, 48);
    // Big letters: the font at six times its size, shaded top to bottom, with an outline.
    Canvas letters(200, 48);
    int width = TextWidth("ZAV", 6);
    DrawText(letters, (200 - width) / 2, 3, "ZAV", WHITE, 0, 6);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 200; ++x) {
            if (letters.At(x, y) == 0) continue;
            float v = 1.0f - static_cast<float>(y - 3) / 42.0f * 0.3f;
            bool lit = y > 0 && letters.At(x, y - 1) == 0;
            c.At(x, y) = lit ? LAMP : GOLD.At(v, x, y);
        }
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 200; ++x) {
            if (c.At(x, y) != 0) continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < 200 && ny < 48 && letters.At(nx, ny) != 0) near = true;
                }
            if (near) c.At(x, y) = LAVA.Exact(3);
        }
    // Speed lines either side.
    for (int i = 0; i < 3; ++i) {
        int y = 14 + i * 8;
        int len = 36 - i * 8;
        for (int x = 0; x < len; ++x) {
            c.At(46 - x - i * 4, y) = GLOW.Exact(15 - x * 10 / len);
            c.At(153 + x + i * 4, y) = GLOW.Exact(15 - x * 10 / len);
        }
    }
    return c;
}

Canvas Help() {
    const int W = 320, H = 200;
    Canvas c(W, H, UI_PANEL);
    for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; ++x) c.At(x, y) = UI_PANEL_LIT;
    c.Frame(1, 1, W - 1, H - 1, UI_BORDER);
    c.Frame(3, 3, W - 3, H - 3, UI_BORDER);
    const std::string title = "CONTROLS";
    DrawText(c, (W - TextWidth(title, 2)) / 2, 10, title, UI_TITLE, DEEP, 2);
    const std::string hint = "PRESS F1 TO RETURN TO THE GAME";
    DrawText(c, (W - TextWidth(hint)) / 2, 30, hint, UI_TEXT2, DEEP);
    // The logo is blended in at (60, 44), 200 x 48: keep that band plain.
    for (int x = 8; x < W - 8; ++x) c.At(x, 95) = UI_BORDER;

    struct Line {
        const char* key;
        const char* what;
    };
    const Line left[] = {
        {"ARROWS", "WALK, TURN"},    {"ALT+ARROW", "STRAFE"},   {"R SHIFT", "RUN"},           {"CTRL, LMB", "FIRE"},
        {"TAB", "JUMP, FLY UP"},     {"CAPS LOCK", "FLY DOWN"}, {"L SHIFT", "FLYING ON/OFF"}, {"W  X", "LOOK UP, DOWN"},
        {"A  D", "LOOK LEFT,RIGHT"}, {"S", "LOOK AHEAD"},       {"M", "MOUSE ON/OFF"},        {"RMB", "MOUSE LOOK"},
    };
    const Line right[] = {
        {"KP 4  6", "NARROWER,WIDER"},
        {"KP 8  2", "SHORTER,TALLER"},
        {"KP 5", "FULL WINDOW"},
        {"KP /  *", "DEPTH SHADING"},
        {"KP .", "LIGHT LEVEL"},
        {"1  2", "ZAV / DOOR3"},
        {"F1", "HELP ON/OFF"},
        {"F2", "DEBUG SCREEN"},
        {"F12", "FREE CACHES"},
        {"F10", "SCREENSHOT"},
        {"ESC", "QUIT"},
    };
    int y = 99;
    for (const Line& line : left) {
        DrawText(c, 8, y, line.key, UI_TEXT, DEEP);
        DrawText(c, 8 + 10 * GLYPH_ADVANCE, y, line.what, UI_TEXT2, DEEP);
        y += 8;
    }
    y = 99;
    for (const Line& line : right) {
        DrawText(c, 164, y, line.key, UI_TEXT, DEEP);
        DrawText(c, 164 + 10 * GLYPH_ADVANCE - 12, y, line.what, UI_TEXT2, DEEP);
        y += 8;
    }
    for (int yy = 98; yy < 194; ++yy) c.At(160, yy) = UI_BORDER;
    return c;
}

}  // namespace

std::vector<Art> OverlayArt() {
    std::vector<Art> art;
    art.push_back({"GUN1", Gun(0, false, 0.6f), true});
    art.push_back({"GUN2", Gun(2, true, 1.0f), true});
    art.push_back({"GUN3", Gun(6, false, 0.85f), true});
    art.push_back({"HELP", Help(), true});
    art.push_back({"ZAV", Logo(), true});
    return art;
}

}  // namespace artgen
