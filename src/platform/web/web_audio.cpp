// The audio device in a page: the engine mixes on the main thread and hands each tick's
// frames to the page (zav-page.js), which posts them to an AudioWorklet of its own. The
// page starts its AudioContext on the first click or key, as browsers require; frames
// queued before then are dropped by the page, not kept.
#include <emscripten.h>

#include "platform/audio.h"

// clang-format off
EM_JS(int, zavAudioOpen, (int rate), {
    return Module.zavAudioOpen ? (Module.zavAudioOpen(rate) ? 1 : 0) : 0;
});
EM_JS(void, zavAudioPush, (const short* frames, int count), {
    if (Module.zavAudioPush) Module.zavAudioPush(HEAP16.slice(frames >> 1, (frames >> 1) + count * 2), count);
});
EM_JS(int, zavAudioQueued, (), {
    return Module.zavAudioQueued ? Module.zavAudioQueued() : 0;
});
EM_JS(void, zavAudioClose, (), {
    if (Module.zavAudioClose) Module.zavAudioClose();
});
// clang-format on

namespace {

// What the page's worklet gathers before it plays (zav-page.js's PREBUFFER): the page's
// share of the latency, and its margin over a slow frame.
constexpr std::int32_t PAGE_BUFFER_FRAMES = 2048;

struct Device {
    bool open = false;
    std::int64_t delivered = 0;
};
Device device;

}  // namespace

bool OpenAudioDevice(std::int32_t rate, AudioDeviceInfo* info, std::string* why) {
    if (!zavAudioOpen(rate)) {
        *why = "the page has no Web Audio";
        return false;
    }
    device.open = true;
    info->rate = rate;
    info->bufferFrames = PAGE_BUFFER_FRAMES;
    return true;
}

bool AudioDeviceOpen() { return device.open; }

void QueueAudioFrames(const std::int16_t* frames, std::int32_t count) {
    if (!device.open || count <= 0) return;
    zavAudioPush(frames, count);
    device.delivered += count;
}

std::int32_t QueuedAudioFrames() { return device.open ? zavAudioQueued() : 0; }

std::int64_t DeliveredAudioFrames() { return device.delivered; }

void CloseAudioDevice() {
    if (device.open) zavAudioClose();
    device = Device{};
}
