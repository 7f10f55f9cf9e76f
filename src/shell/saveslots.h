// What a save says of itself, for the slots' list and for whoever shows it (the menu's
// Load and Save pages): the run it was taken from and its INFO chunk. Plain values, so
// that showing a slot needs nothing of the game's state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The player's slots: eight numbered ones, the quick save's and the autosave's.
constexpr int SAVE_SLOTS = 8;
constexpr int QUICK_SLOT = 0;
constexpr int AUTO_SLOT = SAVE_SLOTS + 1;

// What a save says about the run besides its state.
struct SaveMeta {
    std::string zone;  // the entry name of the zone the snapshot was taken in
    std::int64_t pass = 0;
    std::int64_t ticksRun = 0;
    std::uint8_t regime = 0;
    std::int32_t fps = 0, timer = 0, check = 0;
    std::string engineVersion;  // the saving engine's, in the file's head (not in META)
};

// What a save shows in the slots' list (its INFO chunk).
constexpr std::int32_t SAVE_THUMB_WIDTH = 80, SAVE_THUMB_HEIGHT = 50;
struct SaveInfo {
    std::string title;  // the zone's title
    std::int64_t secondsPlayed = 0;
    std::int64_t writtenAt = 0;        // seconds since 1970, UTC
    std::vector<std::uint8_t> thumb;   // SAVE_THUMB_WIDTH x SAVE_THUMB_HEIGHT, rows top down
    std::vector<std::uint8_t> palette; // 768 bytes, 6-bit red, green, blue
};

// A slot as the list shows it, read without loading the game.
struct SlotInfo {
    enum class State : std::uint8_t { Empty, Ready, Refused };
    State state = State::Empty;
    std::string error;  // why it is refused: "is damaged ..." (the file's name left out)
    SaveMeta meta;
    SaveInfo info;      // empty for an older save without one
};
