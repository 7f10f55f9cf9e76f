// A sound effect as its parameters: one oscillator (square, saw, sine, triangle or noise)
// under an envelope, with a pitch slide, vibrato, a pitch change, a duty cycle and two
// filters. The table below is the one list of parameters: the content sources name them,
// the ".SFX" entries store them in its order, the synthesizer reads them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum EffectParam : std::uint8_t {
    P_WAVE,           // 0 square, 1 saw, 2 sine, 3 triangle, 4 noise
    P_ATTACK,         // milliseconds from silence to full
    P_SUSTAIN,        // milliseconds at full (plus punch)
    P_PUNCH,          // percent above full at the start of the sustain, falling through it
    P_DECAY,          // milliseconds from full to silence
    P_FREQUENCY,      // hertz at the start
    P_MIN_FREQUENCY,  // hertz: a slide that falls below it ends the effect
    P_SLIDE,          // semitones a second (negative: falling)
    P_SLIDE_ACCEL,    // semitones a second, per second
    P_VIBRATO_DEPTH,  // semitones either way
    P_VIBRATO_RATE,   // hertz
    P_DUTY,           // percent of a square's period that is high
    P_DUTY_SWEEP,     // percent a second
    P_CHANGE,         // semitones the pitch jumps by at change-at
    P_CHANGE_AT,      // milliseconds; 0: no jump
    P_REPEAT,         // milliseconds after which the pitch starts over; 0: never
    P_LOWPASS,        // hertz of the low-pass cut-off; 0: none
    P_RESONANCE,      // percent of the low-pass's resonance
    P_HIGHPASS,       // hertz of the high-pass cut-off; 0: none
    P_VOLUME,         // percent
    P_LOOP,           // 1: the effect loops while its source plays it (lifts, ambience)
    P_SEED,           // the noise's seed
    P_COUNT
};

struct EffectParamInfo {
    const char* name;  // the key in a source
    double low, high;  // the accepted range
    double fallback;   // the value of a key not given
    const char* unit;
};
extern const EffectParamInfo EFFECT_PARAMS[P_COUNT];
// The wave names of P_WAVE, in its order.
extern const char* const WAVE_NAMES[5];

// The parameters in thousandths of their unit (what a ".SFX" entry stores).
struct EffectParams {
    std::int32_t v[P_COUNT];
    double at(EffectParam p) const { return v[p] / 1000.0; }
};
EffectParams DefaultEffectParams();

// The ".SFX" entry's bytes and back. ParseEffectEntry is false (with *error) for bytes
// that are not an effect: a wrong magic, a short entry, a value out of its range.
std::vector<std::uint8_t> EffectEntryBytes(const EffectParams& params);
bool ParseEffectEntry(const std::uint8_t* bytes, std::size_t size, EffectParams* params, std::string* error);

// An effect's archive entry name: the upper-cased name and ".SFX". Names are 1 to 11
// letters, digits, '-' or '_'.
constexpr std::size_t EFFECT_NAME_MAX = 11;
bool ValidEffectName(const std::string& name);
std::string EffectEntryName(const std::string& name);
