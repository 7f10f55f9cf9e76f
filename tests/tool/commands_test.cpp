// zavtool's commands end to end: a content tree built into an archive (only changed entries
// rebuilt), checked as the engine loads it, drawn as a map; dumps that build back to the
// same bytes; exit statuses 0, 1 and 2.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "archive/maintenance.h"
#include "archive/scratch.h"
#include "zavtool/png_indexed.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory of this process alone (test runs of several build trees may overlap).
struct ToolScratch : ScratchDir {
    ToolScratch() {
        fs::path own = path.string() + "-" + std::to_string(::getpid());
        fs::remove_all(path);
        path = own;
        fs::remove_all(path);
        fs::create_directories(path);
    }
};

const char* SOUND_ZONE =
    "[zone]\ntitle = \"Test\"\npalette = \"ZAV\"\nskyTexture = \"SKY\"\n"
    "motion = { forward = 600, side = 600, vertical = 800, turn = 1800 }\n"
    "[[region]]\nname = \"a\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
    "outline = [[0,0],[0,128],[128,128],[128,0]]\n"
    "[[region]]\nname = \"b\"\nfloorHeight = 16\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
    "outline = [[128,0],[128,128],[256,128],[256,0]]\n"
    "[[object]]\nname = \"me\"\nposition = [64, 64]\nradius = 16\nheight = 56\nmass = 100\nhandler = \"OPLAY\"\n"
    "flags = [\"HIT_WALLS\", \"SOLID\"]\nmaxSpeed = { forward = 250, side = 200, vertical = 300, turn = 180 }\n"
    "accel = { forward = 2000, side = 2000, vertical = 0, turn = 4000 }\n"
    "[[view]]\nname = \"eyes\"\nobject = \"me\"\nhandler = \"VDEF\"\n";

void Text(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

void Png(const std::string& path, int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37);
    WriteBytes(path, WriteRgbPng(w, h, rgb));
}

// palette, four pictures, one zone, one demo script.
void MakeContent(const ToolScratch& dir, const std::string& zone) {
    for (const char* sub : {"content/palette", "content/pictures", "content/zones", "content/demos"})
        fs::create_directories(dir.path / sub);
    std::string list;
    for (int i = 0; i < 256; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "#%02x%02x%02x\n", i, (i * 7) & 255, 255 - i);
        list += line;
    }
    Text(dir / "content/palette/zav.txt", list);
    Png(dir / "content/pictures/sky.png", 256, 128);
    Png(dir / "content/pictures/flat.png", 64, 64);
    Png(dir / "content/pictures/wall.png", 64, 128);
    Png(dir / "content/pictures/gun.png", 32, 24);
    Text(dir / "content/zones/zav.toml", zone);
    Text(dir / "content/demos/tour.txt", "0 down up\n40 up up\n");
}

TEST(ZavtoolCommands, BuildRebuildsOnlyWhatChangedAndTheResultChecksClean) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    std::string content = Quote(dir / "content"), archive = Quote(dir / "out/ZAV.DAT");
    fs::create_directories(dir.path / "out");
    RunResult first = Zavtool("build " + content + " -o " + archive);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("7 entries built, 0 unchanged"), std::string::npos) << first.output;
    RunResult again = Zavtool("build " + content + " -o " + archive);
    EXPECT_NE(again.output.find("0 entries built, 7 unchanged"), std::string::npos) << again.output;
    Text(dir / "content/zones/zav.toml", std::string(SOUND_ZONE) + "# a comment changes the source\n");
    RunResult changed = Zavtool("build " + content + " -o " + archive);
    EXPECT_NE(changed.output.find("1 entries built, 6 unchanged"), std::string::npos) << changed.output;

    RunResult list = Zavtool("dat list " + archive);
    for (const char* entry : {"MATH.DAT", "ZAV.PAL", "SKY.PIC", "GUN.PIC", "ZAV.ZON", "TOUR.TXT"})
        EXPECT_NE(list.output.find(entry), std::string::npos) << entry << "\n" << list.output;

    RunResult check = Zavtool("check " + archive);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("warning: DOOR3.ZON"), std::string::npos) << check.output;

    RunResult map = Zavtool("map ZAV.ZON --archive " + archive + " -o " + Quote(dir / "map.png"));
    ASSERT_EQ(map.status, 0) << map.output;
    PngImage png = ReadPng(ReadBytes(dir / "map.png"), "map.png");
    EXPECT_GT(png.width, 250);
}

