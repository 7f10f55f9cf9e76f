// The modern preset's mouse turns the player by the distance it moves: the same motion in
// one burst or in twenty turns it by the same angle at 35 and at 140 frames a second, and
// that angle is the one the sensitivity gives. The runs' last screens, with the position
// readout (F5) on them, are compared: the readout gives the heading in whole degrees.
#include "run_zav.h"

namespace {

struct Analog : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    void SetUp() override {
        WriteRoomArchive(d);
        WriteText(dir / "modern.toml", "preset = \"modern\"\n");
    }
    // The last screen of a run of `frames` frames from (64, 100) facing east, with the
    // position readout shown.
    std::string LastShot(const std::string& script, int fps, int frames, const std::string& warp = "64 100 0",
                         const std::string& more = "") {
        WriteText(dir / "s.txt", "1 down f5\n2 up f5\n" + script);
        const ZavRun run = RunZav(d, "ZAV -headless -config modern.toml -script s.txt -fps " + std::to_string(fps) +
                                         " -frames " + std::to_string(frames) + " -shot last.png -warp " + warp + more);
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadText(dir / "last.png");
    }
};

// 512 counts to the right at sensitivity 1: 512 Angle units, a quarter turn clockwise.
std::string Burst(int scale) { return std::to_string(10 * scale) + " mouse 512 0 0\n"; }
std::string Twenty(int scale) {
    std::string script;
    for (int i = 0; i < 20; ++i)  // 12 x 26 + 8 x 25 = 512
        script += std::to_string((10 + 2 * i) * scale) + " mouse " + (i < 12 ? "26" : "25") + " 0 0\n";
    return script;
}

TEST_F(Analog, TheSameMotionTurnsTheSameAngleInOneBurstOrTwentyAtAnyRate) {
    for (int fps : {35, 140}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        const int scale = fps / 35;
        const int frames = 70 * scale;
        const std::string burst = LastShot(Burst(scale), fps, frames);
        const std::string twenty = LastShot(Twenty(scale), fps, frames);
        // The player warped to a quarter turn clockwise of that, standing still.
        const std::string warped = LastShot("", fps, frames, "64 100 270");
        EXPECT_TRUE(burst == twenty);
        EXPECT_TRUE(burst == warped);
        EXPECT_FALSE(burst == LastShot("", fps, frames));
    }
}

TEST_F(Analog, TheMouseDoesNotWalkAndTheClassicPresetSteersAsBefore) {
    // Up and down by distance only pitch the view: a run that moved up and back down again
    // ends where a still run does.
    const std::string still = LastShot("", 35, 60);
    EXPECT_EQ(LastShot("10 mouse 0 -200 0\n20 mouse 0 200 0\n", 35, 60), still);
    // The classic preset (no -config) steers by the motion's speed: not a quarter turn.
    WriteText(dir / "modern.toml", "preset = \"classic\"\n");
    EXPECT_NE(LastShot(Burst(1), 35, 70), LastShot("", 35, 70, "64 100 270"));
}

// Pad lines: in the classic preset the left stick past the dead zone is the walk key and
// the right stick the turn keys; in the modern preset the sticks walk and turn too, and a
// recording carries the pad's lines so that its replay ends where the run did.
TEST_F(Analog, PadLinesWalkAndTurnThePlayer) {
    WriteText(dir / "modern.toml", "preset = \"classic\"\n");
    const std::string keys = LastShot("5 down up\n20 down right\n30 up right\n40 up up\n", 35, 60);
    EXPECT_EQ(LastShot("5 pad lefty -1\n20 pad rightx 0.9\n30 pad rightx 0.1\n40 pad lefty 0\n", 35, 60), keys);
    EXPECT_NE(keys, LastShot("", 35, 60));
    // Within the dead zone (a quarter of the travel) a stick does nothing.
    EXPECT_EQ(LastShot("5 pad lefty -0.2\n", 35, 60), LastShot("", 35, 60));

    WriteText(dir / "modern.toml", "preset = \"modern\"\n");
    const std::string still = LastShot("", 35, 60);
    const std::string padRun = "5 pad lefty -0.5\n20 pad rightx 1\n30 pad rightx 0\n40 pad lefty 0\n50 pad a down\n";
    const std::string walked = LastShot(padRun, 35, 60, "64 100 0", " -record rec.txt");
    EXPECT_NE(walked, still);
    EXPECT_TRUE(Contains(ReadText(dir / "rec.txt"), "pad lefty -0.500000")) << ReadText(dir / "rec.txt");
    EXPECT_TRUE(Contains(ReadText(dir / "rec.txt"), "pad pad_a down"));
    const ZavRun replay = RunZav(d, "ZAV -headless -config modern.toml -warp 64 100 0 -play rec.txt -shot replay.png");
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_TRUE(ReadText(dir / "replay.png") == walked);
}

}  // namespace
