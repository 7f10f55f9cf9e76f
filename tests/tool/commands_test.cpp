// zavtool's commands end to end: a content tree built into an archive (only changed entries
// rebuilt), checked as the engine loads it, drawn as a map; dumps that build back to the
// same bytes; exit statuses 0, 1 and 2.
#include <gtest/gtest.h>
#include <algorithm>

#include <filesystem>

#include <unistd.h>

#include "archive/maintenance.h"
#include "fixtures/scratch.h"
#include "zavtool/png_indexed.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory of this process alone (test runs of several build trees may overlap).
struct ToolScratch : ScratchDir {
    // The base has already chosen a path. Its directory is removed and the path replaced by one
    // with the process id added, so everything made through `dir` afterwards lies in this
    // process's own directory.
    ToolScratch() {
        fs::path own = path.string() + "-" + std::to_string(::getpid());
        fs::remove_all(path);
        path = own;
        // Process ids are used again, so files left by an earlier run under the same id are
        // cleared before the directory is made afresh.
        fs::remove_all(path);
        fs::create_directories(path);
    }
};

// The 1-based line of `text` that holds `part`.
int LineOf(const std::string& text, const std::string& part) {
    // The part may span several lines, in which case the result is the line where it starts. This
    // lets a test tell one [[object]] from another by the line after it. An absent part gives 0,
    // which is no valid line.
    const std::size_t at = text.find(part);
    return at == std::string::npos
               ? 0
               : 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Two rooms of 128 by 128 side by side, the second with its floor 16 higher, and a player with a
// view in the first. They share the edge at x = 128, so they make seven walls, 0 to 6, and a wall
// added by a test is wall 7. The tests make their variants by replacing exact pieces of this text,
// so a change of spacing or order here can break them.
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

// The bytes are written as given, so the lines LineOf counts in the string are the lines the tool
// sees in the file.
void Text(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

// A repeatable pattern: each byte is 37 more than the one before, modulo 256. Neighbouring pixels
// differ, so a picture read with its rows or columns shifted would not come out the same.
void Png(const std::string& path, int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37);
    WriteBytes(path, WriteRgbPng(w, h, rgb));
}

// palette, four pictures, one zone, one demo script.
void MakeContent(const ToolScratch& dir, const std::string& zone) {
    // The directories are made before any file is written into them. A second call for the same
    // tree is harmless: create_directories accepts existing ones and the files are replaced.
    for (const char* sub : {"content/palette", "content/pictures", "content/zones", "content/demos"})
        fs::create_directories(dir.path / sub);
    std::string list;
    for (int i = 0; i < 256; ++i) {
        char line[16];
        // The red part is i itself, so all 256 colours differ. Entry 1, for example, is #0107fe.
        // Seven characters, the newline and the terminator take 9 of the 16 bytes.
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
    // The palette, four pictures, the zone and the demo script make seven. MATH.DAT has no source
    // in the tree and is not counted, though the listing below must show it.
    EXPECT_NE(first.output.find("7 entries built, 0 unchanged"), std::string::npos) << first.output;
    RunResult again = Zavtool("build " + content + " -o " + archive);
    EXPECT_NE(again.output.find("0 entries built, 7 unchanged"), std::string::npos) << again.output;
    // The zone means the same as before, but its bytes differ. One entry rebuilt shows that the
    // source text decides, while the other six are kept.
    Text(dir / "content/zones/zav.toml", std::string(SOUND_ZONE) + "# a comment changes the source\n");
    RunResult changed = Zavtool("build " + content + " -o " + archive);
    EXPECT_NE(changed.output.find("1 entries built, 6 unchanged"), std::string::npos) << changed.output;

    RunResult list = Zavtool("dat list " + archive);
    for (const char* entry : {"MATH.DAT", "ZAV.PAL", "SKY.PIC", "GUN.PIC", "ZAV.ZON", "TOUR.TXT"})
        EXPECT_NE(list.output.find(entry), std::string::npos) << entry << "\n" << list.output;

    RunResult check = Zavtool("check " + archive);
    EXPECT_EQ(check.status, 0) << check.output;
    // A zone missing from this small archive is worth a warning only, so the status above stays 0.
    EXPECT_NE(check.output.find("warning: DOOR3.ZON"), std::string::npos) << check.output;

    RunResult map = Zavtool("map ZAV.ZON --archive " + archive + " -o " + Quote(dir / "map.png"));
    ASSERT_EQ(map.status, 0) << map.output;
    PngImage png = ReadPng(ReadBytes(dir / "map.png"), "map.png");
    // The zone is 256 units wide. The bound only rules out an empty or tiny map and does not fix
    // the scale.
    EXPECT_GT(png.width, 250);
}

TEST(ZavtoolCommands, PictureTablesPlacePicturesAndStrayTablesAreReported) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    // [NOPE] stands on the fourth line of the table, which is the line the message must give.
    Text(dir / "content/pictures/pictures.toml", "[GUN]\noriginX = 16\noriginY = 23\n[NOPE]\noriginX = 1\n");
    std::string archive = dir / "ZAV.DAT";
    RunResult stray = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(archive));
    EXPECT_EQ(stray.status, 1) << stray.output;
    EXPECT_NE(stray.output.find("pictures.toml:4: no picture NOPE.png"), std::string::npos) << stray.output;
    // The refused build must leave no archive behind, not even one without the stray table's
    // picture.
    EXPECT_FALSE(fs::exists(archive));
    // With the stray table gone the same tree builds, so it was the only reason for the refusal.
    Text(dir / "content/pictures/pictures.toml", "[GUN]\noriginX = 16\noriginY = 23\n");
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + Quote(archive)).status, 0);
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(ReadArchiveFile(archive, members).ok());
    for (const ArchiveMember& m : members)
        if (m.name == "GUN.PIC") {
            // The two origins are 16-bit numbers with the low byte first. They follow the 4-byte
            // tag and the height and width, which puts originY at 8 and originX at 10.
            EXPECT_EQ(m.data[8] | (m.data[9] << 8), 23);    // originY
            EXPECT_EQ(m.data[10] | (m.data[11] << 8), 16);  // originX
            // Returning here keeps the failure below for the case where the loop ends without
            // having found the picture.
            return;
        }
    ADD_FAILURE() << "no GUN.PIC";
}

