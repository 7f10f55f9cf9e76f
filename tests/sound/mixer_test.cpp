// The mixer: frames per tick, panning and distance, voices and their keys, and the same
// frames for the same calls.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sound/mixer.h"
#include "sound/synth.h"

namespace {

// The samples switch between -8000 and 8000 every 24 positions, one period in 48, and none is
// zero. A silent stretch in a mix therefore comes from the mixer and not from the effect.
Effect Tone(bool loop, std::size_t length = SOUND_RATE) {
    Effect e;
    e.name = loop ? "loop" : "tone";
    e.loop = loop;
    for (std::size_t i = 0; i < length; ++i)
        e.samples.push_back(static_cast<std::int16_t>((i / 24) % 2 ? 8000 : -8000));
    return e;
}

// Facing +x, with its left towards +y.
Listener FacingEast() {
    // Only the left axis is set. The distances in the tests below are reckoned from the origin, so
    // they count on the default position being there.
    Listener l;
    l.leftX = 0;
    l.leftY = FIX_ONE;
    return l;
}

// Takes whole map units and scales them to 16.16. The leading true sets such a source apart from a
// default SoundSource, which is heard at full gain on both sides.
SoundSource At(std::int32_t x, std::int32_t y) { return SoundSource{true, x * FIX_ONE, y * FIX_ONE}; }

// Sums of absolute samples. They are 64 bits wide because about 65,500 frames at full scale would
// already fill a signed 32-bit total.
struct Energy {
    std::int64_t left = 0, right = 0;
};
// The range counts frames, not samples, and excludes `to`. Frame i holds its left sample at 2 * i
// and its right one at 2 * i + 1.
Energy EnergyOf(const std::vector<std::int16_t>& frames, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    Energy e;
    for (std::size_t i = from; i < frames.size() / 2 && i < to; ++i) {
        e.left += std::abs(frames[2 * i]);
        e.right += std::abs(frames[2 * i + 1]);
    }
    return e;
}

// Each call moves the mixer on by `count` frames, so successive calls give successive stretches of
// the same sound.
std::vector<std::int16_t> MixFrames(Mixer& m, const Listener& l, std::int32_t count) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(count) * 2);
    m.Mix(l, count, out.data());
    return out;
}

}  // namespace

TEST(FrameClock, TicksOfAThirtyFifthGiveTheRateInWholeFrames) {
    FrameClock clock(SOUND_RATE);
    std::int64_t total = 0;
    for (int tick = 0; tick < 35 * 60; ++tick) {
        // At 48000 frames a second a tick is worth 1371.43 frames, so the clock hands out 1371 or
        // 1372 and carries the rest.
        const std::int32_t n = clock.Next(TickSpan{1, 35});
        EXPECT_TRUE(n == 1371 || n == 1372) << n;
        total += n;
        // Every 35th tick must land on the exact total: 20 ticks of 1371 and 15 of 1372 make
        // 48000.
        if (tick % 35 == 34) { EXPECT_EQ(total, std::int64_t{SOUND_RATE} * (tick + 1) / 35); }
    }
    // Measured frame times (hundredths, 16.16) carry their remainder the same way.
    FrameClock measured(SOUND_RATE);
    total = 0;
    for (int tick = 0; tick < 1000; ++tick) total += measured.Next(TickSpan{185771, 100 * FIX_ONE});  // 28.35 ms
    // One tick is worth about 1360.63 frames. Dropping the fraction each time would give 1,360,000
    // after a thousand ticks, where 1,360,627 are due.
    EXPECT_EQ(total, std::int64_t{185771} * 1000 * SOUND_RATE / (100 * FIX_ONE));
}

