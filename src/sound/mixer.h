// The mixer: a fixed number of voices playing rendered effects, each panned by its
// source's direction from the listener's view and attenuated by its distance, mixed into
// 16-bit stereo frames. Integer arithmetic throughout: the same calls give the same
// frames on every host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/fixed.h"

// An effect ready to play: its samples at SOUND_RATE, and whether it loops.
struct Effect {
    std::string name;
    std::vector<std::int16_t> samples;
    bool loop = false;
};

// Where the listener stands and which way is its left (a unit vector, 16.16).
struct Listener {
    Fixed x = 0, y = 0;
    Fixed leftX = 0, leftY = FIX_ONE;
};

// A voice's source: at the listener (the listener's own sounds, a zone change), or at a
// place in the world.
struct SoundSource {
    bool positional = false;
    Fixed x = 0, y = 0;
    std::int32_t reach = 0;  // world units it is heard within; 0: HEARD_FAR
};

// A loop's owner, so that the loop can be stopped or moved later: the entity kind and
// index of world/events.h and a slot of the owner's own.
struct VoiceKey {
    std::uint8_t kind = 0;
    std::int32_t entity = -1;
    std::uint8_t slot = 0;
    bool operator==(const VoiceKey&) const = default;
};

constexpr std::int32_t MIXER_VOICES = 16;
constexpr std::int32_t GAIN_ONE = 4096;       // gains and levels are in 1/4096
constexpr std::int32_t HEARD_NEAR = 64;       // world units: full loudness within
constexpr std::int32_t HEARD_FAR = 1536;      // silent beyond (unless a source says less)
constexpr std::int32_t FAR_SIDE_GAIN = 1229;  // the far ear of a source fully to one side: 0.3

class Mixer {
public:
    Mixer();
    // Starts an effect; a loop with a key already playing it goes on (it moves to `at`).
    // With every voice busy the one started longest ago gives way (a one-shot before a loop).
    // With `fadeFrames`, it rises from silence over so many frames (an ambience).
    void Play(const Effect* effect, const SoundSource& at, const VoiceKey& key = {}, std::int32_t gain = GAIN_ONE,
              std::int32_t fadeFrames = 0);
    // The keyed voice fades out, across the next Mix or over `fadeFrames`, and ends.
    void Stop(const VoiceKey& key, std::int32_t fadeFrames = 0);
    void StopAll();
    // Moves a playing keyed voice's source.
    void Move(const VoiceKey& key, const SoundSource& at);
    bool Playing(const VoiceKey& key) const;
    // The master volume (0 to GAIN_ONE) and mute.
    void SetMaster(std::int32_t gain) { master_ = gain; }
    // Mixes the next `count` frames (interleaved left, right) into `out`; gains move from
    // their previous values to the ones this listener gives across the frames.
    void Mix(const Listener& listener, std::int32_t count, std::int16_t* out);
    std::int32_t BusyVoices() const;

    // The gains (left, right) of a source heard by a listener.
    static void Gains(const Listener& listener, const SoundSource& at, std::int32_t gain, std::int32_t* left,
                      std::int32_t* right);

private:
    struct Voice {
        const Effect* effect = nullptr;
        std::size_t position = 0;
        SoundSource at;
        VoiceKey key;
        std::int32_t gain = GAIN_ONE;
        std::int32_t left = 0, right = 0;  // the gains the last frame was mixed with
        bool fresh = true;                 // not mixed yet: starts at its gains, no ramp
        bool stopping = false;             // fades to silence, then ends
        std::int32_t level = GAIN_ONE;     // of the fade in or out
        std::int32_t fadeFrames = 0;       // how long a whole fade takes; 0: one Mix
        std::int64_t started = 0;
    };
    Voice voices_[MIXER_VOICES];
    std::vector<std::int32_t> accumulator_;
    std::int32_t master_ = GAIN_ONE;
    std::int64_t starts_ = 0;
};

// The length of one tick: `numerator / denominator` seconds.
struct TickSpan {
    std::int64_t numerator;
    std::int64_t denominator;
};

// The frames each tick owes at `rate`: whole frames, the remainder carried to the next
// tick, so that 35 ticks of 1/35 s give exactly `rate` frames (1371 or 1372 each at 48 kHz).
class FrameClock {
public:
    explicit FrameClock(std::int32_t rate) : rate_(rate) {}
    std::int32_t Next(const TickSpan& span);

private:
    std::int32_t rate_;
    std::int64_t carry_ = 0;
    std::int64_t denominator_ = 1;
};

// Square root of a non-negative 64-bit integer, rounded down.
std::uint64_t ISqrt64(std::uint64_t n);