TEST(ZavtoolCommands, MissingEntriesThatBehavioursBindAreOnlyWarnings) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    // No line of the zone names GUN, so the build has nothing to refuse. The need for it shows
    // only when the behaviours are loaded by check.
    fs::remove(dir.path / "content/pictures/gun.png");
    std::string archive = Quote(dir / "ZAV.DAT");
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + archive).status, 0);
    RunResult check = Zavtool("check " + archive);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("warning: GUN: missing"), std::string::npos) << check.output;
    // The engine's refusal of the zone follows from the missing picture, so it too is reported as
    // a warning and the status stays 0.
    EXPECT_NE(check.output.find("warning: ZAV.ZON: the engine stops loading it"), std::string::npos) << check.output;
}

// An object outside every region stops the engine's loader ("Can't find Region"): build
// refuses it at its line. Check, given such a zone anyway, reports it with the rules'
// findings and the engine's own verdict at once.
TEST(ZavtoolCommands, CheckReportsEngineAndRuleProblemsAtOnce) {
    ToolScratch dir;
    // Two separate faults are added: an object far outside the 256 by 128 units of the rooms, and
    // a wall with one side and no NO_PASSAGE flag.
    std::string zone =
        std::string(SOUND_ZONE) +
        "[[object]]\nposition = [900, 900]\n[[wall]]\nstart = [300, 0]\nend = [300, 40]\nfront = \"a\"\nflags = []\n";
    MakeContent(dir, zone);
    std::string archive = Quote(dir / "ZAV.DAT");
    RunResult build = Zavtool("build " + Quote(dir / "content") + " -o " + archive);
    EXPECT_EQ(build.status, 1) << build.output;
    // The search text takes in the position line, since [[object]] alone would find the player's
    // table first. Objects count from 0, so the added one is object 1.
    EXPECT_NE(build.output.find("zones/zav.toml:" + std::to_string(LineOf(zone, "[[object]]\nposition = [900, 900]")) +
                                " (object 1): at (900, 900) height 0 lies in no region"),
              std::string::npos)
        << build.output;
    EXPECT_FALSE(fs::exists(dir.path / "ZAV.DAT"));
    // The zone built on its own and put into a good archive.
    Text(dir / "content/zones/zav.toml", SOUND_ZONE);
    // The build above wrote nothing, so a good archive is made first to receive the faulty zone.
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + archive).status, 0);
    Text(dir / "zav.toml", zone);
    // Building a zone on its own accepts what the full build refuses, and that is how the faulty
    // zone gets into compiled form.
    ASSERT_EQ(Zavtool("zone build " + Quote(dir / "zav.toml") + " -o " + Quote(dir / "ZAV.ZON")).status, 0);
    // The good entry is deleted before the faulty one of the same name is added, so the archive
    // holds just one ZAV.ZON.
    ASSERT_EQ(Zavtool("dat delete " + archive + " ZAV.ZON").status, 0);
    ASSERT_EQ(Zavtool("dat add " + archive + " " + Quote(dir / "ZAV.ZON")).status, 0);
    // The zone is named in lower case and without its extension, and must still be found as
    // ZAV.ZON.
    RunResult check = Zavtool("check " + archive + " zav");
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("ZAV.ZON: object 1: at (900, 900) height 0 lies in no region"), std::string::npos)
        << check.output;
    // The compiled zone is checked here, so the wall goes by its number, and both rule findings
    // must appear beside the engine's verdict in one run.
    EXPECT_NE(check.output.find("ZAV.ZON: wall 7: one-sided wall without NO_PASSAGE"), std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("the engine stops loading it"), std::string::npos) << check.output;
}

