// Scripts, recordings, timedemo and screenshots in whole-program runs.
#include <stb_image.h>

#include <regex>

#include "run_zav.h"

namespace {

// Every test gets its own scratch directory with the room archive in it. Runs name their files
// relative to that directory, so a recording made by one run can be played by the next.
struct ScriptedRun : ::testing::Test {
    ScratchDir dir;
    void SetUp() override { WriteRoomArchive(dir.path.string()); }
    ZavRun Run(const std::string& script, const std::string& args) {
        WriteText(dir / "script.txt", script);
        return RunZav(dir.path.string(), "zav -headless -script script.txt " + args);
    }
    // The debug screen's pages from standard output, less the heap line that the
    // allocator fills differently from run to run.
    static std::string DebugPages(const std::string& out) {
        std::string pages;
        for (std::size_t at = out.find("ZAV Debug screen."); at != std::string::npos;
             at = out.find("ZAV Debug screen.", at + 1)) {
            // A page ends with the line that holds "Count: W=". Without that line both searches
            // give npos, and substr cuts the length to what is left, so the page is the whole rest
            // of the output.
            const std::size_t end = out.find("Count: W=", at);
            std::string page = out.substr(at, out.find('\n', end) - at);
            page = std::regex_replace(page, std::regex("    Heap info:[^\n]*\n"), "");
            pages += page + "\n";
        }
        return pages;
    }
};

// F2 in frame 6 opens the first page, and the events of 7 to 9 close it; 18 to 21 do the same for
// the second. The keys and the mouse motion between them change the state, so the two pages test
// more than one moment. Esc in frame 23 makes 24 frames, 0 to 23.
const char* const DEBUG_SCRIPT =
    "2 down up\n"
    "6 down f2\n"
    "7 up f2\n"
    "8 down f2\n"
    "9 up f2\n"
    "12 up up\n"
    "12 down left\n"
    "15 down f1\n"
    "16 mouse 20 -12 0\n"
    "18 down f2\n"
    "19 up f2\n"
    "20 down f2\n"
    "21 up f2\n"
    "23 down esc\n";

}  // namespace

TEST_F(ScriptedRun, EscFinishesItsFrame) {
    const ZavRun run = Run("0 down esc\n", "");
    EXPECT_EQ(run.status, 0) << run.err;
    // Frames count from 0, so Esc in frame N leaves N + 1 drawn: 1 here, and 13 for the Esc in
    // frame 12 of the debug screen test.
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 1\n")) << run.out;
}

TEST_F(ScriptedRun, FramesEndsTheRunAfterNFrames) {
    // The script has no Esc and never releases its key, so only -frames can end this run, after
    // frames 0 to 6.
    const ZavRun run = Run("3 down up\n", "-frames 7");
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 7\n")) << run.out;
}

