// The ".ZSN" entry.
#include "sound/zonesounds.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/formats.h"

// Indexed by SoundSlot, so the order must follow that enum.
const char* const SOUND_SLOT_NAMES[SLOT_COUNT] = {"start", "move", "stop", "ambient"};

// Cuts at the last dot only: "A.B.ZON" gives "A.B.ZSN". A name without a dot just gets the suffix.
std::string ZoneSoundEntryName(const std::string& zoneEntry) {
    const std::size_t dot = zoneEntry.rfind('.');
    return (dot == std::string::npos ? zoneEntry : zoneEntry.substr(0, dot)) + ".ZSN";
}

// Writes the header and then fixed-size records in the order given, the layout ParseZoneSounds
// reads. The count is stored in 16 bits, so at most 65535 sounds fit.
std::vector<std::uint8_t> ZoneSoundBytes(const std::vector<ZoneSound>& sounds) {
    std::vector<std::uint8_t> out(ZSN_HEADER_SIZE + sounds.size() * ZSN_RECORD_SIZE, 0);
    std::memcpy(out.data(), ZSN_MAGIC, ENTRY_MAGIC_SIZE);
    WriteU16(out.data() + ZSN_COUNT, static_cast<std::uint16_t>(sounds.size()));
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        std::uint8_t* r = out.data() + ZSN_HEADER_SIZE + i * ZSN_RECORD_SIZE;
        r[ZSN_KIND] = sounds[i].kind;
        r[ZSN_SLOT] = sounds[i].slot;
        WriteU16(r + ZSN_INDEX, static_cast<std::uint16_t>(sounds[i].index));
        // Copies at most ZSN_NAME_FIELD - 1 bytes. The zero fill of the buffer thus leaves the
        // terminator that the parser demands; longer names are cut.
        std::memcpy(r + ZSN_NAME, sounds[i].effect.data(),
                    std::min<std::size_t>(sounds[i].effect.size(), ZSN_NAME_FIELD - 1));
    }
    return out;
}

// Replaces *out; after a failure it may hold the records before the bad one. The error texts are
// predicates, to be put after a name.
bool ParseZoneSounds(const std::uint8_t* bytes, std::size_t size, std::vector<ZoneSound>* out, std::string* error) {
    out->clear();
    if (size < static_cast<std::size_t>(ZSN_HEADER_SIZE) || std::memcmp(bytes, ZSN_MAGIC, ENTRY_MAGIC_SIZE) != 0) {
        *error = "is not a zone's sounds";
        return false;
    }
    const std::size_t count = ReadU16(bytes + ZSN_COUNT);
    // Extra bytes behind the last record are accepted and ignored.
    if (size < ZSN_HEADER_SIZE + count * ZSN_RECORD_SIZE) {
        *error = "is shorter than its records";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* r = bytes + ZSN_HEADER_SIZE + i * ZSN_RECORD_SIZE;
        // Kinds run from 1 to 3 and slots from 0 to 3. The terminator is checked before
        // NameFieldText reads the name as a string.
        if (r[ZSN_KIND] < ZSN_REGION || r[ZSN_KIND] > ZSN_OBJECT || r[ZSN_SLOT] >= SLOT_COUNT ||
            !NameFieldTerminated(r + ZSN_NAME, ZSN_NAME_FIELD)) {
            *error = "has a record that is not a sound";
            return false;
        }
        out->push_back({r[ZSN_KIND], r[ZSN_SLOT], ReadI16(r + ZSN_INDEX), NameFieldText(r + ZSN_NAME)});
    }
    return true;
}
