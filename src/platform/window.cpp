// The window of a native build: the SDL2 window, which lives in a module beside the
// executable (zav-sdl.so) and is opened only when a window is wanted, so that headless
// and tool runs never load SDL and the libraries it pulls in. Without the module the run
// goes headless, as it does without a display.
#include <dlfcn.h>

#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/keynames.h"
#include "platform/screenshot.h"
#include "platform/sdl/module.h"
#include "platform/testpad.h"
#include "platform/video.h"

namespace {

// What the module takes from the executable (sdl/engine.exports), named here so that every
// executable that can open the window holds all of it.
[[gnu::used]] const void* const moduleImports[] = {
    &Screen, &console, &graphicsMode, keyState, screenPalette,
    reinterpret_cast<const void*>(&ScreenScale), reinterpret_cast<const void*>(&ScreenWidth),
    reinterpret_cast<const void*>(&ScreenHeight), reinterpret_cast<const void*>(&RequestInterrupt),
    reinterpret_cast<const void*>(&RunInParts), reinterpret_cast<const void*>(&MouseWanted),
    reinterpret_cast<const void*>(&KeyCodeFromUsb),
    reinterpret_cast<const void*>(&NextScreenshotName), reinterpret_cast<const void*>(&WriteScreenPng)};

struct Loaded {
    bool tried = false;
    const WindowModule* module = nullptr;
    std::string why;  // why there is none
};
Loaded loaded;

const WindowModule* WindowModuleLoaded() {
    if (loaded.tried) return loaded.module;
    loaded.tried = true;
    const std::string dir = PlatformExecutableDir();
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + WINDOW_MODULE_FILE;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        loaded.why = std::string("cannot load the window module: ") + (error ? error : path.c_str());
        return nullptr;
    }
    using Entry = const WindowModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, WINDOW_MODULE_ENTRY));
    const WindowModule* module = entry ? entry() : nullptr;
    if (!module || module->interface != WINDOW_MODULE_INTERFACE) {
        loaded.why = "the window module " + path + " belongs to another build";
        dlclose(handle);
        return nullptr;
    }
    // Kept open for the rest of the run: the backend's functions live in it.
    loaded.module = module;
    return module;
}

}  // namespace

const Backend* OpenWindowBackend(const BackendOptions& options, const char** why) {
    const WindowModule* module = WindowModuleLoaded();
    if (!module) {
        *why = loaded.why.c_str();
        return nullptr;
    }
    return module->open(options, why);
}

double BarePresentSecondsPerFrame(int width, int height, int frames, bool surface) {
    const WindowModule* module = WindowModuleLoaded();
    return module ? module->barePresentSecondsPerFrame(width, height, frames, surface) : -1;
}

PresentFigures WindowPresentFigures() {
    const WindowModule* module = WindowModuleLoaded();
    return module ? module->presentFigures() : PresentFigures{};
}

// The audio device lives in the window module too: without it there is no device, which
// is not an error (the run goes on silent).
bool OpenAudioDevice(std::int32_t rate, AudioDeviceInfo* info, std::string* why) {
    const WindowModule* module = WindowModuleLoaded();
    if (!module) {
        *why = loaded.why;
        return false;
    }
    return module->openAudio(rate, info, why);
}

bool AudioDeviceOpen() { return loaded.module && loaded.module->audioOpen(); }

void QueueAudioFrames(const std::int16_t* frames, std::int32_t count) {
    if (loaded.module) loaded.module->queueAudio(frames, count);
}

std::int32_t QueuedAudioFrames() { return loaded.module ? loaded.module->queuedAudio() : 0; }

std::int64_t DeliveredAudioFrames() { return loaded.module ? loaded.module->deliveredAudio() : 0; }

void CloseAudioDevice() {
    if (loaded.module) loaded.module->closeAudio();
}

bool PlugTestPad(bool plugged) { return loaded.module && loaded.module->plugTestPad(plugged); }

bool MoveTestPad(std::uint8_t axis, std::int16_t value) {
    return loaded.module && loaded.module->moveTestPad(axis, value);
}

bool PressTestPad(std::uint8_t button, bool down) {
    return loaded.module && loaded.module->pressTestPad(button, down);
}