TEST(ZavtoolCommands, ExitStatusesAndErrorsNameTheirSource) {
    ToolScratch dir;
    Text(dir / "bad.toml", "[zone]\npalette = \"ZAV\"\n[[region]]\nname = 7\n");
    struct Case {
        // The statuses keep two kinds of failure apart: 2 for a wrong command line or a source
        // that is not there, 1 for a source that was read and found faulty.
        std::string arguments;
        int status;
        std::string text;
    } cases[] = {
        {"zone build", 2, ""},
        {"zone build " + Quote(dir / "none.toml") + " -o " + Quote(dir / "x.zon"), 2, "cannot open"},
        {"zone build " + Quote(dir / "bad.toml") + " -o " + Quote(dir / "x.zon"), 1,
         "bad.toml:4: a name must be a string"},
        {"zone dump " + Quote(dir / "bad.toml"), 1, "not a zone"},
        {"build " + Quote(dir / "nothing-here") + " -o " + Quote(dir / "ZAV.DAT"), 2, "no such content directory"},
        {"pal build " + Quote(dir / "bad.toml") + " --levels 40 -o " + Quote(dir / "x.pal"), 2, ""},
    };
    for (const Case& c : cases) {
        RunResult r = Zavtool(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        // An empty text is found in any output, so the cases that give none test the status alone.
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.arguments << "\n" << r.output;
    }
    // Two of the cases name x.zon as their output, and neither may leave a file there.
    EXPECT_FALSE(fs::exists(dir.path / "x.zon"));
}

TEST(ZavtoolCommands, DumpsWrittenByTheCommandsBuildBackToTheSameBytes) {
    ToolScratch dir;
    Text(dir / "z.toml", SOUND_ZONE);
    ASSERT_EQ(Zavtool("zone build " + Quote(dir / "z.toml") + " -o " + Quote(dir / "Z.ZON")).status, 0);
    // The dump need not repeat the wording of the first source. What must hold is that building it
    // gives the same bytes, so the compiled files are compared and not the texts.
    ASSERT_EQ(Zavtool("zone dump " + Quote(dir / "Z.ZON") + " -o " + Quote(dir / "d.toml")).status, 0);
    ASSERT_EQ(Zavtool("zone build " + Quote(dir / "d.toml") + " -o " + Quote(dir / "D.ZON")).status, 0);
    EXPECT_EQ(ReadBytes(dir / "Z.ZON"), ReadBytes(dir / "D.ZON"));
    RunResult toStdout = Zavtool("zone dump " + Quote(dir / "Z.ZON"));
    // The whole output must equal the dumped file, so without -o the command may print nothing
    // besides the dump.
    EXPECT_EQ(toStdout.output, [&] {
        Bytes b = ReadBytes(dir / "d.toml");
        return std::string(b.begin(), b.end());
    }());
}

}  // namespace

