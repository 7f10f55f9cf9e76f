/*
 * Keeps one game's pickup counts and played time in a single state and draws them over the world's
 * picture. The zone being played is counted live from the world, while zones already left stand in
 * a carried sum, so the carry must run once per exit and while the old zone is still loaded. The
 * clock adds each tick's time until the finish, which freezes both time and count. From then on
 * drawing shows the finish box instead of the line.
 */
#include "shell/gameline.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/controls.h"
#include "shell/overlay.h"
#include "sim/behaviours.h"
#include "sim/view_behaviours.h"
#include "world/frametime.h"
#include "world/world.h"

namespace {

GameState game;

// "m:ss"
void FormatTime(char* text, std::size_t size, std::int64_t seconds) {
    // 125 seconds give "2:05"; minutes run on past 59, as there is no hours field.
    std::snprintf(text, size, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}

void DrawFinish() {
    char time[32];
    FormatTime(time, sizeof time, PlayedSeconds());
    char line1[64];
    char line2[64];
    std::snprintf(line1, sizeof line1, "TIME %s", time);
    std::snprintf(line2, sizeof line2, "CRYSTALS %d OF %d", static_cast<int>(game.atFinish.found),
                  static_cast<int>(game.atFinish.total));
    const char* title = "YOU MADE IT OUT";
    // What to do next, by the key the menu is bound to (Esc, or F3 where Esc quits).
    std::string next = "the menu: New game";
    // The first keyboard binding names the key; with none, the general text above stands.
    for (const Input& input : controls.bindings.of(Action::Menu))
        if (input.kind == Input::KEY) {
            next = InputName(input) + ": menu, New game";
            break;
        }
    // The box in the middle of the 320 x 200 layout.
    constexpr std::int32_t W = 224;
    constexpr std::int32_t H = 76;
    // (320 - 224) / 2 = 48 pixels are left free on each side.
    constexpr std::int32_t X = (320 - W) / 2;
    constexpr std::int32_t Y = 54;
    OverlayBox(X, Y, W, H, OverlayColour::Dark);
    OverlayBox(X, Y, W, 1, OverlayColour::Accent);
    OverlayBox(X, Y + H - 1, W, 1, OverlayColour::Accent);
    const auto centred = [](std::int32_t y, const char* text, OverlayColour colour) {
        OverlayText((320 - OverlayTextWidth(text)) / 2, y, text, colour);
    };
    centred(Y + 8, title, OverlayColour::Accent);
    centred(Y + 24, line1, OverlayColour::Bright);
    centred(Y + 36, line2, OverlayColour::Bright);
    centred(Y + 56, next.c_str(), OverlayColour::Green);
}

}  // namespace

void StartGame() { game = GameState{}; }

GameState KeepGame() { return game; }

void PutGame(const GameState& state) { game = state; }

void CarryZoneTally() {
    if (!world.zoneLoaded) return;
    game.carried.found += world.pickupsFound;
    // The zone's total is rebuilt from its two parts: 3 found and 5 left add 8.
    game.carried.total += world.pickupsFound + PickupsLeft();
}

void FinishGame() {
    // Without this a second call would overwrite the frozen count with that of a later state.
    if (game.finished) return;
    game.atFinish = CountedSoFar();
    game.finished = true;
}

bool GameFinished() { return game.finished; }

GameCount CountedSoFar() {
    GameCount count = game.carried;
    if (world.zoneLoaded) {
        count.found += world.pickupsFound;
        count.total += world.pickupsFound + PickupsLeft();
    }
    return count;
}

// The shift drops the 16 fraction bits and leaves hundredths: 6553600 >> 16 is 100, which is 1
// second.
std::int64_t PlayedSeconds() { return (game.playedTu >> 16) / 100; }

void GameClockTick() {
    if (!game.finished) game.playedTu += frameTime.tu;
}

void DrawGameLine() {
    if (!world.zoneLoaded) return;
    if (game.finished) {
        BeginOverlay();
        DrawFinish();
        return;
    }
    const GameCount count = CountedSoFar();
    // The total includes carried zones, so a zone without pickups still shows the line once an
    // earlier one had some.
    if (count.total == 0 || viewBehaviours.showHelp) return;  // the help screen covers the world
    char time[32];
    FormatTime(time, sizeof time, PlayedSeconds());
    char text[64];
    std::snprintf(text, sizeof text, "FOUND %d/%d  TIME %s", static_cast<int>(count.found),
                  static_cast<int>(count.total), time);
    BeginOverlay();
    const std::int32_t w = OverlayTextWidth(text);
    // The shade starts 2 pixels left of the text and is 4 wider, leaving a margin of 2 on both
    // sides.
    OverlayShade(2, 2, w + 4, 10, OverlayColour::Dark);
    OverlayText(4, 3, text, count.found == count.total ? OverlayColour::Accent : OverlayColour::Bright);
}
