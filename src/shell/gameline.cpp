#include "shell/gameline.h"

#include <cstdint>
#include <cstdio>

#include "shell/overlay.h"
#include "sim/behaviours.h"
#include "world/frametime.h"
#include "world/world.h"

namespace {

std::int64_t playedTu = 0;  // Fixed TU (hundredths of a second, 16 fraction bits)

}  // namespace

void StartGameClock() { playedTu = 0; }

void GameClockTick() { playedTu += frameTime.tu; }

void DrawGameLine() {
    if (!world.zoneLoaded) return;
    const std::int32_t found = world.pickupsFound;
    const std::int32_t total = found + PickupsLeft();
    if (total == 0) return;
    const std::int64_t seconds = (playedTu >> 16) / 100;
    char text[64];
    std::snprintf(text, sizeof text, "FOUND %d/%d  TIME %lld:%02lld", static_cast<int>(found), static_cast<int>(total),
                  static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    BeginOverlay();
    const std::int32_t w = OverlayTextWidth(text);
    OverlayShade(2, 2, w + 4, 10, OverlayColour::Dark);
    OverlayText(4, 3, text, found == total ? OverlayColour::Accent : OverlayColour::Bright);
}
