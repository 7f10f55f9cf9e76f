// zavtool check's rules: a small sound zone passes, and each rule is found in a zone that
// breaks it, with the record named.
#include <gtest/gtest.h>

#include "fixtures/case_names.h"
#include "shell/engine.h"
#include "sim/behaviours.h"
#include "tool/check_resources.h"
#include "tool/handmade.h"
#include "tool/palette_maker.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_source.h"

namespace {

// ODD is 48 by 50, a size that the cases below expect to be refused both on a floor and on a wall.
// It has to exist, or they would get the message for a missing picture instead. GUY is the
// player's picture.
ArchiveContents Resources() {
    ArchiveContents a = CheckResources();
    a.entries["ODD.PIC"] = HandmadePicture(48, 50, 6);
    a.entries["GUY.PIC"] = HandmadePicture(32, 48, 6);
    return a;
}

// A case may use only handlers listed here, unless it is about an unknown one: RBOGUS is left out
// on purpose, and adding it would break its case.
const HandlerNames HANDLERS = {"OPLAY", "OWALK", "OTWALK", "WTDOR2",  "WTAGLI", "WMTXV", "WANIM",
                               "RCTXV", "RANIM", "RFUP1",  "RTCDOR1", "VDEF",   "VROT",
                               "OPICK", "OSWALK", "REXIT", "RGATE"};

// zoneKeys come before the first [[region]] because a TOML key belongs to the table opened last;
// extra goes at the end. The fixed part makes regions 0 and 1, object 0 and view 0. The two rooms
// share the edge at x = 128 as wall 2, so they have 4 + 3 = 7 walls, 0 to 6. What extra adds is
// therefore numbered from region 2, wall 7, object 1 and view 1. A change to the fixed part moves
// the numbers in the cases below.
std::string Zone(const std::string& zoneKeys, const std::string& extra) {
    return "[zone]\npalette = \"PAL\"\nskyTexture = \"SKY\"\nmotion = { forward = 600, side = 600, vertical = 800, turn = 1800 }\n" +
           zoneKeys +
           "[[region]]\nname = \"a\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
           "outline = [[0,0],[0,128],[128,128],[128,0]]\n"
           "[[region]]\nname = \"b\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
           "outline = [[128,0],[128,128],[256,128],[256,0]]\n"
           "[[object]]\nname = \"me\"\nposition = [64, 64]\nradius = 16\nheight = 56\nmass = 100\ntexture = \"GUY\"\n"
           "handler = \"OPLAY\"\nflags = [\"HIT_WALLS\", \"SOLID\"]\n"
           "maxSpeed = { forward = 250, side = 200, vertical = 300, turn = 180 }\n"
           "accel = { forward = 2000, side = 2000, vertical = 0, turn = 4000 }\n"
           "[[view]]\nname = \"eyes\"\nobject = \"me\"\nhandler = \"VDEF\"\n" +
           extra;
}

// Gives back problems and warnings alike, in the order CheckZone adds them.
std::vector<Finding> Check(const std::string& zoneKeys, const std::string& extra) {
    std::vector<Finding> findings;
    CheckZone("T.ZON", BuildZoneSource(Zone(zoneKeys, extra), "t.toml"), Resources(), HANDLERS, findings);
    return findings;
}

// Its player turns at 180 and 4000 degrees a second, as the demo's: the run key's doubled
// 4000 saturates at 5759, which still reaches the doubled limit of 360 at once.
TEST(ZoneCheck, SoundZoneHasNoFindings) {
    // Warnings count here too, so the base zone must stay free of both; otherwise a case below
    // could find what was there before its own change.
    for (const Finding& f : Check("", "")) ADD_FAILURE() << f.record << ": " << f.text;
}

// One broken rule: the text added to the sound zone and the finding it must bring.
struct RuleCase {
    // Keys of the [zone] table itself. The cases that use them expect their finding at "trailer".
    const char* zoneKeys;
    // Opens with a table header, or else its keys would fall into the player's [[view]]. A
    // [[region.edge]] at its start belongs to region b, the last one defined: its edge 0 is the
    // shared wall, hence "wall 2" in the case of tag 7.
    const char* extra;
    // Compared exactly, so a rule that changes from warning to problem fails its case.
    bool warning;
    // The record's full name; it must be equal, not just contained.
    const char* record;
    // Any part of the message, without the rest of its wording.
    const char* text;
};

// The numbers sit close to their limits. Masses of 100 and -100 add up to 0. A forward
// acceleration of 1000 is under 2 * 600 = 1200. A turn rate of 2880 doubles to 5760, one past the
// 5759 that fits. The region from 300 to 1301 is 1001 wide. Region c on x = 256 covers only 32 to
// 96 of wall 5, so its side is not merged with it and becomes wall 7. The wall written from (0,
// 128) to (0, 0) repeats wall 0, whichever way it runs.
const RuleCase RULE_CASES[] = {
    // A window whose glass has an open doorway beside it, between the same two rooms.
    {"",
     "[[region]]\nname = \"c\"\nwallTexture = \"WALL\"\noutline = [[500,0],[500,64],[500,128],[600,128],[600,0]]\n"
     "[[region.edge]]\nindex = 0\nflags = [\"TRANSLUCENT\", \"NO_PASSAGE\"]\nmiddleTexture = \"WALL\"\n"
     "[[region]]\nname = \"d\"\nwallTexture = \"WALL\"\noutline = [[400,0],[400,128],[500,128],[500,64],[500,0]]\n",
     true, "wall 8", "is an open doorway beside the see-through wall 7 between the same regions"},
    {"", "[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"a\"\nflags = []\n", false, "wall 7",
     "one-sided wall without NO_PASSAGE"},
    {"", "[[wall]]\nstart = [300, 0]\nend = [300, 0]\nfront = \"a\"\n", false, "wall 7", "length 0"},
    {"", "[[region]]\nname = \"c\"\nflags = [\"OPEN_FLOOR\"]\n", false, "region 2", "open floor with no region below"},
    {"", "[[region]]\nname = \"c\"\nflags = [\"OPEN_CEILING\"]\n", false, "region 2",
     "open ceiling with no region above"},
    {"", "[[object]]\nposition = [1000, 1000]\n", false, "object 1", "lies in no region"},
    {"", "[[object]]\nposition = [64, 64]\nz = 500\n", false, "object 1", "lies in no region"},
    {"",
     "[[view]]\nname = \"mon\"\nobject = \"me\"\nwidth = 64\nheight = 64\nhandler = \"VROT\"\n"
     "[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"a\"\nhandler = \"WMTXV\"\nhandlerParam = \"mon\"\n",
     false, "wall 7", "is on screen"},
    {"",
     "[[view]]\nname = \"mon\"\nobject = \"me\"\nscreenX = -1\nwidth = 100\nheight = 128\n"
     "[[region]]\nname = \"c\"\nhandler = \"RCTXV\"\nhandlerParam = \"mon\"\n",
     false, "region 2", "64, 128 or 256 wide"},
    {"", "[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"a\"\nhandler = \"WMTXV\"\nhandlerParam = 9\n", false,
     "wall 7", "monitor view 9 does not exist"},
    {"", "[[view]]\nobject = \"me\"\nscreenX = -1\nwidth = 128\nheight = 64\nhandler = \"VROT\"\n", false, "view 1",
     "fewer rows"},
    {"", "[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"a\"\nhandler = \"WTDOR2\"\n", false, "wall 7",
     "which has no track"},
    {"", "[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"a\"\nback = \"b\"\nflags = []\n", false, "wall 7",
     "drawn opaque"},
    {"", "[[region]]\nname = \"c\"\nfloorTexture = \"ODD\"\n", false, "region 2", "floor or ceiling"},
    {"", "[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"a\"\nmiddleTexture = \"ODD\"\n", false, "wall 7",
     "to be drawn as a wall"},
    {"", "[[region]]\nname = \"c\"\nceilingTexture = \"NOPE\"\n", false, "region 2", "names no texture or picture"},
    {"", "[[region]]\nname = \"c\"\nhandler = \"RBOGUS\"\n", false, "region 2", "\"RBOGUS\" is not registered"},
    {"", "[[region]]\nname = \"c\"\nhandler = \"OWALK\"\n", false, "region 2", "drives an object, not a region"},
    {"handler = \"RANIM\"\n", "", false, "trailer", "needs a record"},
    {"", "[[point]]\nx = 0\ny = 0\ntrack = 5\n", false, "point 0", "track 5 does not exist"},
    {"", "[[track]]\nname = \"t\"\nsteps = [[0, 8]]\n[[point]]\nx = 0\ny = 0\ntrack = \"t\"\n", false, "point 0",
     "a track has 2 to 32"},
    {"playerView = 4\n", "", false, "trailer", "player view 4 does not exist"},
    {"skyPeriod = 0\n", "", false, "trailer", "sky period of 0"},
    {"backdropTexture = \"MISSING\"\n", "", false, "trailer", "names no texture or picture"},
    {"", "[[object]]\nposition = [64, 100]\nflags = [\"SOLID\"]\nmass = -100\n", false, "object 0",
     "can push object 1 but their masses add up to 0"},
    {"",
     "[[wall]]\nstart = [30, 10]\nend = [30, 40]\nfront = \"a\"\nback = \"a\"\nflags = [\"MOVABLE\", \"MASKED\"]\nmass = -100\n",
     false, "object 0", "can push movable wall 7 but their masses add up to 0"},
    {"", "[[region]]\nname = \"c\"\noutline = [[256,32],[256,96],[300,96],[300,32]]\n", true, "wall 5",
     "overlaps wall 7 of region 2 along part of its length"},
    {"",
     "[[object]]\nposition = [64, 32]\nhandler = \"OWALK\"\nmaxSpeed = { forward = 100 }\naccel = { forward = 1000 }\n",
     true, "object 1", "forward acceleration 1000 is below twice the zone's deceleration 600"},
    // Shapes: a room inside another with no walls of its own around it, a region whose
    // walls leave a gap, a wall written twice.
    {"", "[[region]]\nname = \"c\"\noutline = [[64,32],[64,96],[100,96],[100,32]]\n", false, "region 0",
     "overlaps region 2"},
    {"", "[[region]]\nname = \"c\"\n[[wall]]\nstart = [300, 0]\nend = [300, 50]\nfront = \"c\"\n", false, "region 2",
     "its walls do not close around it: the ring breaks at (300, 0), (300, 50)"},
    {"", "[[wall]]\nstart = [0, 128]\nend = [0, 0]\nfront = \"a\"\n", false, "wall 7",
     "lies on the same edge as wall 0"},
    // Triggers and speeds.
    {"", "[[region]]\nname = \"c\"\nhandler = \"RTCDOR1\"\nhandlerParam = 64\n", false, "region 2",
     "\"RTCDOR1\" waits for a trigger but has no tag"},
    {"", "[[object]]\nposition = [64, 32]\nhandler = \"OTWALK\"\ntag = 5\n", false, "object 1",
     "answers tag 5, which no trigger panel (\"WTAGLI\") sends"},
    {"", "[[region.edge]]\nindex = 0\nhandler = \"WTAGLI\"\ntag = 7\n", true, "wall 2",
     "sends tag 7, which nothing answers"},
    {"", "[[region]]\nname = \"c\"\nhandler = \"RFUP1\"\n", false, "region 2", "\"RFUP1\" with speed 0"},
    {"", "[[object]]\nposition = [64, 32]\nhandler = \"OWALK\"\naccel = { turn = 8000 }\n", false, "object 1",
     "turn acceleration 8000 degrees a second does not fit and loads as 5759"},
    {"", "[[object]]\nposition = [64, 32]\nhandler = \"OWALK\"\nmaxSpeed = { turn = -6000 }\n", false, "object 1",
     "turn speed limit -6000 degrees a second does not fit and loads as -5760"},
    {"", "[[object]]\nposition = [64, 32]\nhandler = \"OPLAY\"\nmaxSpeed = { turn = 300 }\naccel = { turn = 2880 }\n",
     true, "object 1", "turn acceleration 2880 degrees a second: the run key's doubling saturates"},
    {"", "[[object]]\nposition = [64, 32]\nhandler = \"OPLAY\"\nmaxSpeed = { turn = 2880 }\naccel = { turn = 2000 }\n",
     true, "object 1", "turn speed limit 2880 degrees a second: the run key's doubling saturates"},
    {"", "[[region]]\nname = \"c\"\noutline = [[300,0],[300,50],[1301,50],[1301,0]]\n", true, "region 2",
     "1001 units wide along x"},
    {"",
     "[[view]]\nname = \"mon\"\nobject = \"me\"\nscreenX = -1\nwidth = 128\nheight = 64\n"
     "[[region]]\nname = \"c\"\nhandler = \"RCTXV\"\nhandlerParam = \"mon\"\n",
     false, "region 2", "ceiling monitor view 1 has fewer rows (64) than columns (128)"},
};

// Makes GoogleTest show a failing case by its record and text instead of its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.record << ": " << c.text; }

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, AreFoundWithTheirRecord) {
    const RuleCase& c = GetParam();
    // The expected finding need not be the only one, since some sources break a second rule as
    // well: a single wall at x = 300 with front "a" stands apart from that room's ring.
    std::vector<Finding> findings = Check(c.zoneKeys, c.extra);
    bool found = false;
    std::string all;
    for (const Finding& f : findings) {
        all += (f.warning ? "warning " : "") + f.record + ": " + f.text + "\n";
        // Record, text and severity must all come from the same finding, not from three different
        // ones.
        if (f.record == c.record && f.text.find(c.text) != std::string::npos && f.warning == c.warning) found = true;
    }
    EXPECT_TRUE(found) << "expected " << c.record << ": " << c.text << "\ngot:\n" << all;
}

