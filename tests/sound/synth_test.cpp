// The synthesizer: its own series against the library's, the envelope's shape, loops, and
// the same samples for the same parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/synth.h"

namespace {

// Parameters are stored in thousandths, so 0.5 becomes 500 and -12.25 becomes -12250. The cast
// cuts off any further fraction. What a test does not list keeps its default.
EffectParams Params(std::initializer_list<std::pair<EffectParam, double>> values) {
    EffectParams p = DefaultEffectParams();
    for (const auto& [k, v] : values) p.v[k] = static_cast<std::int32_t>(v * 1000);
    return p;
}

// FNV-1a over the low byte and then the high byte of each sample. Taking the bytes by value and
// not from memory keeps the hash the same on hosts of either byte order.
std::uint64_t Hash(const std::vector<std::int16_t>& samples) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::int16_t s : samples) {
        // The cast keeps a negative sample from being sign-extended over all 64 bits of the hash.
        h = (h ^ static_cast<std::uint8_t>(s)) * 0x100000001b3ull;
        h = (h ^ static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8)) * 0x100000001b3ull;
    }
    return h;
}

}  // namespace

TEST(Synth, OwnSeriesMatchTheLibrary) {
    // The argument is in turns, so the library's sine gets it times two pi. Negative turns are
    // covered too.
    for (double t = -3; t <= 3; t += 0.0137) EXPECT_NEAR(SynthSinTurns(t), std::sin(2 * M_PI * t), 1e-8) << t;
    // The ratio is compared, not the difference, because the values run from 2^-20 to 2^20 and one
    // absolute tolerance could not suit both ends.
    for (double x = -20; x <= 20; x += 0.071) EXPECT_NEAR(SynthExp2(x) / std::exp2(x), 1.0, 1e-9) << x;
}

TEST(Synth, LengthAndEnvelopeFollowTheParameters) {
    const std::vector<std::int16_t> s = RenderEffect(
        Params({{P_WAVE, 0}, {P_ATTACK, 100}, {P_SUSTAIN, 200}, {P_DECAY, 100}, {P_FREQUENCY, 440}, {P_VOLUME, 100}}));
    // 100 + 200 + 100 milliseconds are 0.4 seconds, or 19200 samples.
    ASSERT_EQ(s.size(), static_cast<std::size_t>(SOUND_RATE * 4 / 10));
    // The largest magnitude in [from, to). Samples are widened to int first, so -32768 has an
    // absolute value too.
    auto peak = [&](std::size_t from, std::size_t to) {
        int m = 0;
        for (std::size_t i = from; i < to; ++i) m = std::max(m, std::abs(int{s[i]}));
        return m;
    };
    EXPECT_EQ(s[0], 0);                                    // the attack starts from silence
    // The first 480 samples are a tenth of the attack, so their level should stay near a tenth,
    // well under the fifth allowed.
    EXPECT_LT(peak(0, 480), peak(4800, 14400) / 5);        // and rises
    EXPECT_NEAR(peak(4800, 14400), 16384, 200);            // a square at half scale, full volume
    // The last 48 samples are the final hundredth of the decay, about 164 of 16384 on a straight
    // ramp, and the limit is 327.
    EXPECT_LT(peak(s.size() - 48, s.size()), 16384 / 50);  // the decay ends near silence
}

TEST(Synth, LoopsHaveNoStepAtTheirSeam) {
    // At 97 cycles a second, half a second holds 48.5 periods. A loop simply cut at that length
    // would jump from mid-period back to the start.
    const std::vector<std::int16_t> s = RenderEffect(
        Params({{P_WAVE, 2}, {P_SUSTAIN, 500}, {P_DECAY, 0}, {P_FREQUENCY, 97}, {P_LOOP, 1}, {P_VOLUME, 100}}));
    ASSERT_EQ(s.size(), static_cast<std::size_t>(SOUND_RATE / 2));
    // Round the seam the wave moves no more than it does anywhere else in one sample.
    int largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    // The last sample is followed by the first when the loop goes round. The extra 1 allows for
    // rounding.
    EXPECT_LE(std::abs(s.front() - s.back()), largest + 1);
}

