// The audio device through SDL's queue: SDL's own thread takes the frames queued here a
// device buffer at a time, converting them to what the hardware plays where it must.
#include <SDL.h>

#include "platform/sdl/module.h"

namespace {

constexpr int DEVICE_BUFFER_FRAMES = 1024;

struct Device {
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;  // this file started SDL's audio, and stops it
    std::int64_t delivered = 0;
};
Device device;

}  // namespace

bool SdlOpenAudioDevice(std::int32_t rate, AudioDeviceInfo* info, std::string* why) {
    if (device.id) SdlCloseAudioDevice();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    device.subsystem = true;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = DEVICE_BUFFER_FRAMES;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from this format to the hardware's itself.
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device.id) {
        *why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = Device{};
        return false;
    }
    info->rate = rate;
    info->bufferFrames = have.samples ? have.samples : DEVICE_BUFFER_FRAMES;
    SDL_PauseAudioDevice(device.id, 0);
    return true;
}

bool SdlAudioDeviceOpen() { return device.id != 0; }

void SdlQueueAudioFrames(const std::int16_t* frames, std::int32_t count) {
    if (!device.id || count <= 0) return;
    if (SDL_QueueAudio(device.id, frames, static_cast<Uint32>(count) * 4) == 0) device.delivered += count;
}

std::int32_t SdlQueuedAudioFrames() {
    return device.id ? static_cast<std::int32_t>(SDL_GetQueuedAudioSize(device.id) / 4) : 0;
}

std::int64_t SdlDeliveredAudioFrames() { return device.delivered; }

void SdlCloseAudioDevice() {
    if (device.id) SDL_CloseAudioDevice(device.id);
    if (device.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = Device{};
}