// Many cases share a record such as "wall 7" or "region 2", so the text is added to tell their
// names apart.
INSTANTIATE_TEST_SUITE_P(Cases, Rules, ::testing::ValuesIn(RULE_CASES),
                         fixture::NamesFrom(RULE_CASES,
                                            [](const RuleCase& c) { return std::string(c.record) + " " + c.text; }));

// The check counts tick-list entries by the behaviours the engine registers with MSG_TICK.
TEST(ZoneCheck, TickingBehavioursAreThoseRegisteredForTicks) {
    EngineParts parts;
    parts.mathTables = MathTables::LEFT;
    parts.viewSystem = false;
    // The engine has to stay up while the loop reads world.handlers, so the object is kept by name
    // although nothing else uses it.
    EngineScope engine(std::move(parts));
    for (std::int32_t i = 0; i < world.handlers.count; ++i) {
        const Handler* h = world.handlers.at<Handler>(i);
        // Compared as equal truth values, so it fails both for a registered behaviour that ticks
        // unknown to the check and for one the check counts wrongly.
        EXPECT_EQ(BehaviourTicks(h->name), (h->mask & MSG_TICK) != 0) << h->name;
    }
}

// Regions that exactly fill the tick list but for 64 entries pass; one more is warned.
TEST(ZoneCheck, FewerThanSixtyFourFreeTickEntriesAreWarned) {
    // Both sides of the limit: 1983 regions and the player take 1984 of the 2048 entries and leave
    // exactly 64, which passes; one region more leaves 63.
    for (const int animated : {1983, 1984}) {
        SCOPED_TRACE(animated);
        std::string extra;
        for (int i = 0; i < animated; ++i)
            extra += "[[region]]\nname = \"r" + std::to_string(i) + "\"\nhandler = \"RANIM\"\n";
        std::vector<Finding> findings;
        CheckZone("T.ZON", BuildZoneSource(Zone("", extra), "t.toml"), Resources(), HANDLERS, findings);
        bool warned = false;
        // Only the warning about the tick list is looked for, so other findings about these
        // regions without walls do not matter.
        for (const Finding& f : findings)
            warned = warned || (f.warning && f.text.find("tick list") != std::string::npos);
        EXPECT_EQ(warned, animated == 1984);  // with the player: 1985 of 2048
    }
}

