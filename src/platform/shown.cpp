/*
 * Builds one packed 32-bit image from whichever source graphicsMode selects at each call, palette
 * indices or console cells. The caller's packer fixes the channel order, so the drawing code stays
 * independent of the display.
 */
#include "platform/shown.h"

#include "platform/console.h"
#include "platform/screenshot.h"
#include "platform/console_font.h"
#include "platform/video.h"

namespace {

constexpr std::uint8_t CONSOLE_INK = 0xAA;  // light grey letters on black

}  // namespace

void PackPalette(PixelPacker pack, std::uint32_t out[256]) {
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = screenPalette + 3 * i;
        out[i] = pack(Expand6(e[0]), Expand6(e[1]), Expand6(e[2]));
    }
}

void ComposeShown(PixelPacker pack, std::vector<std::uint32_t>& out, int& w, int& h) {
    if (graphicsMode) {
        w = ScreenWidth();
        h = ScreenHeight();
        out.resize(static_cast<std::size_t>(w) * h);
        std::uint32_t colours[256];
        // Packing 256 colours up front leaves one table lookup per pixel and picks up palette
        // changes at each call.
        PackPalette(pack, colours);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = colours[Screen.pixels[i]];
        return;
    }
    w = CONSOLE_COLUMNS * GLYPH_WIDTH;
    h = CONSOLE_ROWS * GLYPH_HEIGHT;
    // Unlike the resize above, this refills the whole buffer: the glyph loop writes ink alone and
    // would leave old text behind.
    out.assign(static_cast<std::size_t>(w) * h, pack(0, 0, 0));
    const std::uint32_t ink = pack(CONSOLE_INK, CONSOLE_INK, CONSOLE_INK);
    for (int row = 0; row < CONSOLE_ROWS; ++row)
        for (int col = 0; col < CONSOLE_COLUMNS; ++col) {
            // Bit 0 of a glyph row is its leftmost pixel.
            const Glyph g = ConsoleGlyph(console.cells[row][col]);
            for (int y = 0; y < GLYPH_HEIGHT; ++y)
                for (int x = 0; x < GLYPH_WIDTH; ++x)
                    if (g.rows[y] & (1 << x))
                        out[static_cast<std::size_t>(row * GLYPH_HEIGHT + y) * w + col * GLYPH_WIDTH + x] = ink;
        }
}
