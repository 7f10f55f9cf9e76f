// The sound's options and its place after each tick.
#include "shell/soundrun.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/bindings.h"
#include "shell/options.h"
#include "shell/ticks.h"
#include "world/frametime.h"

namespace {

// The volume keys as the binding table has them (the presets agree on them).
const Bindings& SoundBindings() {
    static const Bindings bindings = PresetBindings(Preset::Classic);
    return bindings;
}

bool held[3] = {};

// True once per press of any key bound to the action.
bool Pressed(Action action, bool& was) {
    bool down = false;
    for (const Input& input : SoundBindings().of(action))
        down = down || (input.kind == Input::KEY && keyState[input.code] != 0);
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

void HandTickEvents(std::size_t first) {
    if (SoundActive()) {
        if (Pressed(Action::VolumeDown, held[0])) StepSoundVolume(-VOLUME_STEP);
        if (Pressed(Action::VolumeUp, held[1])) StepSoundVolume(VOLUME_STEP);
        if (Pressed(Action::Mute, held[2])) ToggleSoundMute();
        // The tick's time: 1/35 s ticking by the clock; ticking once a frame, a frame of the
        // virtual clock, or of the measured frame rate.
        const TickSpan span = FixedTicks()         ? TickSpan{1, FIXED_TICK_RATE}
                              : VirtualTimeInUse() ? TickSpan{1, VirtualFramesPerSecond()}
                                                   : TickSpan{frameTime.tu, std::int64_t{100} * FIX_ONE};
        const std::vector<WorldEvent>& events = TickEvents();
        SoundTick(std::span(events).subspan(std::min(first, events.size())), span);
    }
}
