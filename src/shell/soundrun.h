// The sound in a run: what the command line asks of it (-nosound, -wav FILE), and each
// tick's hand-over of the world's events to it, with the volume and mute keys.
#pragma once

#include "sound/sound.h"

// A window or page plays through the audio device unless -nosound; a headless run is
// silent unless -wav FILE, which any run may give.
SoundSetup SoundSetupFromOptions(bool headless);

// After a tick: the volume keys (- and =, F8 mutes) once per press, and the tick's events
// to the sound: those of the pass's queue from `first` on (the queue holds every tick of
// the pass).
void HandTickEvents(std::size_t first);
