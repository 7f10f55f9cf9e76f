#include "shell/readout.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/console_font.h"
#include "platform/video.h"
#include "shell/bindings.h"
#include "shell/controls.h"
#include "world/memory.h"
#include "world/records.h"
#include "world/zone.h"

namespace {

struct Readout {
    bool shown = false;
    bool held = false;
    // What the drawn readout covers: its box and the pixels under it.
    bool drawn = false;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> under;
} readout;

constexpr std::int32_t MARGIN = 2;

// The palette's darkest and brightest entries, for the box and the text.
void Colours(std::uint8_t& dark, std::uint8_t& bright) {
    int low = 1 << 30, high = -1;
    for (int i = 0; i < 256; ++i) {
        const int sum = screenPalette[3 * i] + screenPalette[3 * i + 1] + screenPalette[3 * i + 2];
        if (sum < low) low = sum, dark = static_cast<std::uint8_t>(i);
        if (sum > high) high = sum, bright = static_cast<std::uint8_t>(i);
    }
}

}  // namespace

void PollReadoutKey() {
    const bool held = ActionHeld(Action::Readout);  // F5 in both presets
    if (held && !readout.held) readout.shown = !readout.shown;
    readout.held = held;
}

bool ReadoutShown() { return readout.shown; }

std::string ReadoutText() {
    const Object* player = world.playerView ? world.playerView->object : nullptr;
    if (!player || !player->position) return "no player";
    long long region = -1;
    for (std::int32_t i = 0; i < world.regions.count; ++i)
        if (world.regions.at<Region>(i) == player->region) region = i;
    const Fixed floor = player->region ? player->region->floorHeight : 0;
    long long degrees = (static_cast<long long>(player->angle) * 90 / 512) % 360;
    if (degrees < 0) degrees += 360;
    char text[96];
    std::snprintf(text, sizeof text, "X=%lld Y=%lld H=%lld A=%lld R=%lld",
                  static_cast<long long>(player->position->x >> 16), static_cast<long long>(player->position->y >> 16),
                  static_cast<long long>((player->z - floor) >> 16), degrees, region);
    return text;
}

void DrawReadout() {
    readout.drawn = false;
    if (!readout.shown || !graphicsMode || !Screen.pixels) return;
    const std::string text = ReadoutText();
    readout.width = std::min<std::int32_t>(Screen.width,
                                           static_cast<std::int32_t>(text.size()) * GLYPH_WIDTH + 2 * MARGIN);
    readout.height = std::min<std::int32_t>(Screen.height, GLYPH_HEIGHT + 2 * MARGIN);
    readout.under.resize(static_cast<std::size_t>(readout.width) * static_cast<std::size_t>(readout.height));
    for (std::int32_t y = 0; y < readout.height; ++y)
        for (std::int32_t x = 0; x < readout.width; ++x)
            readout.under[static_cast<std::size_t>(y * readout.width + x)] = Screen.pixels[y * Screen.width + x];
    std::uint8_t dark = 0, bright = 255;
    Colours(dark, bright);
    for (std::int32_t y = 0; y < readout.height; ++y)
        for (std::int32_t x = 0; x < readout.width; ++x) Screen.pixels[y * Screen.width + x] = dark;
    for (std::size_t c = 0; c < text.size(); ++c) {
        const Glyph g = ConsoleGlyph(static_cast<std::uint8_t>(text[c]));
        for (std::int32_t row = 0; row < GLYPH_HEIGHT; ++row)
            for (std::int32_t bit = 0; bit < GLYPH_WIDTH; ++bit) {
                const std::int32_t x = MARGIN + static_cast<std::int32_t>(c) * GLYPH_WIDTH + bit, y = MARGIN + row;
                if (x < readout.width && y < readout.height && (g.rows[row] >> bit) & 1)
                    Screen.pixels[y * Screen.width + x] = bright;
            }
    }
    readout.drawn = true;
}

void RemoveReadout() {
    if (!readout.drawn || !Screen.pixels) return;
    for (std::int32_t y = 0; y < readout.height; ++y)
        for (std::int32_t x = 0; x < readout.width; ++x)
            Screen.pixels[y * Screen.width + x] = readout.under[static_cast<std::size_t>(y * readout.width + x)];
    readout.drawn = false;
}
