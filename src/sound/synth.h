// The synthesizer: an effect's parameters rendered once into 16-bit mono samples at the
// mixer's rate. Only IEEE additions, multiplications and divisions of doubles and integer
// operations are used (sine and powers of two by our own series), so every host renders
// the same samples.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/effect.h"

constexpr std::int32_t SOUND_RATE = 48000;            // samples a second, everywhere
constexpr std::int32_t EFFECT_MAX_SECONDS = 20;       // a rendered effect is cut there
constexpr std::int32_t LOOP_CROSSFADE_SAMPLES = 480;  // a loop's end faded into its start

// The effect's samples; a looping effect's last samples are folded into its first, so
// that it plays round without a click.
std::vector<std::int16_t> RenderEffect(const EffectParams& params);

// The series the synthesizer uses (exposed for tests): sin(2 pi t) for any t, and 2^x.
double SynthSinTurns(double t);
double SynthExp2(double x);