TEST(ZoneCheck, ATurnDecelerationThatDoesNotFitIsAProblem) {
    ZoneFile z = BuildZoneSource(Zone("", ""), "t.toml");
    // Index 3 is turn, the fourth motion key after forward, side and vertical. It is set in the
    // zone already built, so the value reaches CheckZone without passing through the source
    // reader. 7000 is above the 5759 that fits.
    z.trailer.motion.v[3] = 7000;
    std::vector<Finding> findings;
    CheckZone("T.ZON", z, Resources(), HANDLERS, findings);
    bool found = false;
    for (const Finding& f : findings)
        found = found || (!f.warning && f.record == "trailer" &&
                          f.text.find("turn deceleration 7000 degrees a second does not fit") != std::string::npos);
    EXPECT_TRUE(found);
}

TEST(ZoneCheck, NameFieldsWithoutTheirZeroAreProblems) {
    ZoneFile z = BuildZoneSource(Zone("", ""), "t.toml");
    // Filling every byte leaves no room for the zero that ends a name. The source cannot easily
    // express this, so the field is changed after the build.
    z.regions[1].floorTexture.bytes.fill('A');
    z.walls[0].handler.bytes.fill('W');
    std::vector<Finding> findings;
    CheckZone("T.ZON", z, Resources(), HANDLERS, findings);
    // Exactly two: a name without its end must not also be reported as a missing texture or an
    // unknown handler. The order counts as well, with the region's finding before the wall's.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].record, "region 1");
    EXPECT_NE(findings[0].text.find("no terminating zero"), std::string::npos);
    EXPECT_EQ(findings[1].record, "wall 0");
}

