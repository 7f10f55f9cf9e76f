// The audio device: 16-bit stereo frames queued by the engine and played in order. The
// window's build plays them through SDL's audio, the page's through Web Audio; a headless
// run opens none. The mix is made elsewhere (sound/); here it only reaches the speakers.
#pragma once
#include <cstdint>
#include <string>

struct AudioDeviceInfo {
    std::int32_t rate;          // frames a second the device was asked for and is fed at
    std::int32_t bufferFrames;  // the device's own buffer, in frames (its share of the latency)
};

// Opens the device for `rate` frames a second; false (with *why) when there is none,
// which is not an error: the run goes on silent.
bool OpenAudioDevice(std::int32_t rate, AudioDeviceInfo* info, std::string* why);
bool AudioDeviceOpen();
// Queues interleaved left/right frames behind those already queued.
void QueueAudioFrames(const std::int16_t* frames, std::int32_t count);
// Frames queued and not yet played (the rest of the latency).
std::int32_t QueuedAudioFrames();
// Frames handed to the device since it opened.
std::int64_t DeliveredAudioFrames();
void CloseAudioDevice();