// F2 opens the screen once; the waits take 7 up, 8 down, 9 up; the frames go on from 7.
TEST_F(ScriptedRun, DebugScreenOpensOnceAndClosesAfterReleasePressRelease) {
    const ZavRun run = Run("6 down f2\n7 up f2\n8 down f2\n9 up f2\n12 down esc\n", "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountOf(run.out, "ZAV Debug screen. Press [F2] to go back.\n\nGeneral data:\n"), 1u) << run.out;
    // Frames 0 to 5 are complete when F2 goes down in frame 6, so the page says 6.
    EXPECT_TRUE(Contains(run.out, "    Total frames drawn: 6\n")) << run.out;
    // The rate is printed as a raw 16.16 fixed-point number: 12 * 65536 = 786432.
    EXPECT_TRUE(Contains(run.out, "    FPS: 786432\n")) << run.out;  // not yet measured: 12 a second
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 13\n")) << run.out;
}

TEST_F(ScriptedRun, RecordThenPlayGivesTheSameRun) {
    // Three runs of the same input, from the script, the recording and the timed recording, must
    // agree in their debug pages and in the last screen.
    const ZavRun recorded = Run(DEBUG_SCRIPT, "-record rec.txt -shot a.png");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const ZavRun played = RunZav(dir.path.string(), "zav -headless -play rec.txt -shot b.png");
    ASSERT_EQ(played.status, 0) << played.err;
    const ZavRun again = RunZav(dir.path.string(), "zav -headless -timedemo rec.txt -shot c.png");
    ASSERT_EQ(again.status, 0) << again.err;

    const std::string pages = DebugPages(recorded.out);
    // Without this count, three runs that printed no page at all would compare equal. The check
    // for an empty screenshot below does the same for the pictures.
    EXPECT_EQ(CountOf(pages, "ZAV Debug screen."), 2u) << recorded.out;
    EXPECT_EQ(DebugPages(played.out), pages);
    EXPECT_EQ(DebugPages(again.out), pages);
    const std::string shot = ReadText(dir / "a.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(ReadText(dir / "b.png"), shot);
    EXPECT_EQ(ReadText(dir / "c.png"), shot);
    EXPECT_TRUE(Contains(played.out, "Total frames drawn: 24\n")) << played.out;
    // The time and the rate differ from run to run, so only their form is matched; the frame count
    // must be exact.
    EXPECT_TRUE(
        std::regex_search(again.out, std::regex("\ntimedemo: 24 frames, [0-9]+\\.[0-9]{2} s, [0-9]+\\.[0-9] fps\n")))
        << again.out;
}

// A run whose world ticked by the clock, with frames drawn between ticks and the debug
// screen stopping the clock, replays frame for frame: the recording says what each frame ran.
TEST_F(ScriptedRun, ARecordingAtAThousandFramesASecondReplaysEveryFrame) {
    std::string script;
    for (const auto& [frame, event] : std::vector<std::pair<int, const char*>>{
             {30, "down up"}, {200, "down f2"}, {201, "up f2"}, {202, "down f2"}, {203, "up f2"}, {400, "down left"},
             {700, "up left"}, {701, "down right"}, {900, "down esc"}})
        script += std::to_string(frame) + " " + event + "\n";
    const ZavRun recorded = Run(script, "-fps 1000 -record rec.txt -framehashes a.txt");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string recording = ReadText(dir / "rec.txt");
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // recording begins with this header.
    EXPECT_EQ(recording.rfind("zav-recording 2\n", 0), 0u) << recording.substr(0, 80);
    // At 1000 frames and 35 ticks a second there are about 28 frames to a tick, so a recording
    // without such a line did not tell ticks from frames.
    EXPECT_TRUE(std::regex_search(recording, std::regex("\nstep 0 [1-9][0-9]* 1\n"))) << "a frame between ticks";
    // No -fps is given here: the playback has to take its pace from the recording.
    const ZavRun played = RunZav(dir.path.string(), "zav -headless -play rec.txt -framehashes b.txt");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string hashes = ReadText(dir / "a.txt");
    // Esc in frame 900 gives 901 frames with a line of hash each, hence more than 900. This also
    // keeps two empty files from passing as equal.
    EXPECT_GT(CountOf(hashes, "\n"), 900u);
    EXPECT_EQ(ReadText(dir / "b.txt"), hashes);
    EXPECT_EQ(DebugPages(played.out), DebugPages(recorded.out));
}

TEST_F(ScriptedRun, APlaybackEndsWhereTheRecordingEnded) {
    ASSERT_EQ(Run("2 down up\n", "-frames 9 -record rec.txt").status, 0);
    const std::string text = ReadText(dir / "rec.txt");
    EXPECT_TRUE(Contains(text, "\nend 9\n")) << text;
    // Without its Esc the playback still stops at frame 9.
    WriteText(dir / "noesc.txt", std::regex_replace(text, std::regex("down 0x01\n"), ""));
    const ZavRun run = RunZav(dir.path.string(), "zav -headless -play noesc.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 9\n")) << run.out;
}

TEST_F(ScriptedRun, TheArrowsMoveThePlayer) {
    // Up is released in frame 30, before the screen opens in 31, so the page shows where the whole
    // walk led.
    const ZavRun run = Run("2 down up\n30 up up\n31 down f2\n32 up f2\n33 down f2\n34 up f2\n36 down esc\n", "");
    EXPECT_EQ(run.status, 0) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex("    X=(-?[0-9]+), Y=(-?[0-9]+), H=")));
    EXPECT_GT(std::stoi(m[1]), 128) << run.out;  // facing +x
    EXPECT_EQ(std::stoi(m[2]), 128);
}

// The player's angle on the debug screen after one frame's mouse motion dx (the dead zone
// applies to the motion of a span of ticks; this span has no other).
int AngleAfterMouseMotion(ScriptedRun& run, int dx) {
    std::string script = "1 mouse " + std::to_string(dx) + " 0 0\n";
    script += "31 down f2\n32 up f2\n33 down f2\n34 up f2\n36 down esc\n";
    const ZavRun r = run.Run(script, "");
    std::smatch m;
    // 9999 marks a run that printed no angle. It fails the comparisons with 0 for the small
    // motions, and if both large motions gave it, they would fail as equal.
    if (!std::regex_search(r.out, m, std::regex("Angle=(-?[0-9]+)\n"))) return 9999;
    return std::stoi(m[1]);
}

