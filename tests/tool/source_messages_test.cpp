// What check and the source reader say about a zone source, each at the line of the
// source that the designer has to change: a texture's name at the key that names it,
// with that key's own name; an unknown key with the keys it may have meant; a value of
// the wrong kind with its key; a room drawn inside a room with the way to write one;
// two walls on one edge once; an object without z on its region's floor.
#include <gtest/gtest.h>

#include <algorithm>

#include "tool/check_resources.h"
#include "zavtool/finding_report.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_source.h"

namespace {

// The handlers CheckZone is told exist. These are the two that PLAYER names, so the fixed parts of
// the source do not add an unknown handler to the findings.
const HandlerNames HANDLERS = {"OPLAY", "VDEF"};

const char* const HEAD =
    "[zone]\npalette = \"PAL\"\nskyTexture = \"SKY\"\n"
    "motion = { forward = 600, side = 600, vertical = 800, turn = 1800 }\n";
// Goes after the body and opens a table of its own, so its keys cannot fall into the body's last
// table. The player stands at (32, 32), inside the room from 0 to 128 that the cases draw.
const char* const PLAYER =
    "[[object]]\nname = \"me\"\nposition = [32, 32]\nradius = 16\nheight = 56\nmass = 100\nhandler = \"OPLAY\"\n"
    "flags = [\"HIT_WALLS\", \"SOLID\"]\nmaxSpeed = { forward = 250, side = 200, vertical = 300, turn = 180 }\n"
    "accel = { forward = 2000, side = 2000, vertical = 0, turn = 4000 }\n"
    "[[view]]\nname = \"eyes\"\nobject = \"me\"\nhandler = \"VDEF\"\n";

std::size_t LineOf(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Check's lines for the source, as build prints them.
std::vector<std::string> Lines(const std::string& source) {
    EntrySources s;
    s.file = "z.toml";
    // Fills in s.places, which FindingLines later needs to turn a record into a line of the
    // source.
    const ZoneFile zone = BuildZoneSource(source, s.file, &s.places);
    ArchiveContents contents = CheckResources();
    const Bytes bytes = WriteZoneFile(zone);
    contents.entries["Z.ZON"] = bytes;
    // The hash is taken from the very bytes stored as the entry, so that the places and the entry
    // belong together. Both places and hash have to be set before s goes into the map.
    s.hash = EntryHash(bytes);
    const ArchiveSourceMap map = {{"Z.ZON", s}};
    std::vector<Finding> findings;
    // The entry name must be the same here, in the contents and in the map, or the findings would
    // not meet their source.
    CheckZone("Z.ZON", zone, contents, HANDLERS, findings);
    return FindingLines(findings, map, contents);
}

// A message that starts with " (" is expected right after "z.toml:" and the line of at. Any other
// message may stand anywhere in the output, and at is then not used. An empty message leaves only
// the test for absent.
struct MessageCase {
    const char* name;
    std::string body;     // after the zone's head
    // Looked up in the whole source, head included, and the first match counts.
    std::string at;       // the text of the line the message is at
    std::string message;  // what it says there
    std::string absent;   // what no line says ("" for nothing)
};

// In the first case wallTexture is the fifth line of the body, so the message is due at z.toml:9.
// That one key textures all four outline walls but must give one line, under the key's name and
// not as a middle texture. In TwoWallsOnOneEdge the outline takes walls 0 to 3, so the written
// wall is 4. In the last case the region reaches from -128 to 0, and an object placed at 0 would
// stand at its ceiling.
const MessageCase CASES[] = {
    {"TextureOfOutlineWalls",
     "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALX\"\n"
     "outline = [[0,0],[0,128],[128,128],[128,0]]\n",
     "wallTexture = \"WALX\"", " (region room, wallTexture): wallTexture \"WALX\" names no texture or picture",
     "middle texture"},
    {"TextureOfTheFloor",
     "[[region]]\nname = \"room\"\nfloorTexture = \"FLT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
     "outline = [[0,0],[0,128],[128,128],[128,0]]\n",
     "floorTexture = \"FLT\"", " (region room, floorTexture): floorTexture \"FLT\" names no texture or picture",
     "floor texture"},
    {"TextureOfAnEdgeChange",
     "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
     "outline = [[0,0],[0,128],[128,128],[128,0]]\n[[region.edge]]\nindex = 1\nmiddleTexture = \"GRAT\"\n",
     "middleTexture = \"GRAT\"", " (region room, edge 1, middleTexture): middleTexture \"GRAT\" names no texture",
     ""},
    {"RoomInsideARoom",
     "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
     "outline = [[0,0],[0,128],[128,128],[128,0]]\n"
     "[[region]]\nname = \"pool\"\nfloorHeight = -16\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\n"
     "wallTexture = \"WALL\"\noutline = [[64,64],[64,96],[96,96],[96,64]]\n",
     "[[region]]\nname = \"room\"",
     " (region room): overlaps region pool near (",
     ""},
    {"RoomInsideARoomSaysHow",
     "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
     "outline = [[0,0],[0,128],[128,128],[128,0]]\n"
     "[[region]]\nname = \"pool\"\nfloorHeight = -16\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\n"
     "wallTexture = \"WALL\"\noutline = [[64,64],[64,96],[96,96],[96,64]]\n",
     "[[region]]\nname = \"room\"",
     "region pool is drawn inside region room: give the inner room no outline and write its walls as [[wall]] "
     "tables with front = the outer region and back = the inner one",
     ""},
    {"TwoWallsOnOneEdge",
     "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
     "outline = [[0,0],[0,128],[128,128],[128,0]]\n"
     "[[wall]]\nstart = [0, 0]\nend = [0, 128]\nfront = \"room\"\nmiddleTexture = \"WALL\"\n",
     "[[wall]]\nstart = [0, 0]", " (wall 4): lies on the same edge as wall 0 of the same region", "ring breaks"},
    {"AnObjectWithoutZStandsOnItsFloor",
     "[[region]]\nname = \"low\"\nfloorHeight = -128\nceilingHeight = 0\nfloorTexture = \"FLAT\"\n"
     "ceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\noutline = [[0,0],[0,128],[128,128],[128,0]]\n"
     "[[object]]\nname = \"walker\"\nposition = [96, 96]\nradius = 16\nheight = 56\n",
     "", "", "lies in no region"},
};

// GoogleTest finds this through the type's namespace and prints the case's name in place of its
// raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class SourceMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SourceMessages, AreAtTheLineToChange) {
    const MessageCase& c = GetParam();
    // The line numbers expected below are counted in this joined text, the same one that Lines
    // reads.
    const std::string source = std::string(HEAD) + c.body + PLAYER;
    const std::vector<std::string> lines = Lines(source);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    if (!c.message.empty()) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with " (".
        const std::string expected = c.message.rfind(" (", 0) == 0
                                         ? "z.toml:" + std::to_string(LineOf(source, c.at)) + c.message
                                         : c.message;
        EXPECT_NE(all.find(expected), std::string::npos) << all << "\nexpected: " << expected;
        if (c.message.rfind(" (", 0) == 0) {
            // Counts the message without its line number, so that a repeat reported at a different
            // line is caught as well.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(c.message) != std::string::npos; }),
                      1)
                << all;  // one line, however many records take the value
        }
    }
    if (!c.absent.empty()) {
        EXPECT_EQ(all.find(c.absent), std::string::npos) << all;
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SourceMessages, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<MessageCase>& p) { return std::string(p.param.name); });

