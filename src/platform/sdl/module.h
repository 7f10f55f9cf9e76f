// What the window module (zav-sdl.so, the SDL2 window and everything that needs SDL)
// offers the engine that opens it at run time: a run without a window never loads SDL's
// libraries. The module is built with the engine and reaches the rest of the platform
// (the screen, its palette, the key state) through the symbols the executable exports
// for it (engine.exports).
#pragma once
#include <cstdint>

#include <string>

#include "platform/audio.h"
#include "platform/backend.h"

// Changed whenever this record or what the module takes from the executable changes: a
// module of another build is not used.
constexpr std::int32_t WINDOW_MODULE_INTERFACE = 3;

struct WindowModule {
    std::int32_t interface;  // WINDOW_MODULE_INTERFACE
    const Backend* (*open)(const BackendOptions& options, const char** why);
    double (*barePresentSecondsPerFrame)(int width, int height, int frames, bool surface);
    PresentFigures (*presentFigures)();
    // The audio device through SDL (platform/audio.h's calls).
    bool (*openAudio)(std::int32_t rate, AudioDeviceInfo* info, std::string* why);
    bool (*audioOpen)();
    void (*queueAudio)(const std::int16_t* frames, std::int32_t count);
    std::int32_t (*queuedAudio)();
    std::int64_t (*deliveredAudio)();
    void (*closeAudio)();
    // A pad of the process's own, for the tests (platform/testpad.h's calls).
    bool (*plugTestPad)(bool plugged);
    bool (*moveTestPad)(std::uint8_t axis, std::int16_t value);
    bool (*pressTestPad)(std::uint8_t button, bool down);
};

// The module's one exported symbol.
#define WINDOW_MODULE_ENTRY "ZavWindowModule"
extern "C" const WindowModule* ZavWindowModule();
// The module's file, beside the executable.
#define WINDOW_MODULE_FILE "zav-sdl.so"

// The module's parts (its own sources).
const Backend* OpenSdlBackend(const BackendOptions& options, const char** why);
double SdlBarePresentSecondsPerFrame(int width, int height, int frames, bool surface);
PresentFigures SdlPresentFigures();
bool SdlOpenAudioDevice(std::int32_t rate, AudioDeviceInfo* info, std::string* why);
bool SdlAudioDeviceOpen();
void SdlQueueAudioFrames(const std::int16_t* frames, std::int32_t count);
std::int32_t SdlQueuedAudioFrames();
std::int64_t SdlDeliveredAudioFrames();
void SdlCloseAudioDevice();
bool SdlPlugTestPad(bool plugged);
bool SdlMoveTestPad(std::uint8_t axis, std::int16_t value);
bool SdlPressTestPad(std::uint8_t button, bool down);
