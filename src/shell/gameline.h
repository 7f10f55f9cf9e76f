// The game across the zones: how many pickups are found of how many and the time played,
// shown as a line on screen in a zone with pickups, and the finish screen once an exit to
// the finish has been reached. Both are overlays (no frame hash sees them). Zones left by
// an exit carry their counts into the game's; a zone chosen by keys 1 and 2 does not.
#pragma once
#include <cstdint>

// A run or a new game starts: nothing found, the time played 0, not finished.
void StartGame();
// Before an exit loads the next zone: the zone's found and total join the game's.
void CarryZoneTally();
// An exit to the finish was reached: the clock stops (once; later calls change nothing).
void FinishGame();
bool GameFinished();

// The game's whole count so far: the zones left by an exit and the zone played.
struct GameCount {
    std::int32_t found = 0;
    std::int32_t total = 0;
};
GameCount CountedSoFar();
// The time played in whole seconds.
std::int64_t PlayedSeconds();

// The game's state, kept by a snapshot and a save and put back by their restore.
struct GameState {
    std::int64_t playedTu = 0;  // Fixed TU (hundredths of a second, 16 fraction bits)
    GameCount carried;          // the zones left by an exit
    bool finished = false;
    GameCount atFinish;
};
GameState KeepGame();
void PutGame(const GameState& state);

// After each tick: the tick's time is added (until the finish).
void GameClockTick();
// Over the drawn frame, before the screen is shown: the line, or the finish screen.
void DrawGameLine();
