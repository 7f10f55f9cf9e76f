// Saved games: the run's snapshot (shell/snapshot.h) as the chunks of a save file
// (shell/savefile.h), and saving and loading the running game between two passes.
//
// Chunks, every number little-endian:
//   LAYO  the layout of the records copied as bytes: the pointer width, then the size of
//         each record kind; a save of another layout is refused, never misread
//   META  the zone's entry name, the pass the run goes on with, the ticks run, the tick
//         regime, -fps, -timer and -check as the saving run had them
//   WRLD  the world's snapshot: the tables' records (their references already encoded as
//         table and slot), the views' pixels, the wall lists, the tick list, the zone's
//         values and the names the references point at
//   TIME  the frame time, its scale table, the rate measurement and the tick clock
//   CTRL  the controls' latches and the input of frames not yet ticked
//   VIEW  the view behaviours' state (their texture references are in WRLD)
//   DEVS  the keys, the mouse and the timer as the devices report them
//   SCRN  what the screen shows (the frame-rate bar draws only what changes)
//   MAPS  the automap's seen regions, a bit per region in the world's order (older saves
//         have none: nothing seen)
//   INFO  for the slots' list, not for the game: the zone's title, the seconds played,
//         the date written (seconds since 1970, UTC), a picture of the screen as it was
//         (SAVE_THUMB_WIDTH x SAVE_THUMB_HEIGHT palette indices) and its palette
// The input feed's position is not saved: a run continued from a save takes the events
// of its own script or recording from the save's pass on.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/savefile.h"
#include "shell/saveslots.h"
#include "shell/snapshot.h"

SlotInfo LoadSlotInfo(const std::string& path, const std::vector<SaveArchive>& running);

std::vector<std::uint8_t> EncodeGame(const Snapshot& snapshot, const SaveMeta& meta,
                                     const std::vector<SaveArchive>& archives, const SaveInfo& info = {},
                                     const std::vector<std::uint8_t>& seenRegions = {});
// False, with *error the reason (a sentence's end: "is not a saved game"), for bytes that
// are not a whole save of this layout; the outputs are then untouched.
bool DecodeGame(std::span<const std::uint8_t> bytes, Snapshot* snapshot, SaveMeta* meta,
                std::vector<SaveArchive>* archives, std::string* error,
                std::vector<std::uint8_t>* seenRegions = nullptr);
// Only the meta and the archives (for -load, which learns its zone from the save).
bool ReadSaveMeta(const std::string& path, SaveMeta* meta, std::string* error);

// The archives the running game opened, by name, size and content hash.
std::vector<SaveArchive> RunningArchives(const std::vector<std::string>& paths);

// Between two passes. Both leave the running game as it was when they fail, with *error
// one line naming the file.
bool SaveGame(const std::string& path, const SaveMeta& options, const std::vector<SaveArchive>& archives,
              std::string* error);
// `read`, when given, receives the save's bytes (for a recording, which embeds them).
bool LoadGame(const std::string& path, const std::vector<SaveArchive>& archives, std::string* error,
              std::vector<std::uint8_t>* read = nullptr);
// The same from a save's bytes; `name` says where they came from in *error.
bool LoadGameBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                   const std::vector<SaveArchive>& archives, std::string* error);

// The player's save slots: eight numbered ones, the quick save's and the autosave's, as
// files under SaveFolder() (or -saves DIR). Only live runs use the player's folder:
// headless, scripted, recorded and replayed runs never touch it, and keep slots only in a
// folder -saves names.
// (SAVE_SLOTS, QUICK_SLOT and AUTO_SLOT: shell/saveslots.h.)
// $XDG_DATA_HOME/zav/saves, or ~/.local/share/zav/saves; "" when neither is known.
std::string SaveFolder();
// "slot1.sav" to "slot8.sav", "quick.sav", "autosave.sav" in `folder` ("" without one).
std::string SlotPath(const std::string& folder, int slot);
