// The effect parameters' table and the ".SFX" entry.
#include "sound/effect.h"

#include <cstdio>

#include "base/bytes.h"
#include "base/formats.h"

// Row i describes v[i] and also the i-th value of a stored entry, so moving or inserting a row
// changes the meaning of existing entries. Limits and fallback are in the unit named; the values
// themselves are held in thousandths.
const EffectParamInfo EFFECT_PARAMS[P_COUNT] = {
    {"wave", 0, 4, 0, "square, saw, sine, triangle or noise"},
    {"attack", 0, 10000, 0, "ms"},
    {"sustain", 0, 60000, 100, "ms"},
    {"punch", 0, 100, 0, "%"},
    {"decay", 0, 10000, 100, "ms"},
    {"frequency", 10, 12000, 440, "Hz"},
    {"min_frequency", 0, 12000, 0, "Hz"},
    {"slide", -240, 240, 0, "semitones/s"},
    {"slide_accel", -2400, 2400, 0, "semitones/s^2"},
    {"vibrato_depth", 0, 24, 0, "semitones"},
    {"vibrato_rate", 0, 100, 0, "Hz"},
    {"duty", 1, 99, 50, "%"},
    {"duty_sweep", -500, 500, 0, "%/s"},
    {"change", -48, 48, 0, "semitones"},
    {"change_at", 0, 60000, 0, "ms"},
    {"repeat", 0, 60000, 0, "ms"},
    {"lowpass", 0, 12000, 0, "Hz"},
    {"resonance", 0, 95, 0, "%"},
    {"highpass", 0, 12000, 0, "Hz"},
    {"volume", 0, 100, 50, "%"},
    {"loop", 0, 1, 0, "0 or 1"},
    {"seed", 0, 2000000, 1, ""},
};

// In the order of the "wave" values 0 to 4.
const char* const WAVE_NAMES[5] = {"square", "saw", "sine", "triangle", "noise"};

EffectParams DefaultEffectParams() {
    EffectParams p{};
    // A fallback of 440 Hz is held as 440000.
    for (int i = 0; i < P_COUNT; ++i) p.v[i] = static_cast<std::int32_t>(EFFECT_PARAMS[i].fallback * 1000);
    return p;
}

std::vector<std::uint8_t> EffectEntryBytes(const EffectParams& params) {
    // Zero-filled, so header bytes that neither the magic nor the count covers are 0.
    std::vector<std::uint8_t> out(SFX_HEADER_SIZE + P_COUNT * SFX_VALUE_SIZE, 0);
    for (int i = 0; i < ENTRY_MAGIC_SIZE; ++i) out[i] = static_cast<std::uint8_t>(SFX_MAGIC[i]);
    WriteU16(out.data() + SFX_COUNT, P_COUNT);
    for (int i = 0; i < P_COUNT; ++i)
        WriteU32(out.data() + SFX_HEADER_SIZE + i * SFX_VALUE_SIZE, static_cast<std::uint32_t>(params.v[i]));
    return out;
}

// On failure the error is a phrase without a subject, for the caller to put a name before. Params
// is untouched if the header or length is refused, but partly filled if a value is out of range.
bool ParseEffectEntry(const std::uint8_t* bytes, std::size_t size, EffectParams* params, std::string* error) {
    if (size < static_cast<std::size_t>(SFX_HEADER_SIZE) ||
        std::string(reinterpret_cast<const char*>(bytes), 3) != std::string(SFX_MAGIC, 3)) {
        *error = "is not a sound effect";
        return false;
    }
    const std::int32_t count = ReadI16(bytes + SFX_COUNT);
    // Spare bytes after the counted values are accepted.
    if (count < 0 || size < static_cast<std::size_t>(SFX_HEADER_SIZE + count * SFX_VALUE_SIZE)) {
        *error = "is shorter than its parameters";
        return false;
    }
    *params = DefaultEffectParams();
    // The defaults are already in place, so a shorter entry keeps them for what it lacks: one with
    // 20 values gets loop 0 and seed 1. Values beyond P_COUNT are ignored.
    for (std::int32_t i = 0; i < count && i < P_COUNT; ++i) {
        const std::int32_t v = ReadI32(bytes + SFX_HEADER_SIZE + i * SFX_VALUE_SIZE);
        const EffectParamInfo& info = EFFECT_PARAMS[i];
        // Both limits are inclusive: duty, 1 to 99, accepts 1000 to 99000.
        if (v < info.low * 1000 || v > info.high * 1000) {
            char text[96];
            std::snprintf(text, sizeof text, "has %s out of its range", info.name);
            *error = text;
            return false;
        }
        params->v[i] = v;
    }
    return true;
}

// Dots, slashes and spaces are refused, so a name cannot carry a path or an extension of its own.
bool ValidEffectName(const std::string& name) {
    if (name.empty() || name.size() > EFFECT_NAME_MAX) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// Names that differ only in case share an entry: "Door" and "door" both give "DOOR.SFX".
std::string EffectEntryName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out + ".SFX";
}