// A name the engine cannot find stops the build with check's own words, at the source
// line; check's other findings are printed as warnings and the archive is written.
TEST(ZavtoolCommands, BuildRefusesWhatTheEngineRefusesAndOnlyWarnsOfTheRest) {
    // In each case the first place where `from` occurs is replaced by `to`, and `message` is what
    // must follow the file and line in the output.
    struct Case {
        std::string from, to, message;
    };
    const Case cases[] = {
        {"floorTexture = \"FLAT\"\nceilingTexture", "floorTexture = \"FLT\"\nceilingTexture",
         " (region a, floorTexture): floorTexture \"FLT\" names no texture or picture (no FLT.TEX or FLT.PIC) (did you "
         "mean FLAT?)"},
        {"handler = \"OPLAY\"", "handler = \"OPLAYY\"",
         " (object me): behaviour \"OPLAYY\" is not registered (did you mean OPLAY?)"},
        {"palette = \"ZAV\"", "palette = \"ZAW\"",
         " ([zone]): palette \"ZAW\" has no entry ZAW.PAL (did you mean ZAV?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ToolScratch dir;
        std::string zone = SOUND_ZONE;
        const std::size_t at = zone.find(c.from);
        // If the wording of the base zone changes, this stops the case at once, before replace is
        // called with a position that does not exist.
        ASSERT_NE(at, std::string::npos);
        zone.replace(at, c.from.size(), c.to);
        MakeContent(dir, zone);
        RunResult build = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
        EXPECT_EQ(build.status, 1) << build.output;
        // A bad handler or palette is reported at the head of its table, a bad texture at its own
        // line. rfind with position 0 can match only at the start, so it serves as a prefix test.
        const std::string table = c.to.rfind("palette", 0) == 0   ? "[zone]"
                                  : c.to.rfind("handler", 0) == 0 ? "[[object]]"
                                                                  : c.to;  // the line that names it
        const std::string where = "zones/zav.toml:" + std::to_string(LineOf(zone, table));
        EXPECT_NE(build.output.find(where + c.message), std::string::npos) << build.output;
        // An archive may not be written even though the other entries of the tree are good.
        EXPECT_FALSE(fs::exists(dir.path / "ZAV.DAT"));
        // Built again unchanged, the findings come from the cache, the same.
        RunResult again = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
        EXPECT_EQ(again.status, 1);
        // The outputs are compared whole, so a kept finding must repeat its line number and its
        // suggestion as well as its main text.
        EXPECT_EQ(again.output, build.output);
    }

    // A one-sided wall the player could walk through is refused by the loader, and so by
    // build; given NO_PASSAGE, the ring it breaks is only a warning.
    ToolScratch dir;
    // The flags line is left off so that the two builds below can each add their own. The wall
    // stands at x = 300, apart from both rooms, and touches no other wall.
    const std::string loose = std::string(SOUND_ZONE) + "[[wall]]\nstart = [300, 0]\nend = [300, 40]\nfront = \"a\"\n";
    MakeContent(dir, loose + "flags = []\n");
    RunResult refused = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("(wall 7): one-sided wall without NO_PASSAGE"), std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(dir.path / "ZAV.DAT"));
    // The same tree is written again with only the flags changed, so the different result comes
    // from that one flag.
    MakeContent(dir, loose + "flags = [\"NO_PASSAGE\"]\n");
    RunResult build = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(build.status, 0) << build.output;
    EXPECT_NE(build.output.find("warning: "), std::string::npos) << build.output;
    // The wall has region a as its front but joins none of its corners, so the region's ring is
    // broken. That is a warning, and the archive is still written.
    EXPECT_NE(build.output.find("(region a): its walls do not close around it"), std::string::npos) << build.output;
    EXPECT_TRUE(fs::exists(dir.path / "ZAV.DAT"));
}