TEST(Mixer, PansByTheSourcesSideAndFallsOffWithDistance) {
    struct Case {
        const char* where;
        std::int32_t x, y;
        int louder;  // 1 left, -1 right, 0 the same
    };
    for (const Case& c : {Case{"on the left", 0, 300, 1}, Case{"on the right", 0, -300, -1}, Case{"ahead", 300, 0, 0},
                          Case{"behind", -300, 0, 0}, Case{"ahead and left", 300, 200, 1}}) {
        std::int32_t l = 0, r = 0;
        Mixer::Gains(FacingEast(), At(c.x, c.y), GAIN_ONE, &l, &r);
        // The difference of the two comparisons is 1, 0 or -1, the same code as `louder`.
        EXPECT_EQ(c.louder, (l > r) - (l < r)) << c.where << ": " << l << " / " << r;
    }
    std::int32_t nearL, nearR, farL, farR, goneL, goneR, ownL, ownR;
    Mixer::Gains(FacingEast(), At(HEARD_NEAR / 2, 0), GAIN_ONE, &nearL, &nearR);
    Mixer::Gains(FacingEast(), At(HEARD_NEAR * 8, 0), GAIN_ONE, &farL, &farR);
    Mixer::Gains(FacingEast(), At(HEARD_FAR + 1, 0), GAIN_ONE, &goneL, &goneR);
    Mixer::Gains(FacingEast(), SoundSource{}, GAIN_ONE, &ownL, &ownR);
    EXPECT_EQ(nearL, GAIN_ONE);
    // Eight times the near distance leaves an eighth of the gain, as an inverse-distance law
    // gives.
    EXPECT_EQ(farL, GAIN_ONE / 8);
    EXPECT_EQ(goneL + goneR, 0);
    EXPECT_EQ(ownL, GAIN_ONE);
    EXPECT_EQ(ownR, GAIN_ONE);
    // A source of a shorter reach (footsteps) is silent sooner.
    SoundSource step = At(600, 0);
    // The shorter reach silences the source at 600 units, while at 300 it must still be heard.
    step.reach = 512;
    Mixer::Gains(FacingEast(), step, GAIN_ONE, &goneL, &goneR);
    EXPECT_EQ(goneL + goneR, 0);
    step.x = 300 * FIX_ONE;
    Mixer::Gains(FacingEast(), step, GAIN_ONE, &nearL, &nearR);
    EXPECT_GT(nearL, 0);
}

TEST(Mixer, ASourceOnTheLeftIsLouderInTheLeftChannel) {
    const Effect tone = Tone(false);
    Mixer m;
    m.Play(&tone, At(0, 200));
    const Energy e = EnergyOf(MixFrames(m, FacingEast(), 4800));
    EXPECT_GT(e.left, e.right * 2);
    // Panning leaves some of the sound in the far ear, even for a source squarely to one side.
    EXPECT_GT(e.right, 0);
}

TEST(Mixer, SilentUntilAnEffectStartsAndSoundingFromThatTick) {
    const Effect tone = Tone(false, 4800);
    Mixer m;
    std::vector<std::vector<std::int16_t>> ticks;
    for (int tick = 0; tick < 10; ++tick) {
        // Play comes before the tick's Mix, so the effect is already heard in tick 4.
        if (tick == 4) m.Play(&tone, At(100, 0));
        ticks.push_back(MixFrames(m, FacingEast(), 1371));
    }
    for (int tick = 0; tick < 10; ++tick) {
        const Energy e = EnergyOf(ticks[static_cast<std::size_t>(tick)]);
        // 4800 samples fill ticks 4, 5 and 6 with 1371 frames each and leave 687 for tick 7.
        if (tick < 4 || tick > 7) {
            EXPECT_EQ(e.left + e.right, 0) << "tick " << tick;
        } else {
            EXPECT_GT(e.left + e.right, 0) << "tick " << tick;
        }
    }
}

