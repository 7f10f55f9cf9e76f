// Add-on archives: built from a partial tree over the demo's archive, checked together
// with it, and played with -file: one replaces a picture, one adds a zone.
#include "run_zav.h"
#include "zavtool/png_indexed.h"

namespace {

struct AddOn : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    void SetUp() override { std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT"); }
    ZavRun Tool(const std::string& args) { return RunIn(d, ZAVTOOL_EXE, args); }
};

// A 64 x 128 picture of one colour.
Bytes Plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 64 * 128; ++i) rgb.insert(rgb.end(), {r, g, b});
    return WriteRgbPng(64, 128, rgb);
}

}  // namespace

TEST_F(AddOn, ReplacesAPictureOfTheBaseArchive) {
    std::filesystem::create_directories(dir.path / "mod/pictures");
    WriteBytes(dir / "mod/pictures/stone.png", Plain(200, 40, 40));
    ZavRun build = Tool("build mod -o MOD.DAT --base ZAV.DAT");
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_TRUE(Contains(build.out, "1 entries built, 0 unchanged, an add-on")) << build.out;
    ZavRun list = Tool("dat list MOD.DAT");
    EXPECT_TRUE(Contains(list.out, "STONE.PIC")) << list.out;
    EXPECT_FALSE(Contains(list.out, "MATH.DAT")) << list.out;
    ZavRun check = Tool("check ZAV.DAT --file MOD.DAT");
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    ASSERT_EQ(RunZav(d, "ZAV -data . -headless -frames 2 -shot base.png").status, 0);
    ZavRun modded = RunZav(d, "ZAV -data . -file MOD.DAT -headless -frames 2 -shot mod.png");
    ASSERT_EQ(modded.status, 0) << modded.out << modded.err;
    EXPECT_NE(ReadText(dir / "mod.png"), ReadText(dir / "base.png"));  // the hall's stone walls are red now
    // The same add-on given twice, or after another, changes nothing more.
    ZavRun twice = RunZav(d, "ZAV -data . -file MOD.DAT -file MOD.DAT -headless -frames 2 -shot twice.png");
    ASSERT_EQ(twice.status, 0);
    EXPECT_EQ(ReadText(dir / "twice.png"), ReadText(dir / "mod.png"));
}

TEST_F(AddOn, AddsAZoneCheckedAgainstTheBaseNames) {
    std::filesystem::create_directories(dir.path / "mod/zones");
    const std::string room =
        "[zone]\npalette = \"ZAV\"\nskyTexture = \"SKY\"\nplayerView = \"eyes\"\n"
        "motion = { forward = 600, side = 600, vertical = 800, turn = 1400 }\n"
        "[[region]]\nname = \"room\"\nfloorTexture = \"FLOOR\"\nceilingTexture = \"CEIL\"\nwallTexture = \"BRICK\"\n"
        "outline = [[0, 0], [256, 0], [256, 256], [0, 256]]\n"
        "[[object]]\nname = \"player\"\nposition = [128, 48]\nangle = 90\nradius = 16\nheight = 56\nmass = 100\n"
        "flags = [\"HIT_WALLS\", \"SOLID\"]\nhandler = \"OPLAY\"\n"
        "maxSpeed = { forward = 250, side = 200, vertical = 300, turn = 180 }\n"
        "accel = { forward = 2000, side = 2000, vertical = 1600, turn = 2800 }\n"
        "[[view]]\nname = \"eyes\"\nobject = \"player\"\nhandler = \"VDEF\"\n";
    WriteText(dir / "mod/zones/extra.toml", room);
    ZavRun build = Tool("build mod -o MOD.DAT --base ZAV.DAT");
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    ZavRun check = Tool("check ZAV.DAT --file MOD.DAT EXTRA");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_TRUE(Contains(check.out, "1 zone(s) checked: 0 problem(s), 0 warning(s)")) << check.out;

    ZavRun played = RunZav(d, "EXTRA -data . -file MOD.DAT -headless -frames 3 -shot extra.png");
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_FALSE(ReadText(dir / "extra.png").empty());
    // Without the add-on there is no such zone.
    EXPECT_NE(RunZav(d, "EXTRA -data . -headless -frames 3").status, 0);

    // Names neither the add-on nor the base has stop the build, as in a whole tree.
    WriteText(dir / "mod/zones/extra.toml", std::string(room).replace(room.find("\"BRICK\""), 7, "\"BRICKS\""));
    build = Tool("build mod -o MOD2.DAT --base ZAV.DAT");
    EXPECT_EQ(build.status, 1) << build.out << build.err;
    EXPECT_TRUE(Contains(build.err, "(did you mean BRICK")) << build.err;  // BRICK first, among the demo's names
}

TEST_F(AddOn, OneThatDoesNotOpenEndsTheRunAsAMissingFile) {
    WriteText(dir / "NOT.DAT", "this is no archive");
    ZavRun run = RunZav(d, "ZAV -data . -file NOT.DAT -headless -frames 2");
    EXPECT_EQ(run.status, 252) << run.out << run.err;  // ERR_OPEN
    EXPECT_TRUE(Contains(run.err, "the add-on NOT.DAT")) << run.err;
    EXPECT_TRUE(Contains(run.out, "Cannot open file NOT.DAT")) << run.out;
}

