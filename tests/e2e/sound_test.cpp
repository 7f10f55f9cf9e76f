// The sound of whole runs: the tour's -wav output the same in every run and with every
// number of fill threads, silent where nothing sounds and sounding where a loop plays;
// the frames the same with sound on, off and written; a window's sound through SDL's
// disk driver is tested with the window tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/play_script.h"
#include "e2e/run_zav.h"
#include "world/events.h"
#include "sound/synth.h"
#include "sound/wav.h"

namespace {

const std::string kData = ZAV_BINARY_DIR;
const std::string kTour = std::string(ZAV_SOURCE_DIR) + "/content/demos/tour.txt";
const std::string kDoor3 = std::string(ZAV_SOURCE_DIR) + "/content/demos/door3.txt";

WavData ReadWav(const std::string& path) {
    const std::string text = ReadText(path);
    WavData wav;
    std::string error;
    EXPECT_TRUE(ParseWav(std::vector<std::uint8_t>(text.begin(), text.end()), &wav, &error)) << path << ": " << error;
    return wav;
}

// The sum of absolute samples of both channels over ticks [from, to) of 1/35 s.
std::int64_t EnergyOfTicks(const WavData& wav, std::int64_t from, std::int64_t to) {
    std::int64_t sum = 0;
    const std::int64_t begin = from * SOUND_RATE / 35 * 2, end = to * SOUND_RATE / 35 * 2;
    for (std::int64_t i = begin; i < end && i < static_cast<std::int64_t>(wav.samples.size()); ++i)
        sum += std::abs(wav.samples[static_cast<std::size_t>(i)]);
    return sum;
}

struct DemoRuns : ::testing::Test {
    ScratchDir dir;
    void SetUp() override {
        if (!std::filesystem::exists(kData + "/ZAV.DAT")) GTEST_SKIP() << "no ZAV.DAT in " << kData;
    }
    // A scripted run of the zone; its frame hashes in NAME.hashes.
    ZavRun Run(const std::string& name, const std::string& zone, const std::string& script, const std::string& more) {
        return RunZav(dir.path.string(), zone + " -headless -data '" + kData + "' -script '" + script +
                                             "' -framehashes " + name + ".hashes " + more);
    }
};

}  // namespace

TEST_F(DemoRuns, TheToursSoundIsTheSameInEveryRunAndWithEveryThreadCount) {
    for (const auto& [name, more] : std::vector<std::pair<std::string, std::string>>{{"a", "-wav a.wav"},
                                                                                     {"b", "-wav b.wav"},
                                                                                     {"c", "-wav c.wav -threads 4"},
                                                                                     {"d", "-wav d.wav -threads 1"}}) {
        const ZavRun run = Run(name, "ZAV", kTour, more);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string a = ReadText(dir / "a.wav");
    for (const char* other : {"b.wav", "c.wav", "d.wav"}) EXPECT_TRUE(a == ReadText(dir / other)) << other;

    const WavData wav = ReadWav(dir / "a.wav");
    EXPECT_EQ(wav.rate, SOUND_RATE);
    EXPECT_EQ(wav.channels, 2);
    // One tick a frame at 35 a second: the frames' share of 48000 a second, in whole frames.
    const std::int64_t frames = static_cast<std::int64_t>(CountOf(ReadText(dir / "a.hashes"), "\n"));
    EXPECT_EQ(static_cast<std::int64_t>(wav.samples.size() / 2), frames * SOUND_RATE / 35);
    // Above 35 frames a second the world ticks 35 times a second, and so does the sound:
    // its length is the run's time, not its frame count.
    ASSERT_EQ(Run("e", "ZAV", kTour, "-wav e.wav -fps 70").status, 0);
    const std::int64_t fastFrames = static_cast<std::int64_t>(CountOf(ReadText(dir / "e.hashes"), "\n"));
    const std::int64_t fastLength = static_cast<std::int64_t>(ReadWav(dir / "e.wav").samples.size() / 2);
    EXPECT_NEAR(static_cast<double>(fastLength), static_cast<double>(fastFrames * SOUND_RATE / 70),
                SOUND_RATE / 35 + 1);
    // The first tick, before the lift beyond the hall's wall sets off: nothing sounds.
    EXPECT_EQ(EnergyOfTicks(wav, 0, 0), 0);
    // Crossing the gallery (ticks 691 to 703 of the tour), its machines hum.
    EXPECT_GT(EnergyOfTicks(wav, 690, 705), 0);
}

TEST_F(DemoRuns, EveryFrameIsTheSameWithSoundOnOffAndWritten) {
    for (const auto& [zone, script] : {std::pair{std::string("ZAV"), kTour}, std::pair{std::string("DOOR3"), kDoor3}}) {
        SCOPED_TRACE(zone);
        ASSERT_EQ(Run("plain", zone, script, "").status, 0);
        ASSERT_EQ(Run("off", zone, script, "-nosound").status, 0);
        ASSERT_EQ(Run("wav", zone, script, "-wav s.wav").status, 0);
        const std::string plain = ReadText(dir / "plain.hashes");
        EXPECT_GT(plain.size(), 1000u);
        EXPECT_EQ(plain, ReadText(dir / "off.hashes"));
        EXPECT_EQ(plain, ReadText(dir / "wav.hashes"));
    }
}

TEST_F(DemoRuns, AHeadlessRunWithoutWavWritesNoSoundAndABadWavIsRefused) {
    const ZavRun plain = RunZav(dir.path.string(), "ZAV -headless -frames 5 -data '" + kData + "'");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);  // zav-out.txt, zav-err.txt
    const ZavRun missing = RunZav(dir.path.string(), "ZAV -headless -frames 5 -data '" + kData + "' -wav");
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Contains(missing.err, "zav: -wav needs the name of the file to write")) << missing.err;
    const ZavRun unwritable =
        RunZav(dir.path.string(), "ZAV -headless -frames 5 -data '" + kData + "' -wav no-such-dir/x.wav");
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_TRUE(Contains(unwritable.err, "zav: cannot write the sound no-such-dir/x.wav")) << unwritable.err;
}

// Where the tour opens a door and fires, the sound rises within a tick of the event: the
// mix of the event's tick and the next is louder than that of the two ticks before.
TEST_F(DemoRuns, TheToursDoorsAndShotsSoundWithinATickOfTheirEvents) {
    ASSERT_EQ(Run("a", "ZAV", kTour, "-wav a.wav").status, 0);
    const WavData wav = ReadWav(dir / "a.wav");
    // The tour's events, frame by frame, from a second run of the same script in-process.
    std::vector<std::pair<EventKind, std::int64_t>> events;
    PlayScript("ZAV.ZON", ReadText(kTour), [&](std::int64_t frame) {
        if (frame < 0) return;
        for (const WorldEvent& e : TickEvents())
            if (e.kind == EventKind::DoorStart || e.kind == EventKind::Shot) events.emplace_back(e.kind, frame);
    });
    int doors = 0, shots = 0;
    for (const auto& [kind, frame] : events) {
        const std::int64_t before = EnergyOfTicks(wav, frame - 2, frame);
        const std::int64_t after = EnergyOfTicks(wav, frame, frame + 2);
        EXPECT_GT(after, before) << (kind == EventKind::Shot ? "shot" : "door") << " at frame " << frame;
        (kind == EventKind::Shot ? shots : doors) += 1;
    }
    EXPECT_GT(doors, 0);
    EXPECT_GT(shots, 0);
}