// The second and third objects stand at the same spot and differ only in the z key, which shows
// that a written z wins over the floor. The zone is only built here, not checked, so it needs
// neither textures nor a player.
TEST(SourceMessages, AnObjectWithoutZTakesItsRegionsFloor) {
    const ZoneFile z = BuildZoneSource(std::string(HEAD) +
                                           "[[region]]\nname = \"low\"\nfloorHeight = -128\nceilingHeight = 0\n"
                                           "outline = [[0,0],[0,128],[128,128],[128,0]]\n"
                                           "[[region]]\nname = \"up\"\nfloorHeight = 40\n"
                                           "outline = [[128,0],[128,128],[256,128],[256,0]]\n"
                                           "[[object]]\nposition = [64, 64]\n[[object]]\nposition = [200, 64]\n"
                                           "[[object]]\nposition = [200, 64]\nz = 7\n[[object]]\nposition = [900, 9]\n",
                                       "z.toml");
    ASSERT_EQ(z.objects.size(), 4u);
    EXPECT_EQ(z.objects[0].z, -128);
    EXPECT_EQ(z.objects[1].z, 40);
    EXPECT_EQ(z.objects[2].z, 7);  // as written
    EXPECT_EQ(z.objects[3].z, 0);  // in no region: as before
}

}  // namespace
