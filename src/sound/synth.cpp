// One oscillator under an envelope, its pitch slid, wobbled and changed, its output
// filtered; per sample, in doubles with well-defined operations only.
#include "sound/synth.h"

#include <algorithm>

namespace {

constexpr double PI = 3.14159265358979323846;

// Whole part towards minus infinity, for the range reductions.
double Floor(double x) {
    const auto i = static_cast<std::int64_t>(x);
    const auto d = static_cast<double>(i);
    return d > x ? d - 1 : d;
}

std::int16_t ToSample(double x) {
    x = std::clamp(x, -1.0, 1.0) * 32767.0;
    return static_cast<std::int16_t>(x >= 0 ? static_cast<std::int32_t>(x + 0.5) : -static_cast<std::int32_t>(0.5 - x));
}

// The noise: xorshift32, a value in [-1, 1).
struct Noise {
    std::uint32_t state;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

}  // namespace

double SynthSinTurns(double t) {
    t -= Floor(t);  // [0, 1)
    // Fold to a quarter turn: sin is odd about 1/2 and even about 1/4.
    double sign = 1;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1;
    }
    if (t > 0.25) t = 0.5 - t;
    const double x = t * 2 * PI;  // [0, pi/2]
    const double x2 = x * x;
    // Taylor to x^13: under 1e-9 on the quarter turn.
    double s = 1.0 / 6227020800.0;
    s = s * -x2 + 1.0 / 39916800.0;
    s = s * x2 - 1.0 / 362880.0;
    s = s * x2 + 1.0 / 5040.0;
    s = s * x2 - 1.0 / 120.0;
    s = s * x2 + 1.0 / 6.0;
    s = x - x * x2 * s;
    // The alternation above, written out: x - x^3/6 + x^5/120 - ...
    return sign * s;
}

double SynthExp2(double x) {
    const double n = Floor(x);
    const double f = (x - n) * 0.69314718055994530942;  // e^f, f in [0, ln 2)
    double term = 1, sum = 1;
    for (int k = 1; k <= 14; ++k) {
        term = term * f / k;
        sum += term;
    }
    double scale = 1;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(n) && i < 1100; ++i) scale *= 2;
    for (std::int64_t i = 0; i > static_cast<std::int64_t>(n) && i > -1100; --i) scale *= 0.5;
    return sum * scale;
}