// Walls made from an outline are found at the corner their edge starts from, or at the
// edge change that changed them; one finding of many walls is one line with its places.
TEST(ZavtoolCommands, SourceLinesOfOutlineWallsAndFoldedRepeats) {
    ToolScratch dir;
    std::string zone = SOUND_ZONE;
    const std::string outline = "outline = [[128,0],[128,128],[256,128],[256,0]]";
    // The corners are spread over lines of their own and an edge table is added, so the line
    // numbers after them shift. The finding below must still point to the right line.
    zone.replace(zone.find(outline), outline.size(),
                 "outline = [[128,0],\n           [128,128],\n           [256,128],\n           [256,0]]\n"
                 "[[region.edge]]\nindex = 2\nflags = []");
    // The search text reaches into the outline to pick region b, as both regions have the same
    // wallTexture line. Only the 20 characters of that line are replaced. The outline changed
    // above still begins with [[128, so it is found.
    zone.replace(zone.find("wallTexture = \"WALL\"\noutline = [[128"), 20, "wallTexture = \"WALX\"");
    MakeContent(dir, zone);
    RunResult build = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(build.status, 1) << build.output;
    // Builds the "path:line" form the messages begin with. The line is counted in the changed
    // text, not in the base zone.
    auto at = [&](const std::string& part) {
        return dir / "content/zones/zav.toml" + ":" + std::to_string(LineOf(zone, part));
    };
    // Edges 1, 2 and 3 of region b are its own walls (edge 0 is shared with a): the name
    // they take from wallTexture is reported once, at the line that names it.
    const std::string folded = at("wallTexture = \"WALX\"") +
                               " (region b, wallTexture): wallTexture \"WALX\" names no texture or picture "
                               "(no WALX.TEX or WALX.PIC) (did you mean WALL?)";
    EXPECT_NE(build.output.find(folded), std::string::npos) << build.output << "\n" << folded;
}

TEST(ZavtoolCommands, ABooleanIsNoNumber) {
    ToolScratch dir;
    // TOML has booleans of its own. A reader that took true as 1 would build this zone without
    // complaint and give the object a tag nobody wrote.
    const std::string zone = std::string(SOUND_ZONE) + "[[object]]\nposition = [32, 32]\ntag = true\n";
    Text(dir / "t.toml", zone);
    RunResult build = Zavtool("zone build " + Quote(dir / "t.toml") + " -o " + Quote(dir / "T.ZON"));
    EXPECT_EQ(build.status, 1) << build.output;
    // The message must give the line of the key itself, not that of the [[object]] table around
    // it.
    EXPECT_NE(build.output.find("t.toml:" + std::to_string(LineOf(zone, "tag = true")) +
                                ": object: \"tag\" expects a whole number, not true"),
              std::string::npos)
        << build.output;
}

