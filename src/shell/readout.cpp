/*
 * Switches a one-line position display on and off and paints it straight into the screen's pixels.
 * PollReadoutKey flips the switch held in the file's single state object, and DrawReadout tests
 * that switch before it asks ReadoutText for the line. ReadoutText only reads the world, so it
 * works whether or not the display is on.
 */
#include "shell/readout.h"

#include <algorithm>
#include <cstdio>

#include "platform/console_font.h"
#include "platform/video.h"
#include "shell/bindings.h"
#include "shell/controls.h"
#include "shell/overlay.h"
#include "world/memory.h"
#include "world/records.h"
#include "world/zone.h"

namespace {

struct Readout {
    bool shown = false;
    bool held = false;
} readout;

constexpr std::int32_t MARGIN = 2;

}  // namespace

void PollReadoutKey() {
    const bool held = ActionHeld(Action::Readout);  // F5 in both presets
    // Only the change from up to down toggles, so a key held over many polls switches once. The
    // held state must be stored on every poll, or the next press would be missed.
    if (held && !readout.held) readout.shown = !readout.shown;
    readout.held = held;
}

bool ReadoutShown() { return readout.shown; }

std::string ReadoutText() {
    const Object* player = world.playerView ? world.playerView->object : nullptr;
    if (!player || !player->position) return "no player";
    // Stays -1 when the player's region is null or not in the world's table.
    long long region = -1;
    for (std::int32_t i = 0; i < world.regions.count; ++i)
        if (world.regions.at<Region>(i) == player->region) region = i;
    const Fixed floor = player->region ? player->region->floorHeight : 0;
    // 512 angle units make 90 degrees: 2560 gives 450, then 90. The remainder keeps its sign, so
    // -512 gives -90, which the next line lifts to 270.
    long long degrees = (static_cast<long long>(player->angle) * 90 / 512) % 360;
    if (degrees < 0) degrees += 360;
    char text[96];
    std::snprintf(text, sizeof text, "X=%lld Y=%lld H=%lld A=%lld R=%lld",
                  static_cast<long long>(player->position->x >> 16), static_cast<long long>(player->position->y >> 16),
                  static_cast<long long>((player->z - floor) >> 16), degrees, region);
    return text;
}

void DrawReadout() {
    if (!readout.shown || !graphicsMode || !Screen.pixels) return;
    BeginOverlay();  // the overlay puts back what the readout covers once the screen is shown
    const std::string text = ReadoutText();
    const std::int32_t width =
        std::min<std::int32_t>(Screen.width, static_cast<std::int32_t>(text.size()) * GLYPH_WIDTH + 2 * MARGIN);
    const std::int32_t height = std::min<std::int32_t>(Screen.height, GLYPH_HEIGHT + 2 * MARGIN);
    const std::uint8_t dark = OverlayPaletteIndex(OverlayColour::Dark);
    const std::uint8_t bright = OverlayPaletteIndex(OverlayColour::Bright);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) Screen.pixels[y * Screen.width + x] = dark;
    for (std::size_t c = 0; c < text.size(); ++c) {
        const Glyph g = ConsoleGlyph(static_cast<std::uint8_t>(text[c]));
        for (std::int32_t row = 0; row < GLYPH_HEIGHT; ++row)
            for (std::int32_t bit = 0; bit < GLYPH_WIDTH; ++bit) {
                const std::int32_t x = MARGIN + static_cast<std::int32_t>(c) * GLYPH_WIDTH + bit, y = MARGIN + row;
                // Bit 0 of a glyph row is its leftmost pixel. The bounds test cuts off text wider
                // than the screen, which would otherwise run into the next row.
                if (x < width && y < height && (g.rows[row] >> bit) & 1) Screen.pixels[y * Screen.width + x] = bright;
            }
    }
}
