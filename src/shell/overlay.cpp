// Drawing the shell's overlays.
#include "shell/overlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/console_font.h"
#include "platform/video.h"

namespace {

// Draws straight into the screen's pixels and can take the drawing back. BeginOverlay saves a copy
// of the screen and picks the palette entries nearest to the overlay's colours; the drawing
// functions do nothing until it has succeeded. EndOverlay puts the copy back, while DropOverlay
// leaves the drawn pixels standing. Boxes, text and pictures are placed in layout units, which
// Unit turns into squares of pixels by the screen's scale and left margin; lines take screen
// pixels directly. All of them end in Plot, which clips to the screen.
struct Overlay {
    bool active = false;
    std::vector<std::uint8_t> under;  // the screen as it was before the overlays
    std::uint8_t colours[7] = {};
} overlay;

// The palette entry nearest to a colour of 6-bit components.
std::uint8_t Nearest(int r, int g, int b) {
    // The start value exceeds any distance between 6-bit colours, at most 63 * 63 * (3 + 4 + 2) =
    // 35721. On a tie the lowest index wins, as only a smaller distance replaces the best.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = screenPalette[3 * i] - r, dg = screenPalette[3 * i + 1] - g, db = screenPalette[3 * i + 2] - b;
        const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<std::uint8_t>(best);
}

void Plot(std::int32_t x, std::int32_t y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < Screen.width && y < Screen.height) Screen.pixels[y * Screen.width + x] = c;
}

// A layout unit's pixels.
void Unit(std::int32_t x, std::int32_t y, std::uint8_t c) {
    const std::int32_t n = ScreenScale();
    // The margin shifts x only. At scale 3 with no margin, unit 10 covers pixels 30 to 32.
    const std::int32_t px = ScreenMargin() + x * n, py = y * n;
    for (std::int32_t dy = 0; dy < n; ++dy)
        for (std::int32_t dx = 0; dx < n; ++dx) Plot(px + dx, py + dy, c);
}

}  // namespace

void BeginOverlay() {
    // A second call while active must not save again, or the copy would contain the overlay's own
    // drawing and EndOverlay would restore that.
    if (overlay.active || !graphicsMode || !Screen.pixels) return;
    const std::size_t size = static_cast<std::size_t>(Screen.width) * static_cast<std::size_t>(Screen.height);
    overlay.under.assign(Screen.pixels, Screen.pixels + size);
    // Chosen anew at each start, from the palette as it is then. The positions are the values of
    // OverlayColour, which index this array, so the two orders must agree.
    overlay.colours[0] = Nearest(0, 0, 0);
    overlay.colours[1] = Nearest(24, 24, 28);
    overlay.colours[2] = Nearest(63, 63, 63);
    overlay.colours[3] = Nearest(63, 52, 8);
    overlay.colours[4] = Nearest(63, 8, 8);
    overlay.colours[5] = Nearest(8, 56, 8);
    overlay.colours[6] = Nearest(36, 36, 40);
    overlay.active = true;
}

bool OverlayActive() { return overlay.active; }

// The saved copy is not written back, and a later EndOverlay does nothing until the next
// BeginOverlay.
void DropOverlay() { overlay.active = false; }

void EndOverlay() {
    if (!overlay.active) return;
    overlay.active = false;
    const std::size_t size = static_cast<std::size_t>(Screen.width) * static_cast<std::size_t>(Screen.height);
    // The copy fits only a screen of the same size; after a change of size it is left unused
    // rather than written past the end of the pixels.
    if (Screen.pixels && overlay.under.size() == size) std::memcpy(Screen.pixels, overlay.under.data(), size);
}

std::uint8_t OverlayPaletteIndex(OverlayColour colour) { return overlay.colours[static_cast<int>(colour)]; }

void OverlayBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, OverlayColour colour) {
    if (!overlay.active) return;
    const std::uint8_t c = OverlayPaletteIndex(colour);
    for (std::int32_t j = y; j < y + h; ++j)
        for (std::int32_t i = x; i < x + w; ++i) Unit(i, j, c);
}

void OverlayShade(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, OverlayColour colour) {
    if (!overlay.active) return;
    const std::uint8_t c = OverlayPaletteIndex(colour);
    const std::int32_t n = ScreenScale();
    // Steps through pixels, not units, so the checkerboard stays one pixel fine at every scale. At
    // scale 2 the unit at 0, 0 gets pixels (0, 0) and (1, 1), and the other two keep the picture
    // beneath.
    for (std::int32_t py = y * n; py < (y + h) * n; ++py)
        for (std::int32_t px = x * n; px < (x + w) * n; ++px)
            if (((px + py) & 1) == 0) Plot(ScreenMargin() + px, py, c);
}

// Counts bytes at 8 units each, the same advance OverlayText uses.
std::int32_t OverlayTextWidth(std::string_view text) { return static_cast<std::int32_t>(text.size()) * 8; }

void OverlayText(std::int32_t x, std::int32_t y, std::string_view text, OverlayColour colour) {
    if (!overlay.active) return;
    const std::uint8_t c = OverlayPaletteIndex(colour);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const Glyph g = ConsoleGlyph(static_cast<std::uint8_t>(text[k]));
        // The 16-row cell halved: a row is lit where either of its two source rows is.
        for (int row = 0; row < 8; ++row) {
            const std::uint8_t bits = static_cast<std::uint8_t>(g.rows[2 * row] | g.rows[2 * row + 1]);
            // Bit 0 is the leftmost column. Unlit bits draw nothing, so the background shows
            // between the strokes.
            for (int bit = 0; bit < 8; ++bit)
                if ((bits >> bit) & 1) Unit(x + static_cast<std::int32_t>(k) * 8 + bit, y + row, c);
        }
    }
}

void OverlayPicture(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::uint8_t* pixels,
                    const std::uint8_t* palette) {
    if (!overlay.active) return;
    // Remembers the screen entry for each picture colour, so the 256-entry search runs once per
    // colour used and not once per pixel. The type is wider than a byte so that -1 can mark "not
    // yet looked up".
    std::int32_t mapped[256];
    std::fill(std::begin(mapped), std::end(mapped), -1);
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i) {
            const std::uint8_t p = pixels[j * w + i];
            if (mapped[p] < 0) mapped[p] = Nearest(palette[3 * p], palette[3 * p + 1], palette[3 * p + 2]);
            Unit(x + i, y + j, static_cast<std::uint8_t>(mapped[p]));
        }
}

void OverlayLinePixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, OverlayColour colour) {
    if (!overlay.active) return;
    const std::uint8_t c = OverlayPaletteIndex(colour);
    const std::int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const std::int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's line, both ends included. From (0, 0) to (3, 1): dx = 3, dy = -1, err = 2, and
    // the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
    std::int32_t err = dx + dy;
    // Bounds the work at 65536 pixels however far apart the ends are.
    for (int guard = 0; guard < 1 << 16; ++guard) {
        Plot(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before either step, so that the y test does not see the change the x step
        // makes to err.
        const std::int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}
