// A zone's own sounds: the effects it names for its regions, walls and objects (for when
// they start, move or stop) and the regions' ambient loops. Built by zavtool from the
// zone source's `sound` keys into the ".ZSN" entry beside the zone's ".ZON".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum SoundSlot : std::uint8_t { SLOT_START, SLOT_MOVE, SLOT_STOP, SLOT_AMBIENT, SLOT_COUNT };
extern const char* const SOUND_SLOT_NAMES[SLOT_COUNT];  // "start", "move", "stop", "ambient"

enum ZoneSoundKind : std::uint8_t { ZSN_REGION = 1, ZSN_WALL = 2, ZSN_OBJECT = 3 };

struct ZoneSound {
    std::uint8_t kind;   // ZoneSoundKind
    std::uint8_t slot;   // SoundSlot
    std::int16_t index;  // the record's index in the zone
    std::string effect;  // the effect's name
};

// "ZAV.ZON" -> "ZAV.ZSN".
std::string ZoneSoundEntryName(const std::string& zoneEntry);
std::vector<std::uint8_t> ZoneSoundBytes(const std::vector<ZoneSound>& sounds);
// False (with *error) for bytes that are not a zone's sounds.
bool ParseZoneSounds(const std::uint8_t* bytes, std::size_t size, std::vector<ZoneSound>* out, std::string* error);
