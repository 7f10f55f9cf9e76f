// Screenshots a headless run writes on its own (a script's "FRAME shot FILE", F10 as in
// the window), and what zav says about a first argument or a -data that are not what
// they look like.
#include "run_zav.h"

namespace {

struct Shots : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    void SetUp() override { WriteRoomArchive(d); }
};

}  // namespace

TEST_F(Shots, AScriptShotIsTheScreenAfterItsFrame) {
    WriteText(dir / "s.txt", "0 down left\n3 shot third.png\n20 up left\n");
    ZavRun run = RunZav(d, "ZAV -headless -script s.txt -frames 30 -shot last.png");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(RunZav(d, "ZAV -headless -script s.txt -frames 4 -shot four.png").status, 0);
    const std::string third = ReadText(dir / "third.png");
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third, ReadText(dir / "four.png"));  // frames 0 to 3 drawn
    EXPECT_NE(third, ReadText(dir / "last.png"));  // the turn went on after it

    WriteText(dir / "bad.txt", "3 shot\n");
    ZavRun bad = RunZav(d, "ZAV -headless -script bad.txt -frames 5");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(Contains(bad.err, "expected \"FRAME shot FILE\"")) << bad.err;
}

TEST_F(Shots, FTenInAHeadlessRunWritesANumberedScreenshot) {
    WriteText(dir / "s.txt", "2 down f10\n3 up f10\n5 down f10\n8 up f10\n10 down esc\n");
    ZavRun run = RunZav(d, "ZAV -headless -script s.txt");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "zav: screenshot zav-0001.png")) << run.err;
    EXPECT_TRUE(Contains(run.err, "zav: screenshot zav-0002.png")) << run.err;  // one a press, not a frame
    EXPECT_FALSE(std::filesystem::exists(dir / "zav-0003.png"));
    EXPECT_FALSE(ReadText(dir / "zav-0001.png").empty());
}

TEST_F(Shots, AnOptionAsTheFirstArgumentIsReadAsTheZoneAndSaysSo) {
    ZavRun run = RunZav(d, "-headless -frames 2");
    EXPECT_EQ(run.status, 252);  // ERR_OPEN: no zone -HEADLESS.ZON
    EXPECT_TRUE(Contains(run.err, "zav: the first argument is the zone; \"-headless\" was read as a zone name"))
        << run.err;
    EXPECT_TRUE(Contains(run.out, "Cannot open file -HEADLESS.ZON")) << run.out;

    ZavRun data = RunZav(d, "ZAV -data ZAV.DAT -headless -frames 2");
    EXPECT_NE(data.status, 0);
    EXPECT_TRUE(Contains(data.err, "zav: -data ZAV.DAT names a file; -data is the directory that holds ZAV.DAT"))
        << data.err;
}
