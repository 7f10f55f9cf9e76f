// The game's line on screen: in a zone with pickups, how many are found and the time
// played since the run started, drawn as an overlay (no frame hash sees it). A zone
// without pickups shows nothing.
#pragma once

// A run starts: the time played is 0.
void StartGameClock();
// After each tick: the tick's time is added.
void GameClockTick();
// Over the drawn frame, before the screen is shown.
void DrawGameLine();