std::vector<std::int16_t> RenderEffect(const EffectParams& p) {
    const double rate = SOUND_RATE;
    const auto wave = static_cast<int>(p.at(P_WAVE));
    const double attack = p.at(P_ATTACK) / 1000 * rate;
    const double sustain = p.at(P_SUSTAIN) / 1000 * rate;
    const double decay = p.at(P_DECAY) / 1000 * rate;
    const double punch = p.at(P_PUNCH) / 100;
    const bool loop = p.v[P_LOOP] != 0;
    auto total = static_cast<std::int64_t>(attack + sustain + decay);
    total = std::clamp<std::int64_t>(total, 1, static_cast<std::int64_t>(EFFECT_MAX_SECONDS) * SOUND_RATE);
    const std::int64_t rendered = loop ? total + LOOP_CROSSFADE_SAMPLES : total;

    const double base = p.at(P_FREQUENCY);
    const double minFrequency = p.at(P_MIN_FREQUENCY);
    const double slide = p.at(P_SLIDE) / rate;                      // semitones a sample
    const double slideAccel = p.at(P_SLIDE_ACCEL) / (rate * rate);  // semitones a sample, per sample
    const double vibratoDepth = p.at(P_VIBRATO_DEPTH);
    const double vibratoStep = p.at(P_VIBRATO_RATE) / rate;  // turns a sample
    const auto changeAt = static_cast<std::int64_t>(p.at(P_CHANGE_AT) / 1000 * rate);
    const double change = p.at(P_CHANGE);
    const auto repeat = static_cast<std::int64_t>(p.at(P_REPEAT) / 1000 * rate);
    const double duty0 = p.at(P_DUTY) / 100;
    const double dutySweep = p.at(P_DUTY_SWEEP) / 100 / rate;
    const double volume = p.at(P_VOLUME) / 100;

    // The low-pass: a state-variable filter, its cut-off kept where it is stable.
    const double lowpass = std::min(p.at(P_LOWPASS), rate / 6);
    const double lowF = lowpass > 0 ? 2 * SynthSinTurns(lowpass / rate / 2) : 0;
    const double lowQ = 1 - p.at(P_RESONANCE) / 100 * 0.98 + 0.02;
    // The high-pass: one pole.
    const double highpass = p.at(P_HIGHPASS);
    const double highA = highpass > 0 ? 1 / (1 + 2 * PI * highpass / rate) : 0;

    Noise noise{static_cast<std::uint32_t>(p.v[P_SEED]) * 2654435761u + 1};
    double noiseValue = noise.Next();
    std::vector<std::int16_t> out(static_cast<std::size_t>(rendered));
    double phase = 0, vibratoPhase = 0, semis = 0, slideNow = slide;
    double low = 0, band = 0, highY = 0, highX = 0;
    std::int64_t sinceRepeat = 0;
    double cut = 1;  // falls to 0 over 5 ms once the slide passes min_frequency
    for (std::int64_t i = 0; i < rendered; ++i) {
        if (repeat > 0 && sinceRepeat >= repeat) {
            sinceRepeat = 0;
            semis = 0;
            slideNow = slide;
        }
        const std::int64_t inRepeat = repeat > 0 ? sinceRepeat : i % (total > 0 ? total : 1);
        double pitch = semis;
        if (changeAt > 0 && inRepeat >= changeAt) pitch += change;
        if (vibratoDepth > 0) pitch += vibratoDepth * SynthSinTurns(vibratoPhase);
        double frequency = base * SynthExp2(pitch / 12);
        if (minFrequency > 0 && frequency < minFrequency && !loop) cut = std::max(0.0, cut - 1 / (0.005 * rate));
        frequency = std::min(frequency, rate / 2);
        phase += frequency / rate;
        const bool wrapped = phase >= 1;
        phase -= Floor(phase);
        vibratoPhase += vibratoStep;
        vibratoPhase -= Floor(vibratoPhase);
        semis += slideNow;
        slideNow += slideAccel;
        ++sinceRepeat;

        double s = 0;
        const double at = static_cast<double>(i % total);
        double duty = std::clamp(duty0 + dutySweep * at, 0.01, 0.99);
        switch (wave) {
            case 0: s = phase < duty ? 0.5 : -0.5; break;
            case 1: s = (2 * phase - 1) * 0.6; break;
            case 2: s = SynthSinTurns(phase); break;
            case 3: s = (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase); break;
            default:
                if (wrapped) noiseValue = noise.Next();
                s = noiseValue * 0.7;
                break;
        }
        if (lowF > 0) {
            low += lowF * band;
            const double high = s - low - lowQ * band;
            band += lowF * high;
            s = std::clamp(low, -4.0, 4.0);
            low = s;
        }
        if (highA > 0) {
            highY = highA * (highY + s - highX);
            highX = s;
            s = highY;
        }
        // The envelope: attack, sustain with its punch, decay; a loop holds full.
        double envelope = 1;
        if (!loop) {
            if (at < attack)
                envelope = at / attack;
            else if (at < attack + sustain)
                envelope = 1 + punch * (1 - (at - attack) / sustain);
            else
                envelope = decay > 0 ? 1 - (at - attack - sustain) / decay : 0;
        }
        out[static_cast<std::size_t>(i)] = ToSample(s * envelope * volume * cut);
    }
    if (loop) {
        // The samples past the loop's length fade into its first ones.
        for (std::int32_t i = 0; i < LOOP_CROSSFADE_SAMPLES && i < total; ++i) {
            const std::int32_t a = out[static_cast<std::size_t>(i)];
            const std::int32_t b = out[static_cast<std::size_t>(total + i)];
            out[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>((a * i + b * (LOOP_CROSSFADE_SAMPLES - i)) / LOOP_CROSSFADE_SAMPLES);
        }
        out.resize(static_cast<std::size_t>(total));
    }
    return out;
}