// An add-on entry larger than its kind can need (here 2 GB, the data a hole in the file)
// is refused with its name before it is read, by the game and by the tool alike.
TEST_F(AddOn, EntriesLargerThanAnyKindCanNeedAreRefusedUnread) {
    WriteSparseArchive(dir / "HUGE.DAT", {{"ZAV.ZON", 0x7FFFFF00}});
    WriteSparseArchive(dir / "TEXT.DAT", {{"NOTES.TXT", ENTRY_SIZE_MAX + 1}});
    const std::string zone = "an entry ZAV.ZON of 2147483392 bytes, more than a zone can need";
    const std::string text = "an entry NOTES.TXT of " + std::to_string(ENTRY_SIZE_MAX + 1) + " bytes";
    struct Case {
        bool tool;
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {false, "ZAV -data . -file HUGE.DAT -headless -frames 2", 252, "zav: the add-on HUGE.DAT has " + zone},
        {false, "ZAV -data . -file TEXT.DAT -headless -frames 2", 252, "zav: the add-on TEXT.DAT has " + text},
        {true, "check ZAV.DAT --file HUGE.DAT", 1, "zavtool: HUGE.DAT has an entry \"ZAV.ZON\" of 2147483392 bytes"},
        {true, "check HUGE.DAT", 1, "zavtool: HUGE.DAT has an entry \"ZAV.ZON\" of 2147483392 bytes"},
        {true, "check ZAV.DAT --file TEXT.DAT", 1, "zavtool: TEXT.DAT has an entry \"NOTES.TXT\" of "},
        {true, "build mod -o MOD.DAT --base HUGE.DAT", 1, "zavtool: HUGE.DAT has an entry \"ZAV.ZON\" of 2147483392"},
        // Control bytes of the name reach no terminal.
        {false, "ZAV -data . -file ESC.DAT -headless -frames 2", 252, "has an entry \\x1B[2J\\x07A.ZON of 2147483392"},
        {true, "check ZAV.DAT --file ESC.DAT", 1, "has an entry \"?[2J?A.ZON\" of 2147483392"},
    };
    WriteSparseArchive(dir / "ESC.DAT", {{"\x1B[2J\aA.ZON", 0x7FFFFF00}});
    std::filesystem::create_directories(dir.path / "mod/pictures");
    WriteBytes(dir / "mod/pictures/stone.png", Plain(200, 40, 40));
    for (const Case& c : cases) {
        // Reading the entry would need 2 GB: with less address space it must not be tried.
        // (AddressSanitizer's shadow memory needs more address space than any such limit.)
#if defined(__SANITIZE_ADDRESS__)
        const std::string limit;
#else
        const std::string limit = "sh -c 'ulimit -v 1500000; exec \"$0\" \"$@\"'";
#endif
        const ZavRun run = c.tool ? RunIn(d, ZAVTOOL_EXE, c.args, limit) : RunZav(d, c.args, limit);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.args << "\n" << run.err;
        EXPECT_FALSE(Contains(run.out + run.err, "\x1B")) << c.args;
        EXPECT_FALSE(Contains(run.out + run.err, "\a")) << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "MOD.DAT"));
}

// An add-on whose directory is out of name order: the game warns that entries may not be
// found, and the check reports it as a problem.
TEST_F(AddOn, OneOutOfNameOrderIsAProblemForTheCheck) {
    std::filesystem::create_directories(dir.path / "mod/pictures");
    WriteBytes(dir / "mod/pictures/stone.png", Plain(200, 40, 40));
    WriteBytes(dir / "mod/pictures/brick.png", Plain(40, 200, 40));
    ASSERT_EQ(Tool("build mod -o MOD.DAT --base ZAV.DAT").status, 0);
    // Swap the two directory entries (BRICK.PIC, STONE.PIC) in place.
    Bytes bytes = ReadBytes(dir / "MOD.DAT");
    const std::size_t directory = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | std::size_t{bytes[11]} << 24;
    ASSERT_EQ(bytes.size(), directory + 2 * 24);
    std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(directory),
                     bytes.begin() + static_cast<std::ptrdiff_t>(directory + 24),
                     bytes.begin() + static_cast<std::ptrdiff_t>(directory + 24));
    WriteBytes(dir / "MOD.DAT", bytes);
    const ZavRun played = RunZav(d, "ZAV -data . -file MOD.DAT -headless -frames 2");
    EXPECT_TRUE(Contains(played.err, "zav: the add-on MOD.DAT has a directory out of name order")) << played.err;
    const ZavRun check = Tool("check ZAV.DAT --file MOD.DAT");
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_TRUE(Contains(check.out, "MOD.DAT: the add-on has a directory out of name order (at entry 1)")) << check.out;
    EXPECT_TRUE(Contains(check.out, "1 problem(s)")) << check.out;
}
