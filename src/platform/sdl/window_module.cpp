// The window module's side of the bargain: its entry, the one symbol it exports.
#include "platform/sdl/module.h"

namespace {

const WindowModule module{WINDOW_MODULE_INTERFACE, OpenSdlBackend,         SdlBarePresentSecondsPerFrame,
                          SdlPresentFigures,       SdlOpenAudioDevice,     SdlAudioDeviceOpen,
                          SdlQueueAudioFrames,     SdlQueuedAudioFrames,   SdlDeliveredAudioFrames,
                          SdlCloseAudioDevice,     SdlPlugTestPad,         SdlMoveTestPad,
                          SdlPressTestPad};

}  // namespace

extern "C" __attribute__((visibility("default"))) const WindowModule* ZavWindowModule() { return &module; }