// The same parameters give the same samples, here and on every host: the hashes are
// those of the reference build, and a change of the synthesizer changes them on purpose.
TEST(Synth, RendersTheSameSamplesEverywhere) {
    struct Case {
        const char* what;
        EffectParams params;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"a sliding square with vibrato and a duty sweep",
         Params({{P_WAVE, 0},
                 {P_SUSTAIN, 150},
                 {P_DECAY, 200},
                 {P_FREQUENCY, 900},
                 {P_SLIDE, -40},
                 {P_VIBRATO_DEPTH, 0.5},
                 {P_VIBRATO_RATE, 6},
                 {P_DUTY, 30},
                 {P_DUTY_SWEEP, 80}}),
         7685215555932968971ull},
        {"filtered noise",
         Params({{P_WAVE, 4},
                 {P_SUSTAIN, 100},
                 {P_DECAY, 300},
                 {P_FREQUENCY, 2000},
                 {P_LOWPASS, 900},
                 {P_RESONANCE, 50},
                 {P_HIGHPASS, 80},
                 {P_SEED, 12}}),
         15662371996001879430ull},
        {"a saw that jumps and repeats",
         Params({{P_WAVE, 1},
                 {P_SUSTAIN, 300},
                 {P_FREQUENCY, 220},
                 {P_CHANGE, 7},
                 {P_CHANGE_AT, 50},
                 {P_REPEAT, 100},
                 {P_SLIDE_ACCEL, 30}}),
         4054023860332020331ull},
    };
    for (const Case& c : cases) {
        const std::vector<std::int16_t> a = RenderEffect(c.params);
        // Rendering twice in one run shows state left over between calls, which the stored hash
        // alone would not tell from a changed synthesizer.
        EXPECT_EQ(a, RenderEffect(c.params)) << c.what;
        EXPECT_EQ(Hash(a), c.hash) << c.what;
    }
}

TEST(Synth, EntriesRoundTripAndRefuseWhatIsNotAnEffect) {
    // A fractional, a negative and a whole value, all exact in thousandths, so the round trip can
    // be compared for equality.
    EffectParams p = Params({{P_FREQUENCY, 1234.5}, {P_SLIDE, -12.25}, {P_LOOP, 1}});
    const std::vector<std::uint8_t> bytes = EffectEntryBytes(p);
    EffectParams back{};
    std::string error;
    ASSERT_TRUE(ParseEffectEntry(bytes.data(), bytes.size(), &back, &error)) << error;
    // All P_COUNT values are compared, so the defaults must survive as well as the three set
    // above.
    EXPECT_EQ(std::vector<std::int32_t>(back.v, back.v + P_COUNT), std::vector<std::int32_t>(p.v, p.v + P_COUNT));
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    std::vector<std::uint8_t> shortened(bytes.begin(), bytes.end() - 1);
    std::vector<std::uint8_t> wrongMagic = bytes;
    wrongMagic[0] = 'Z';
    std::vector<std::uint8_t> outOfRange = bytes;
    // The values follow a 6-byte header, 4 bytes each with the low byte first, so offset 3 is the
    // high byte. 0x7F there makes the frequency at least 2,130,706,432 thousandths.
    outOfRange[6 + 4 * P_FREQUENCY + 3] = 0x7F;
    for (const Bad& b : {Bad{"cut short", shortened, "is shorter than its parameters"},
                         Bad{"another kind", wrongMagic, "is not a sound effect"},
                         Bad{"a frequency out of range", outOfRange, "has frequency out of its range"}}) {
        EXPECT_FALSE(ParseEffectEntry(b.bytes.data(), b.bytes.size(), &back, &error)) << b.what;
        // The same error string serves every case, so each failure must replace the text and not
        // add to it.
        EXPECT_EQ(error, b.error) << b.what;
    }
}
