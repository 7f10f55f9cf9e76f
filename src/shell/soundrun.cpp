// The sound's options and its place after each tick.
#include "shell/soundrun.h"

#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/options.h"
#include "world/frametime.h"

namespace {

constexpr std::uint8_t KEY_MINUS = 0x0C;
constexpr std::uint8_t KEY_EQUALS = 0x0D;
constexpr std::uint8_t KEY_F8 = 0x42;

bool held[3] = {};

// True once per press of the key.
bool Pressed(std::uint8_t code, bool& was) {
    const bool down = keyState[code] != 0;
    const bool pressed = down && !was;
    was = down;
    return pressed;
}

}  // namespace

SoundSetup SoundSetupFromOptions(bool headless) {
    SoundSetup setup;
    const bool off = FindOptionFlag("-nosound") != 0;
    setup.device = !headless && !off;
    if (const char* wav = GetOptionString("-wav")) setup.wavPath = wav;
    return setup;
}

void HandTickEvents() {
    if (SoundActive()) {
        if (Pressed(KEY_MINUS, held[0])) StepSoundVolume(-1);
        if (Pressed(KEY_EQUALS, held[1])) StepSoundVolume(1);
        if (Pressed(KEY_F8, held[2])) ToggleSoundMute();
        // The tick's time: a frame of the virtual clock, or of the measured frame rate.
        const TickSpan span = VirtualTimeInUse() ? TickSpan{1, VirtualFramesPerSecond()}
                                                 : TickSpan{frameTime.tu, std::int64_t{100} * FIX_ONE};
        SoundTick(TickEvents(), span);
    }
    ClearTickEvents();
}