TEST(ZoneCheck, MissingPaletteIsAProblem) {
    std::vector<Finding> findings;
    std::string source = Zone("", "");
    // The five characters replaced are PAL with its two quotes. The first match is the palette
    // key, as it comes before all the textures.
    source.replace(source.find("\"PAL\""), 5, "\"NOPAL\"");
    CheckZone("T.ZON", BuildZoneSource(source, "t.toml"), Resources(), HANDLERS, findings);
    // The missing palette must give one finding and set off no others. The finding names the
    // archive entry, with .PAL added to the name from the source.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].text.find("NOPAL.PAL"), std::string::npos);
}

// One archive serves both halves of the test: a texture entry that refers to things that do not
// exist, and entries that are absent altogether.
TEST(ResourceCheck, BrokenTexturesAndBoundNamesAreReported) {
    ArchiveContents a = Resources();
    Handmade t;
    // The calls write the entry's bytes in order, so adding, dropping or resizing one shifts the
    // meaning of all that follow.
    t.str("TX6").u8(0).u16(1).u16(1);
    // All sixteen names are LOST, for which the archive holds no picture.
    for (int d = 0; d < 16; ++d) t.field("LOST", 10);
    for (int d = 0; d < 16; ++d) t.u8(0);
    t.u16(3).u16(10).u16(5);  // frame set 3 and next step 5 do not exist
    for (int i = 0; i < 16; ++i) t.u16(0).field("", 12);
    a.entries["BAD.TEX"] = t.b;
    // The counterpart to SHOOT below: with its picture present, GUN must not be warned about as
    // missing.
    a.entries["GUN.PIC"] = HandmadePicture(8, 8, 3);
    std::vector<Finding> findings;
    CheckResources(a, findings);
    // Severity, entry and text have to match in one finding. Other findings are ignored, so the
    // test does not depend on what else these resources lack.
    auto has = [&](bool warning, const std::string& entry, const std::string& text) {
        for (const Finding& f : findings)
            if (f.warning == warning && f.entry == entry && f.text.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(false, "BAD.TEX", "frame set 3 does not exist"));
    EXPECT_TRUE(has(false, "BAD.TEX", "next step 5 does not exist"));
    EXPECT_TRUE(has(false, "BAD.TEX", "picture \"LOST\" has no entry"));
    // Severity matters here: the absence of MATH.DAT is a problem, that of SHOOT and DOOR3.ZON
    // only a warning.
    EXPECT_TRUE(has(false, "MATH.DAT", "missing"));
    EXPECT_TRUE(has(true, "SHOOT", "missing"));
    EXPECT_TRUE(has(true, "DOOR3.ZON", "missing"));
    EXPECT_FALSE(has(true, "GUN", "missing"));
}

// The game's rules: a gate or a goal exit in a zone without pickups, an exit to a zone the
// archive lacks (it holds "ZAV.ZON", zone 1, and not "DOOR3.ZON", zone 2).
TEST(ZoneCheck, GatesAndExitsNeedPickupsAndAZoneToLeadTo) {
    struct Case {
        const char* name;
        // Not TOML but words parted by single spaces, which the loop below expands: P is a pickup,
        // p one that is not solid, G a gate, and X with a number an exit with that handlerParam.
        const char* extra;
        const char* text;  // the one problem found; "" for none
    };
    // Stands in room b, away from the player in room a. The flags come last because the word p
    // cuts the text off there and writes an empty list instead.
    const std::string pickup = "[[object]]\nposition = [200, 64]\nradius = 8\nheight = 16\nmass = 100\n"
                               "texture = \"GUY\"\nhandler = \"OPICK\"\nflags = [\"SOLID\"]\n";
    const std::string gate = "[[region]]\nname = \"g\"\nhandler = \"RGATE\"\nhandlerParam = 64\n";
    // Ends in the middle of a line; the word's number and a newline complete it.
    const std::string exitTo = "[[region]]\nname = \"x\"\nhandler = \"REXIT\"\nhandlerParam = ";
    // X1 and X257 lie 256 apart: without pickups the first never leads anywhere, while the second
    // raises no problem. X0, the finish, needs a pickup just as X1 does.
    const Case cases[] = {
        {"gate with a pickup", "P G", ""},
        {"gate without pickups", "G", "its goal is never met"},
        {"goal exit with a pickup", "P X1", ""},
        {"goal exit without pickups", "X1", "never leads anywhere"},
        {"always-open exit without pickups", "X257", ""},
        {"exit to a zone the archive lacks", "P X2", "\"DOOR3.ZON\", which the archive lacks"},
        {"exit to no numbered zone", "P X9", "none of the numbered zones"},
        {"exit to the finish with a pickup", "P X0", ""},
        {"exit to the finish without pickups", "X0", "never leads anywhere"},
        {"pickup that is not solid", "p G", "never collected"},
    };
    ArchiveContents archive = Resources();
    // An entry without bytes is enough, as the exit rule asks only whether the zone is there.
    // DOOR3.ZON stays out, which makes X2 fail.
    archive.entries["ZAV.ZON"] = Bytes{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string extra;
        const std::string words = c.extra;
        for (std::size_t at = 0; at < words.size();) {
            std::size_t end = words.find(' ', at);
            // The last word has no space after it and ends with the string. For "P X2" the words
            // are 0 to 1 and 2 to 4; at then becomes 5, past the size of 4, and the loop stops.
            if (end == std::string::npos) end = words.size();
            const std::string w = words.substr(at, end - at);
            if (w == "P") extra += pickup;
            else if (w == "p") extra += pickup.substr(0, pickup.find("flags")) + "flags = []\n";
            else if (w == "G") extra += gate;
            else extra += exitTo + w.substr(1) + "\n";
            at = end + 1;
        }
        std::vector<Finding> findings;
        CheckZone("T.ZON", BuildZoneSource(Zone("", extra), "t.toml"), archive, HANDLERS, findings);
        std::vector<std::string> problems;
        // Warnings are left out, so a case is judged by its problems alone.
        for (const Finding& f : findings)
            if (!f.warning) problems.push_back(f.text);
        // An empty text asks for no problem at all, and any other text for exactly one, so a
        // single mistake may not be reported twice.
        if (*c.text == 0) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        } else {
            // Has to stop the test, since front() on an empty vector is undefined; the message
            // tests for that as well. A failure here also ends the cases that follow.
            ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.front());
            EXPECT_NE(problems.front().find(c.text), std::string::npos) << problems.front();
        }
    }
}

}  // namespace