TEST_F(ScriptedRun, MouseMotionBelowTheDeadZoneIsIgnored) {
    EXPECT_EQ(AngleAfterMouseMotion(*this, 7), 0);
    EXPECT_EQ(AngleAfterMouseMotion(*this, -7), 0);
    // 8 is the first motion that counts, 7 the last that does not; the two directions must also
    // turn the player differently.
    const int right = AngleAfterMouseMotion(*this, 8);
    const int left = AngleAfterMouseMotion(*this, -8);
    EXPECT_NE(right, 0);
    EXPECT_NE(left, 0);
    EXPECT_NE(right, left);
}

TEST_F(ScriptedRun, KeypadFourNarrowsTheWindowToHalf) {
    // Held for 2.3 seconds: the press, then ten steps a second after a quarter of a second.
    ASSERT_EQ(Run("1 down kp4\n80 up kp4\n81 down esc\n", "-shot shot.png").status, 0);
    int w = 0, h = 0, channels = 0;
    // The last argument asks for three bytes a pixel whatever the file holds, which the indexing
    // by 3 below relies on; channels gets the file's own count.
    stbi_uc* p = stbi_load((dir / "shot.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(p, nullptr);
    // 160 columns from x = 80 hold the view; the room has no backdrop, so the rest is
    // colour 0, which the fixture palette makes (0, 0, 63).
    auto black = [&](int x, int y) {
        // The palette's blue of 63 is the full level and comes out as 255 in the picture.
        return p[(y * w + x) * 3] == 0 && p[(y * w + x) * 3 + 1] == 0 && p[(y * w + x) * 3 + 2] == 255;
    };
    int outside = 0, inside = 0;  // pixels that are not colour 0
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 320; ++x) {
            // The view is columns 80 to 239, so 80 columns on each side must be bare.
            if (x < 80 || x >= 240)
                outside += !black(x, y);
            else
                inside += !black(x, y);
        }
    stbi_image_free(p);
    EXPECT_EQ(outside, 0);
    // An empty picture would pass the check of the outside. Here 16000 of the 160 * 199 = 31840
    // pixels looked at, about half, must show something.
    EXPECT_GT(inside, 160 * 100);
}

TEST_F(ScriptedRun, SwitchingToAMissingZoneIsFatalAndKeepsTheRecording) {
    const ZavRun run = Run("3 down 2\n", "-timer 70 -record rec.txt");
    // The same status as for any zone that cannot be opened; usage errors end with 2 instead.
    EXPECT_EQ(run.status, 252);
    EXPECT_TRUE(run.out.ends_with("\nFatal error: Cannot open file DOOR3.ZON!\n\n")) << run.out;
    // The key that led to the fatal error must already be in the file, so that the recording can
    // repeat the failure.
    EXPECT_TRUE(Contains(ReadText(dir / "rec.txt"), "frame 3\ndown 0x03\n"));
}

TEST_F(ScriptedRun, ShotIsTheScreen) {
    ASSERT_EQ(Run("0 down esc\n", "-shot shot.png").status, 0);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load((dir / "shot.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    stbi_image_free(pixels);
}

TEST_F(ScriptedRun, BadScriptsAndRecordingsAreRefusedBeforeStartUp) {
    // The first line alone would end the run in frame 0. The unknown event after it must still be
    // refused, so the file has to be checked as a whole before anything starts.
    WriteText(dir / "bad.txt", "0 down esc\n1 jump up\n");
    for (const char* option : {"-script", "-play", "-timedemo"}) {
        const ZavRun run = RunZav(dir.path.string(), std::string("zav -headless ") + option + " bad.txt");
        EXPECT_EQ(run.status, 2) << option;
        // Nothing on standard output shows that the refusal came before the program began its
        // normal messages.
        EXPECT_EQ(run.out, "") << option;
        EXPECT_TRUE(Contains(run.err, "bad.txt")) << run.err;
    }
    // The directory does not exist, so the recording cannot be created; this too must come out at
    // the start and not when the run ends.
    const ZavRun unwritable = RunZav(dir.path.string(), "zav -headless -record nosuchdir/rec.txt");
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_TRUE(Contains(unwritable.err, "nosuchdir/rec.txt")) << unwritable.err;
    const ZavRun missing = RunZav(dir.path.string(), "zav -headless -script nosuch.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Contains(missing.err, "nosuch.txt")) << missing.err;
}
