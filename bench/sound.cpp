// The mixer's cost: every voice busy with a moving, panned, attenuated source, mixed a
// tick at a time (1371 or 1372 frames at 48 kHz), reported as the share of one core that
// a second of audio takes. Also the rendering of an effect at load.
#include <benchmark/benchmark.h>

#include "sound/mixer.h"
#include "sound/synth.h"

namespace {

void BM_MixAllVoicesOneSecond(benchmark::State& state) {
    EffectParams params = DefaultEffectParams();
    params.v[P_WAVE] = 1000;  // a saw
    params.v[P_SUSTAIN] = 1000 * 1000;
    params.v[P_LOOP] = 1000;
    Effect loop{"loop", RenderEffect(params), true};
    Mixer mixer;
    for (int i = 0; i < MIXER_VOICES; ++i)
        mixer.Play(&loop, SoundSource{true, (i * 40 - 300) * FIX_ONE, (i * 25 - 200) * FIX_ONE}, VoiceKey{1, i, 1});
    FrameClock clock(SOUND_RATE);
    std::vector<std::int16_t> out(2 * SOUND_RATE);
    Listener listener;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // One second: 35 ticks, the listener moving, so every voice's gains ramp each tick.
        for (int tick = 0; tick < 35; ++tick) {
            listener.x += FIX_ONE;
            const std::int32_t n = clock.Next(TickSpan{1, 35});
            mixer.Mix(listener, n, out.data());
            frames += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (mixer.BusyVoices() != MIXER_VOICES) state.SkipWithError("a voice ended");
    state.counters["voices"] = MIXER_VOICES;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MixAllVoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_RenderOneSecondEffect(benchmark::State& state) {
    EffectParams params = DefaultEffectParams();
    params.v[P_WAVE] = 4000;  // noise, through both filters, with vibrato: the costliest path
    params.v[P_SUSTAIN] = 900 * 1000;
    params.v[P_LOWPASS] = 800 * 1000;
    params.v[P_HIGHPASS] = 100 * 1000;
    params.v[P_VIBRATO_DEPTH] = 1000;
    params.v[P_VIBRATO_RATE] = 5000;
    for (auto _ : state) benchmark::DoNotOptimize(RenderEffect(params).data());
}
BENCHMARK(BM_RenderOneSecondEffect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