TEST(ZavtoolCommands, APictureOfTheWrongSizeIsFoundAtItsPng) {
    ToolScratch dir;
    std::string zone = SOUND_ZONE;
    // The picture exists, so the name resolves and only its size is wrong. The 21 characters
    // replaced are the first floorTexture line, that of region a.
    zone.replace(zone.find("floorTexture = \"FLAT\""), 21, "floorTexture = \"WALL\"");  // 64 x 128 is no floor
    MakeContent(dir, zone);
    RunResult build = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
    // The same finding weighs differently in the two commands: build warns and writes the archive,
    // while check below counts it as a problem and ends with 1.
    EXPECT_EQ(build.status, 0) << build.output;
    const std::string png = "picture WALL (" + dir / "content/pictures/wall.png" + ") is 64 x 128";
    EXPECT_NE(build.output.find(png), std::string::npos) << build.output;
    RunResult check = Zavtool("check " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(check.status, 1) << check.output;
    // check is given only the archive, yet it must name the PNG the picture was made from.
    EXPECT_NE(check.output.find(png), std::string::npos) << check.output;
}

TEST(ZavtoolCommands, PictureImportTakesThePaletteFromAnArchive) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT")).status, 0);
    // The palette is taken out of the archive so that both imports work from the same colours,
    // once from a file and once from the entry.
    ASSERT_EQ(Zavtool("dat extract " + Quote(dir / "ZAV.DAT") + " ZAV.PAL -o " + Quote(dir.path.string())).status, 0);
    const std::string png = Quote(dir / "content/pictures/wall.png");
    RunResult byFile =
        Zavtool("pic import " + png + " --palette " + Quote(dir / "ZAV.PAL") + " -o " + Quote(dir / "A.PIC"));
    ASSERT_EQ(byFile.status, 0) << byFile.output;
    // No palette is named here. The archive has just one, and the import must find it by itself.
    RunResult byArchive =
        Zavtool("pic import " + png + " --archive " + Quote(dir / "ZAV.DAT") + " -o " + Quote(dir / "B.PIC"));
    ASSERT_EQ(byArchive.status, 0) << byArchive.output;
    EXPECT_EQ(ReadBytes(dir / "A.PIC"), ReadBytes(dir / "B.PIC"));
    RunResult named = Zavtool("pic import " + png + " --archive " + Quote(dir / "ZAV.DAT") + " --palette NOPE -o " +
                              Quote(dir / "C.PIC"));
    // Together with --archive, --palette names an entry and not a file. One that is not there
    // counts as a missing source, hence 2 and not 1.
    EXPECT_EQ(named.status, 2);
    EXPECT_NE(named.output.find("no palette entry NOPE.PAL"), std::string::npos) << named.output;
}

