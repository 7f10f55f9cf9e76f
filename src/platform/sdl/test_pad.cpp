// A game controller that exists only in this process (one of SDL's virtual joysticks),
// for the tests: plugged in and pulled out, its sticks moved and its buttons pressed by
// the caller between two frames. It reaches the engine through the same game controller
// events as a pad on the machine, which the window opens and closes as they come and go.
#include <SDL.h>

#include "platform/sdl/module.h"

namespace {

SDL_Joystick* testPad = nullptr;  // the caller's own handle: it moves the pad

}  // namespace

bool SdlPlugTestPad(bool plugged) {
    if (plugged == (testPad != nullptr)) return true;
    if (plugged) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "ZAV test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        testPad = SDL_JoystickOpen(index);
        if (!testPad) SDL_JoystickDetachVirtual(index);
        return testPad != nullptr;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(testPad);
    bool detached = false;
    for (int i = 0; i < SDL_NumJoysticks() && !detached; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) detached = SDL_JoystickDetachVirtual(i) == 0;
    SDL_JoystickClose(testPad);
    testPad = nullptr;
    return detached;
}

bool SdlMoveTestPad(std::uint8_t axis, std::int16_t value) {
    return testPad && SDL_JoystickSetVirtualAxis(testPad, axis, value) == 0;
}

bool SdlPressTestPad(std::uint8_t button, bool down) {
    return testPad && SDL_JoystickSetVirtualButton(testPad, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}