TEST(Mixer, LoopsGoOnUntilStoppedAndTheOldestVoiceGivesWay) {
    const Effect loop = Tone(true, 1000), tone = Tone(false);
    Mixer m;
    const VoiceKey lift{1, 7, 1};
    m.Play(&loop, At(10, 0), lift);
    m.Play(&loop, At(10, 0), lift);  // the same owner's loop goes on: one voice
    EXPECT_EQ(m.BusyVoices(), 1);
    // Five times round the 1000-sample loop, so a voice that ended with its samples would be gone
    // by now.
    MixFrames(m, FacingEast(), 5000);
    EXPECT_TRUE(m.Playing(lift));
    m.Stop(lift);
    // Stop only starts the fade. The voice is given back while these frames are mixed.
    const std::vector<std::int16_t> fading = MixFrames(m, FacingEast(), 1000);
    EXPECT_GT(EnergyOf(fading, 0, 100).left, EnergyOf(fading, 900, 1000).left * 5);  // fades out
    EXPECT_EQ(m.BusyVoices(), 0);
    // Plays without a key are not merged, so these take up every voice.
    for (int i = 0; i < MIXER_VOICES; ++i) m.Play(&tone, At(10, 0));
    m.Play(&loop, At(10, 0), lift);  // every voice busy: the oldest one-shot gives way
    EXPECT_EQ(m.BusyVoices(), MIXER_VOICES);
    EXPECT_TRUE(m.Playing(lift));
}

TEST(Mixer, TheSameCallsGiveTheSameFramesAndTheMasterScalesThem) {
    const Effect loop = Tone(true, 777), tone = Tone(false);
    auto run = [&](std::int32_t master) {
        Mixer m;
        m.SetMaster(master);
        std::vector<std::int16_t> all;
        for (int tick = 0; tick < 20; ++tick) {
            // Seven tones start at places from (-200, 150) to (160, -120). Each outlasts the run,
            // so they overlap and the pan and distance of each keep changing as the listener
            // moves.
            if (tick % 3 == 0) m.Play(&tone, At(tick * 20 - 200, 150 - tick * 15));
            if (tick == 2) m.Play(&loop, At(50, 50), VoiceKey{2, 3, 1});
            Listener l = FacingEast();
            l.x = tick * FIX_ONE * 4;
            const std::vector<std::int16_t> f = MixFrames(m, l, 1371 + tick % 2);
            all.insert(all.end(), f.begin(), f.end());
        }
        return all;
    };
    const std::vector<std::int16_t> full = run(GAIN_ONE);
    EXPECT_EQ(full, run(GAIN_ONE));
    const std::vector<std::int16_t> half = run(GAIN_ONE / 2);
    // The tolerance is a hundredth of the full energy, room for rounding in the scaled samples.
    EXPECT_NEAR(static_cast<double>(EnergyOf(half).left), static_cast<double>(EnergyOf(full).left) / 2,
                static_cast<double>(EnergyOf(full).left) / 100);
    const Energy muted = EnergyOf(run(0));
    EXPECT_EQ(muted.left + muted.right, 0);
}

TEST(Mixer, AnAmbienceComesAndGoesOverItsFade) {
    const Effect loop = Tone(true, 4800);
    Mixer m;
    const VoiceKey ambient{5, -1, 3};
    m.Play(&loop, SoundSource{}, ambient, GAIN_ONE, SOUND_RATE / 4);
    std::vector<std::int64_t> ticks;
    for (int tick = 0; tick < 40; ++tick) {
        // The fade of 12000 frames spans ten ticks of 1200. On a straight ramp tick 0 averages 5
        // percent and tick 21 about 85 percent, and from tick 30 on nothing is left.
        if (tick == 20) m.Stop(ambient, SOUND_RATE / 4);
        ticks.push_back(EnergyOf(MixFrames(m, FacingEast(), 1200)).left);
    }
    EXPECT_LT(ticks[0], ticks[19] / 10);  // rising from silence
    EXPECT_EQ(ticks[19], ticks[18]);      // full after a quarter of a second
    EXPECT_GT(ticks[21], ticks[19] / 2);  // still sounding as it falls
    EXPECT_EQ(ticks[39], 0);              // and gone a quarter of a second after the stop
    EXPECT_EQ(m.BusyVoices(), 0);
}