// Export reads the picture and its palette from the archive as import reads the palette.
TEST(ZavtoolCommands, PictureExportTakesThePictureAndPaletteFromAnArchive) {
    ToolScratch dir;
    MakeContent(dir, SOUND_ZONE);
    ASSERT_EQ(Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT")).status, 0);
    ASSERT_EQ(Zavtool("dat extract " + Quote(dir / "ZAV.DAT") + " ZAV.PAL WALL.PIC -o " + Quote(dir.path.string()))
                  .status,
              0);
    // The picture is given here as an extracted file, so this is the result the export straight
    // from the archive is measured against.
    RunResult byFiles = Zavtool("pic export " + Quote(dir / "WALL.PIC") + " --palette " + Quote(dir / "ZAV.PAL") +
                                " -o " + Quote(dir / "a.png"));
    ASSERT_EQ(byFiles.status, 0) << byFiles.output;
    // The entry is named in lower case without its extension and must be found as WALL.PIC.
    RunResult byArchive = Zavtool("pic export wall --archive " + Quote(dir / "ZAV.DAT") + " -o " + Quote(dir / "b.png"));
    ASSERT_EQ(byArchive.status, 0) << byArchive.output;
    EXPECT_EQ(ReadBytes(dir / "a.png"), ReadBytes(dir / "b.png"));
    RunResult missing = Zavtool("pic export NOPE --archive " + Quote(dir / "ZAV.DAT") + " -o " + Quote(dir / "c.png"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("no entry NOPE.PIC"), std::string::npos) << missing.output;
}

// map --check draws check's findings in red where they are, numbered, names the records
// as the source does, and lists the findings under the map.
TEST(ZavtoolCommands, MapCheckDrawsTheProblemsInRedWithNames) {
    ToolScratch dir;
    // Hall and closet overlap between x = 192 and 256. The region broken has two walls joined at
    // (400, 100) with both outer ends loose, so no ring can close.
    const std::string zone =
        "[zone]\npalette = \"ZAV\"\nskyTexture = \"SKY\"\n"
        "[[region]]\nname = \"hall\"\noutline = [[0, 0], [256, 0], [256, 256], [0, 256]]\n"
        "[[region]]\nname = \"closet\"\noutline = [[192, 64], [320, 64], [320, 192], [192, 192]]\n"
        "[[region]]\nname = \"broken\"\n"
        "[[wall]]\nstart = [400, 0]\nend = [400, 100]\nfront = \"broken\"\n"
        "[[wall]]\nstart = [400, 100]\nend = [500, 100]\nfront = \"broken\"\n";
    Text(dir / "z.toml", zone);
    RunResult map = Zavtool("map " + Quote(dir / "z.toml") + " --check -o " + Quote(dir / "m.png"));
    // Findings do not make the map fail. It is drawn and the status stays 0.
    ASSERT_EQ(map.status, 0) << map.output;
    EXPECT_NE(map.output.find("(region hall): overlaps region closet near ("), std::string::npos) << map.output;
    EXPECT_NE(map.output.find("(region broken): its walls do not close around it"), std::string::npos)
        << map.output;
    const PngImage png = ReadPng(ReadBytes(dir / "m.png"), "m.png");
    // Map pixels: 24 + x * scale across, 24 + (256 - y) * scale down, at 900 / 500 pixels a unit.
    const double scale = 900.0 / 500;
    // Looks for the marking colour in a square of 21 by 21 pixels round a map point, since lines
    // have a width and numbers stand beside them. Ten pixels are about 5.5 map units.
    auto redNear = [&](double x, double y) {
        // Map y grows upwards and picture rows grow downwards, hence 256 - y. The point (400, 50),
        // for example, falls on pixel (744, 394).
        const int cx = static_cast<int>(24 + x * scale), cy = static_cast<int>(24 + (256 - y) * scale);
        for (int py = cy - 10; py <= cy + 10; ++py)
            for (int px = cx - 10; px <= cx + 10; ++px) {
                // The square may reach past the picture's border, where the index below would read
                // another row or lie outside the data.
                if (px < 0 || py < 0 || px >= png.width || py >= png.height) continue;
                const std::uint8_t* p =
                    &png.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(png.width) +
                               static_cast<std::size_t>(px)) *
                              4];
                // The exact red is asked for, so a blended or similar colour does not count.
                if (p[0] == 255 && p[1] == 40 && p[2] == 40) return true;
            }
        return false;
    };
    EXPECT_TRUE(redNear(255, 128)) << "the overlap";
    EXPECT_TRUE(redNear(400, 50)) << "the unclosed region's wall";
    EXPECT_TRUE(redNear(450, 100)) << "the unclosed region's other wall";
    // This point lies inside hall, 26 units from its nearest side in y and far from the closet, so
    // the square round it reaches no marked line.
    EXPECT_FALSE(redNear(64, 230)) << "nothing is wrong there";
    // Without --check the map has no red.
    ASSERT_EQ(Zavtool("map " + Quote(dir / "z.toml") + " -o " + Quote(dir / "plain.png")).status, 0);
    const PngImage plain = ReadPng(ReadBytes(dir / "plain.png"), "plain.png");
    bool anyRed = false;
    // The whole picture is searched this time, four bytes to a pixel, because without --check the
    // red may appear nowhere.
    for (std::size_t i = 0; i + 3 < plain.rgba.size(); i += 4)
        anyRed = anyRed || (plain.rgba[i] == 255 && plain.rgba[i + 1] == 40 && plain.rgba[i + 2] == 40);
    EXPECT_FALSE(anyRed);
}
