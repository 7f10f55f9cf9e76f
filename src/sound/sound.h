// The game's sound: the world's events of each tick played as effects, the listener's
// region's ambient loop, mixed for the tick's share of time and sent to the audio device,
// a WAV file, or both. The simulation never waits for or reads any of it. Without a
// device and a WAV nothing is loaded, rendered or mixed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "world/events.h"

struct SoundSetup {
    bool device = false;  // play through the audio device (a window or a page)
    std::string wavPath;  // write the whole run's mix here ("": none)
};

// Opens what the setup asks for; a missing device is one line on standard error and
// silence. False only when the WAV cannot be written.
bool StartSound(const SoundSetup& setup);
bool SoundActive();
// Closes the device and puts the WAV right; false when the WAV could not be written whole.
bool StopSound();

// One tick's events: effects started and stopped, the ambient loop chosen, and the
// tick's share of frames mixed and sent. The share is whole frames, the remainder carried
// to the next tick, so that ticks of 1/35 s give 48000 frames in 35 ticks.
void SoundTick(std::span<const WorldEvent> events, const TickSpan& span);

// The archive was opened again (a rebuilt content tree): every effect and the zone's
// sounds are read and rendered again at the next tick.
void ForgetSoundEntries();

// The volume in percent (the settings' [sound] volume), the keys' step, and mute.
constexpr std::int32_t DEFAULT_VOLUME = 80;
constexpr std::int32_t VOLUME_STEP = 10;
void SetSoundVolume(std::int32_t percent, bool muted);
void StepSoundVolume(std::int32_t delta);
void ToggleSoundMute();
std::int32_t SoundVolume();
bool SoundMuted();

// What the sound has done: frames mixed, frames the device was given, the device's
// buffer and the most frames queued for it at a tick (the latency, with the buffer).
struct SoundFigures {
    std::int64_t mixedFrames = 0;
    std::int64_t deliveredFrames = 0;
    std::int32_t deviceBufferFrames = 0;
    std::int32_t mostQueuedFrames = 0;
    std::int64_t underruns = 0;      // ticks that found the device's queue empty
    std::int64_t droppedFrames = 0;  // frames not sent: the device was too far behind
};
SoundFigures CurrentSoundFigures();

// The default effect names of the event kinds (what a zone's `sound` keys override), by
// slot; "" where a kind plays nothing in that slot.
const char* DefaultEventEffect(EventKind kind, std::uint8_t slot);
// Every effect name the engine plays by default.
std::vector<std::string> DefaultEffectNames();