TEST(ZavtoolCommands, PictureTablesPlacePicturesAndStrayTablesAreReported) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    Text(dir / "content/pictures/pictures.toml", "[GUN]\noriginX = 16\noriginY = 23\n[NOPE]\noriginX = 1\n");
    std::string archive = dir / "ZAV.DAT";
    RunResult stray = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(archive));
    EXPECT_EQ(stray.status, 1) << stray.output;
    EXPECT_NE(stray.output.find("pictures.toml:4: no picture NOPE.png"), std::string::npos) << stray.output;
    EXPECT_FALSE(fs::exists(archive));
    Text(dir / "content/pictures/pictures.toml", "[GUN]\noriginX = 16\noriginY = 23\n");
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + Quote(archive)).status, 0);
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(ReadArchiveFile(archive, members).ok());
    for (const ArchiveMember& m : members)
        if (m.name == "GUN.PIC") {
            EXPECT_EQ(m.data[8] | (m.data[9] << 8), 23);    // originY
            EXPECT_EQ(m.data[10] | (m.data[11] << 8), 16);  // originX
            return;
        }
    ADD_FAILURE() << "no GUN.PIC";
}

TEST(ZavtoolCommands, MissingEntriesThatBehavioursBindAreOnlyWarnings) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    fs::remove(dir.path / "content/pictures/gun.png");
    std::string archive = Quote(dir / "ZAV.DAT");
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + archive).status, 0);
    RunResult check = Zavtool("check " + archive);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("warning: GUN: missing"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("warning: ZAV.ZON: the engine stops loading it"), std::string::npos) << check.output;
}

TEST(ZavtoolCommands, CheckReportsEngineAndRuleProblemsAtOnce) {
    ToolScratch dir;
    std::string zone = std::string(SOUND_ZONE) + "[[object]]\nposition = [900, 900]\n[[wall]]\nstart = [300, 0]\nend = [300, 40]\nfront = \"a\"\nflags = []\n";
    MakeContent(dir, zone);
    std::string archive = Quote(dir / "ZAV.DAT");
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + archive).status, 0);
    RunResult check = Zavtool("check " + archive + " zav");
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("ZAV.ZON: object 1: at (900, 900) height 0 lies in no region"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("ZAV.ZON: wall 7: one-sided wall without NO_PASSAGE"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("the engine stops loading it"), std::string::npos) << check.output;
}

TEST(ZavtoolCommands, ExitStatusesAndErrorsNameTheirSource) {
    ToolScratch dir;
    Text(dir / "bad.toml", "[zone]\npalette = \"ZAV\"\n[[region]]\nname = 7\n");
    struct Case {
        std::string arguments;
        int status;
        std::string text;
    } cases[] = {
        {"zone build", 2, ""},
        {"zone build " + Quote(dir / "none.toml") + " -o " + Quote(dir / "x.zon"), 2, "cannot open"},
        {"zone build " + Quote(dir / "bad.toml") + " -o " + Quote(dir / "x.zon"), 1, "bad.toml:4: a name must be a string"},
        {"zone dump " + Quote(dir / "bad.toml"), 1, "not a zone"},
        {"build " + Quote(dir / "nothing-here") + " -o " + Quote(dir / "ZAV.DAT"), 2, "no such content directory"},
        {"pal build " + Quote(dir / "bad.toml") + " --levels 40 -o " + Quote(dir / "x.pal"), 2, ""},
    };
    for (const Case& c : cases) {
        RunResult r = Zavtool(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.arguments << "\n" << r.output;
    }
    EXPECT_FALSE(fs::exists(dir.path / "x.zon"));
}

TEST(ZavtoolCommands, DumpsWrittenByTheCommandsBuildBackToTheSameBytes) {
    ToolScratch dir;
    Text(dir / "z.toml", SOUND_ZONE);
    ASSERT_EQ(Zavtool("zone build " + Quote(dir / "z.toml") + " -o " + Quote(dir / "Z.ZON")).status, 0);
    ASSERT_EQ(Zavtool("zone dump " + Quote(dir / "Z.ZON") + " -o " + Quote(dir / "d.toml")).status, 0);
    ASSERT_EQ(Zavtool("zone build " + Quote(dir / "d.toml") + " -o " + Quote(dir / "D.ZON")).status, 0);
    EXPECT_EQ(ReadBytes(dir / "Z.ZON"), ReadBytes(dir / "D.ZON"));
    RunResult toStdout = Zavtool("zone dump " + Quote(dir / "Z.ZON"));
    EXPECT_EQ(toStdout.output, [&] { Bytes b = ReadBytes(dir / "d.toml"); return std::string(b.begin(), b.end()); }());
}

}  // namespace
