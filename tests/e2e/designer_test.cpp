// The designer's loop from the command line: a fatal error names the zone record and its
// source line, a pose to start from (-warp), the position readout (F5) that changes no
// frame hash, and options zav does not know or a zone name that looks like one.
#include "run_zav.h"
#include "zavtool/source_map.h"
#include "zavtool/zone_source.h"

namespace {

struct Designer : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    void SetUp() override { WriteRoomArchive(d); }
};

// A one-room add-on zone, "VAULT.ZON", with `extra` records; the source map beside the
// add-on knows where each record was written. Returns the source text.
std::string WriteVault(const std::string& dirPath, const std::string& extra) {
    const std::string source =
        "[zone]\npalette = \"PAL\"\nskyTexture = \"SKY\"\nplayerView = \"eyes\"\n"
        "[[region]]\nname = \"hall\"\nfloorHeight = -128\nceilingHeight = 0\n"
        "outline = [[0, 0], [256, 0], [256, 256], [0, 256]]\n" +
        extra +
        "[[object]]\nname = \"me\"\nposition = [64, 64]\nradius = 16\nheight = 56\n"
        "flags = [\"HIT_WALLS\", \"SOLID\"]\nhandler = \"OPLAY\"\n"
        "[[view]]\nname = \"eyes\"\nobject = \"me\"\nhandler = \"VDEF\"\n";
    EntrySources sources;
    sources.file = "zones/vault.toml";
    const Bytes bytes = WriteZoneFile(BuildZoneSource(source, sources.file, &sources.places));
    sources.hash = EntryHash(bytes);
    fixture::Archive addOn;
    addOn.Add("VAULT.ZON", bytes);
    addOn.WriteTo(dirPath + "/VAULT.DAT");
    WriteSourceMap(dirPath + "/VAULT.DAT", {{"VAULT.ZON", sources}});
    return source;
}

std::size_t LineOf(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    return at == std::string::npos ? 0 : 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace

// "Can't find Region!" and "Bad format in file VAULT.ZON!" name no record: the line
// before them does, with the line of the source it was built from.
TEST_F(Designer, AFatalErrorOfALoadedZoneNamesTheRecordAndItsSourceLine) {
    struct Case {
        std::string extra, at, record, fatal;
    };
    const Case cases[] = {
        {"[[object]]\nname = \"guard\"\nposition = [600, 64]\nz = 0\n", "name = \"guard\"",
         "VAULT.ZON: object 0 at (600, 64) height 0 lies in no region (zones/vault.toml:", "Can't find Region!"},
        {"[[region.edge]]\nindex = 1\nhandler = \"WMTXV\"\nhandlerParam = 7\n", "[[region.edge]]",
         "VAULT.ZON: wall 1 shows monitor view 7, which does not exist (zones/vault.toml:",
         "Bad format in file VAULT.ZON!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string source = WriteVault(d, c.extra);
        ZavRun run = RunZav(d, "VAULT -headless -file VAULT.DAT -frames 3");
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(Contains(run.out, c.fatal)) << run.out;
        const std::size_t line = c.at.rfind("name", 0) == 0 ? LineOf(source, "[[object]]\n" + c.at) : LineOf(source, c.at);
        EXPECT_TRUE(Contains(run.err, "zav: " + c.record + std::to_string(line) + " (")) << run.err << " line " << line;
    }
}

TEST_F(Designer, WarpStartsThePlayerAtThePoseAndSaysWhereItCannot) {
    WriteText(dir / "f2.txt", "2 down f2\n3 up f2\n4 down f2\n5 up f2\n");
    ZavRun run = RunZav(d, "ZAV -headless -warp 40 200 135 0 -20 -script f2.txt -frames 8");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "X=40, Y=200, H=0, Angle=135")) << run.out;
    ZavRun outside = RunZav(d, "ZAV -headless -warp 900 900 0 -script f2.txt -frames 8");
    ASSERT_EQ(outside.status, 0) << outside.out << outside.err;
    EXPECT_TRUE(Contains(outside.err, "zav: -warp: (900, 900) at height 0 lies in no region")) << outside.err;
    EXPECT_TRUE(Contains(outside.out, "X=128, Y=128")) << outside.out;  // the zone's start
    ZavRun shortWarp = RunZav(d, "ZAV -headless -warp 40 200 -frames 8");
    EXPECT_EQ(shortWarp.status, 2) << shortWarp.err;
    EXPECT_TRUE(Contains(shortWarp.err, "-warp takes X Y ANGLE")) << shortWarp.err;
}

// The readout is drawn after the frame's hash is taken and taken off after the screen is
// shown: the hashes are those of a run without it; the script's shot shows it.
TEST_F(Designer, TheReadoutChangesNoFrameHash) {
    WriteText(dir / "with.txt", "2 down f5\n3 up f5\n6 shot with.png\n9 down f5\n10 up f5\n");
    WriteText(dir / "without.txt", "6 shot without.png\n");
    ASSERT_EQ(RunZav(d, "ZAV -headless -warp 40 200 90 -script with.txt -frames 14 -framehashes with.txt.h").status,
              0);
    ASSERT_EQ(
        RunZav(d, "ZAV -headless -warp 40 200 90 -script without.txt -frames 14 -framehashes without.txt.h").status, 0);
    const std::string with = ReadText(dir / "with.txt.h");
    EXPECT_EQ(CountOf(with, "\n"), 14u);
    EXPECT_EQ(with, ReadText(dir / "without.txt.h"));
    EXPECT_NE(ReadText(dir / "with.png"), ReadText(dir / "without.png"));
}

TEST_F(Designer, AnUnknownOptionIsSaidOnceAndTheRunGoesOn) {
    ZavRun run = RunZav(d, "ZAV -headless -wdie -frames 2 -moutx -5 -frobnicate");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountOf(run.err, "\n"), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, "zav: warning: unknown options -wdie, -frobnicate, ignored")) << run.err;
    EXPECT_EQ(RunZav(d, "ZAV -headless -frames 2 -warp 40 -200 90 0 -5").err.find("unknown"), std::string::npos);
}

// The first argument is always the zone; the hint comes after the fatal line.
TEST_F(Designer, AZoneNameThatLooksLikeAnOptionGetsItsHintAfterTheFatalLine) {
    const std::string command = "cd '" + d + "' && env -u DISPLAY '" + ZAV_EXE + "' -wide -headless -frames 2 >both.txt 2>&1";
    (void)std::system(command.c_str());
    const std::string both = ReadText(dir / "both.txt");
    const std::size_t fatal = both.find("Fatal error: Cannot open file -WIDE.ZON!");
    const std::size_t hint = both.find("zav: the first argument is the zone; \"-wide\" was read as a zone name");
    ASSERT_NE(fatal, std::string::npos) << both;
    ASSERT_NE(hint, std::string::npos) << both;
    EXPECT_LT(fatal, hint) << both;
}
