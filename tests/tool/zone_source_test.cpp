// Zone sources: outlines become walls with the right sides, names resolve or are
// reported with their line, and dumps of hand-made zones build back to the same bytes.
#include <gtest/gtest.h>

#include "fixtures/case_names.h"
#include "tool/handmade.h"
#include "world/records.h"
#include "zavtool/commands.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace {

// Builds the source under the name z.toml, so messages carry that prefix, and returns the text of
// the ToolError it raises. Only ToolError is caught; another exception type escapes and fails the
// calling test.
std::string ErrorOf(const std::string& source) {
    try {
        BuildZoneSource(source, "z.toml");
    } catch (const ToolError& e) {
        EXPECT_EQ(e.status, TOOL_PROBLEMS);
        return e.what();
    }
    return "";
}

const char* ZONE_HEAD = "[zone]\npalette = \"ZAV\"\n";

// Twice the signed area of the triangle (start, end, c): negative when c lies right of start->end.
long long Side(const ZoneFile& z, const ZoneWall& w, long cx, long cy) {
    const ZonePoint& a = z.points[static_cast<std::size_t>(w.start)];
    const ZonePoint& b = z.points[static_cast<std::size_t>(w.end)];
    // For a wall from (0,0) to (0,100) and c = (50,50) this gives 0 * 50 - 100 * 50 = -5000, so c
    // lies on the right.
    return static_cast<long long>(b.x - a.x) * (cy - a.y) - static_cast<long long>(b.y - a.y) * (cx - a.x);
}

// The two outlines share the edge at x = 100. It is walked in opposite directions in the first two
// cases and in the same direction in the third, so the builder has to match edges whichever way
// they run.
struct OutlineCase {
    const char* name;
    const char* left;   // outline of the region at x 0..100
    const char* right;  // outline of the region at x 100..200
};

// Clockwise and anticlockwise as seen with y growing upwards.
const OutlineCase OUTLINE_CASES[] = {
    {"BothClockwise", "[[0,0],[0,100],[100,100],[100,0]]", "[[100,0],[100,100],[200,100],[200,0]]"},
    {"BothAnticlockwise", "[[0,0],[100,0],[100,100],[0,100]]", "[[100,0],[200,0],[200,100],[100,100]]"},
    {"ClockwiseBesideAnticlockwise", "[[0,0],[0,100],[100,100],[100,0]]", "[[100,100],[100,0],[200,0],[200,100]]"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutlineCase; without it a failing case would be printed as raw bytes.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class SharedEdge : public ::testing::TestWithParam<OutlineCase> {};

// Two four-sided outlines have 8 corners and 8 edges; two corners and one edge coincide, which
// leaves 6 points and 7 walls.
TEST_P(SharedEdge, BecomesOneTwoSidedWallWithFrontOnItsRight) {
    // Only west names a wall texture and only east sets a floor height, so the BRICK expected on
    // the shared wall's lower part has to come from west, the side facing the step.
    std::string src = std::string(ZONE_HEAD) +
                      "[[region]]\nname = \"west\"\nwallTexture = \"BRICK\"\noutline = " + GetParam().left +
                      "\n[[region]]\nname = \"east\"\nfloorHeight = 16\noutline = " + GetParam().right + "\n";
    ZoneFile z = BuildZoneSource(src, "z.toml");
    ASSERT_EQ(z.points.size(), 6u);
    ASSERT_EQ(z.walls.size(), 7u);
    int shared = 0;
    for (const ZoneWall& w : z.walls) {
        long cx = w.front == 0 ? 50 : 150;  // inside the front region
        EXPECT_LT(Side(z, w, cx, 50), 0) << "front region must lie on the wall's right";
        // A negative back index marks a one-sided wall, here an outer edge, which must be
        // impassable. The checks after this apply to the shared wall alone.
        if (w.back < 0) {
            EXPECT_EQ(w.flags, WALL_NO_PASSAGE);
            continue;
        }
        ++shared;
        // West is first in the source and must be the front in all three orientations, so when its
        // outline runs anticlockwise the edge has to be turned round to keep west on the right.
        EXPECT_EQ(w.front, 0);
        EXPECT_EQ(w.back, 1);
        EXPECT_EQ(w.flags, WALL_MASKED);
        EXPECT_EQ(w.middleTexture.text(), "NO_NAME");
        EXPECT_EQ(w.lowerTexture.text(), "BRICK");
        EXPECT_GT(Side(z, w, 150, 50), 0) << "back region must lie on the wall's left";
    }
    EXPECT_EQ(shared, 1);
}

INSTANTIATE_TEST_SUITE_P(Orientations, SharedEdge, ::testing::ValuesIn(OUTLINE_CASES),
                         fixture::NamesFrom(OUTLINE_CASES, [](const OutlineCase& c) { return c.name; }));

TEST(ZoneSource, EdgeChangesApplyToTheDerivedWall) {
    std::string src = std::string(ZONE_HEAD) +
                      "[[region]]\nname = \"a\"\noutline = [[0,0],[0,100],[100,100],[100,0]]\n"
                      "[[region]]\nname = \"b\"\noutline = [[100,0],[100,100],[200,100],[200,0]]\n"
                      "[[region.edge]]\nindex = 0\nmiddleTexture = \"GRATE\"\nflags = [\"MASKED\", \"NO_PASSAGE\"]\n";
    ZoneFile z = BuildZoneSource(src, "z.toml");
    // The wall was made from a's outline, yet the change is written under b with b's own
    // zero-based edge index, so the builder has to trace b's edge to the wall it shares with a.
    const ZoneWall& w = z.walls[2];  // a's third edge (100,100)-(100,0) is b's edge 0
    EXPECT_EQ(w.back, 1);
    EXPECT_EQ(w.middleTexture.text(), "GRATE");
    EXPECT_EQ(w.flags, WALL_MASKED | WALL_NO_PASSAGE);
}

struct ErrorCase {
    const char* name;
    const char* body;
    // N is the body's own line plus the 2 of ZONE_HEAD. In UnknownFrontRegion the front key is the
    // sixth line of the body, hence z.toml:8.
    const char* line;  // "z.toml:N:"
    const char* text;
};

// Where a key is at fault, its own line is expected, not that of its table header. For clashes it
// is the later of the two: the second name, or the second outline, where both regions claim the
// same side of the edge (0,0)-(0,9).
const ErrorCase ERROR_CASES[] = {
    {"UnknownFrontRegion", "[[region]]\nname = \"a\"\n[[wall]]\nstart = [0,0]\nend = [1,0]\nfront = \"nowhere\"\n",
     "z.toml:8:", "no region named \"nowhere\""},
    {"UnknownTrack", "[[point]]\nname = \"p\"\nx = 0\ny = 0\ntrack = \"lift\"\n",
     "z.toml:7:", "no track named \"lift\""},
    {"UnknownObject", "[[object]]\nposition = [0,0]\n[[view]]\nobject = \"hero\"\n",
     "z.toml:6:", "no object named \"hero\""},
    {"UnknownKey", "[[region]]\nname = \"a\"\nfloorHieght = 3\n", "z.toml:5:",
     "unknown key \"floorHieght\" (did you mean floorHeight?)"},
    {"UnknownKeyOfATexture", "[[region]]\nname = \"a\"\nfloorTextrue = \"FLAT\"\n", "z.toml:5:",
     "region: unknown key \"floorTextrue\" (did you mean floorTexture?)"},
    {"ABooleanWhereANumberGoes", "[[object]]\nposition = [0,0]\nradius = true\n", "z.toml:5:",
     "object: \"radius\" expects a whole number, not true"},
    {"ANumberWhereANameGoes", "[[region]]\nname = \"a\"\nfloorTexture = 3\n", "z.toml:5:",
     "region: \"floorTexture\" expects a string, not another kind of value"},
    {"HeightOutOfRange", "[[region]]\nname = \"a\"\nfloorHeight = 40000\n", "z.toml:5:", "outside -32768..32767"},
    {"NameTooLong", "[[region]]\nname = \"a\"\nfloorTexture = \"VERYLONGNAME\"\n", "z.toml:5:", "longer than 8"},
    {"UnknownFlag", "[[region]]\nname = \"a\"\nflags = [\"OPEN_FLOR\"]\n", "z.toml:5:", "unknown flag"},
    {"RegionNamedTwice", "[[region]]\nname = \"a\"\n[[region]]\nname = \"a\"\n", "z.toml:6:", "a second region named"},
    {"EdgeOfLengthZero", "[[region]]\nname = \"a\"\noutline = [[0,0],[0,9],[0,9],[9,0]]\n", "z.toml:5:", "length 0"},
    {"OverlappingOutlines",
     "[[region]]\nname = \"a\"\noutline = [[0,0],[0,9],[9,9],[9,0]]\n"
     "[[region]]\nname = \"b\"\noutline = [[0,0],[0,9],[5,5]]\n",
     "z.toml:8:", "overlap"},
    {"BrokenTableHeader", "[[region]\nname = \"a\"\n", "z.toml:3:", ""},
    {"UnknownMonitorView", "[[view]]\nobject = 0\nhandler = \"VDEF\"\nhandlerParam = \"monitor\"\n",
     "z.toml:6:", "no view named \"monitor\""},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SourceErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SourceErrors, NameTheLineAndTheFault) {
    std::string message = ErrorOf(std::string(ZONE_HEAD) + GetParam().body);
    EXPECT_NE(message.find(GetParam().line), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().text), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceErrors, ::testing::ValuesIn(ERROR_CASES),
                         fixture::NamesFrom(ERROR_CASES, [](const ErrorCase& c) { return c.name; }));

TEST(ZoneSource, MissingPaletteIsReported) {
    EXPECT_NE(ErrorOf("[zone]\ntitle = \"x\"\n").find("palette"), std::string::npos);
}

// A zone written byte by byte: one track, three points, two regions, two walls, one
// object and one view, with the oddities a valid zone may carry (bytes after a name's
// end, track slots beyond the count, an index with no record, unnamed flag bits).
std::vector<std::uint8_t> HandmadeZone() {
    // Record sizes follow from the fields written: track 132 bytes, point 16, region 43, wall 58,
    // object 54, view 27, trailer 72. The six counts after the magic run in that order, tracks to
    // views, and have to match the records below.
    Handmade h;
    h.str("ZF6").u8(0x1A);
    h.i16(1).i16(3).i16(2).i16(2).i16(1).i16(1);
    // track: 2 steps in use, a stale third slot
    h.i16(2).i16(25);
    for (int i = 0; i < 32; ++i) h.i16(i < 3 ? i * 8 : 0);
    for (int i = 0; i < 32; ++i) h.i16(i == 1 ? -16 : 0);
    // points
    h.u32(POINT_FREE_X | 0x100).i32(0).i32(0).i16(0).i16(1);
    h.u32(0).i32(-300).i32(70000).i16(-1).i16(0);
    // Index 5 names no record, as there are one track and three points; the dump has to keep the
    // number as it stands.
    h.u32(0).i32(64).i32(64).i16(5).i16(-1);
    // regions
    h.u32(REGION_OPEN_FLOOR).i16(0).i16(128).i16(1).i16(-1);
    // The explicit length 7 carries the NUL and the XY behind it into the field; a plain literal
    // would end at CEIL.
    h.field("FLOOR", 9).field(std::string("CEIL\0XY", 7), 9).field("RTDOR2", 9).i16(-7).i16(3);
    h.u32(FLAG_FULL_BRIGHT).i16(-64).i16(0).i16(-1).i16(0);
    h.field("NO_NAME", 9).field("NO_NAME", 9).field("NO_NAME", 9).i16(0).i16(-1);
    // walls
    h.u32(WALL_NO_PASSAGE).i16(0).i16(1).i16(0).i16(-1);
    h.field("NO_NAME", 9).field("BRICK", 9).field("NO_NAME", 9).field("WLEN", 9).i16(1).i16(3).i16(-4).i16(0).i16(-1);
    h.u32(WALL_MASKED | WALL_MOVABLE).i16(1).i16(2).i16(0).i16(1);
    h.field("UP", 9).field("", 9).field("LOW", 9).field("NO_NAME", 9).i16(0).i16(0).i16(0).i16(100).i16(9);
    // object
    h.u32(OBJ_HIT_WALLS | OBJ_SOLID).i16(2).i16(-45).i16(0).i16(16).i16(56).i16(100);
    h.field("TROOP", 9).field("OPLAY", 9).i16(0);
    for (int v : {250, 200, 300, 180, 2000, 2000, 0, 4000}) h.i16(v);
    h.i16(-1);
    // view
    h.i16(0).i16(64).i16(0).i16(0).i16(320).i16(200).i16(0).i16(-20).field("VDEF", 9).i16(0);
    // trailer
    h.field("Hand made \xe9", 24).field("ZAV", 9).field("NO_NAME", 9).field("SKY", 9).field("NO_NAME", 9);
    h.i16(90).i16(0).i16(600).i16(600).i16(800).i16(1800);
    return h.b;
}

TEST(ZoneSource, DumpOfHandmadeZoneBuildsBackToTheSameBytes) {
    std::vector<std::uint8_t> bytes = HandmadeZone();
    // 16 + 132 + 48 + 86 + 116 + 54 + 27 + 72 = 551 bytes. Stopping here on a mismatch tells a
    // slip in the hand-made bytes from a failure of the reader or writer.
    ASSERT_EQ(bytes.size(), 16u + 132 + 3 * 16 + 2 * 43 + 2 * 58 + 54 + 27 + 72);
    ZoneFile z = ReadZoneFile(bytes, "HAND.ZON");
    std::string source = DumpZoneSource(z);
    ZoneFile back = BuildZoneSource(source, "dump.toml");
    EXPECT_EQ(WriteZoneFile(back), bytes) << source;
}

TEST(ZoneSource, NegativeCountsLoadNothingAndAreKept) {
    // No tracks and no objects, stored as counts of -1 and -300.
    std::vector<std::uint8_t> hand = HandmadeZone();
    Handmade h;
    h.str("ZF6").u8(0).i16(-1).i16(3).i16(2).i16(2).i16(-300).i16(0);
    // Points, regions and walls fill bytes 148 to 397 of the hand-made zone: 48 + 86 + 116 = 250
    // bytes after the header and track. The track, object and view are left out, and the 72-byte
    // trailer is put back behind the walls.
    std::size_t pointsAt = 16 + 132, objectsAt = pointsAt + 3 * 16 + 2 * 43 + 2 * 58;
    h.b.insert(h.b.end(), hand.begin() + static_cast<std::ptrdiff_t>(pointsAt),
               hand.begin() + static_cast<std::ptrdiff_t>(objectsAt));
    h.b.insert(h.b.end(), hand.end() - 72, hand.end());
    ZoneFile z = ReadZoneFile(h.b, "NEG.ZON");
    EXPECT_TRUE(z.tracks.empty());
    EXPECT_TRUE(z.objects.empty());
    EXPECT_EQ(z.points.size(), 3u);
    EXPECT_EQ(WriteZoneFile(BuildZoneSource(DumpZoneSource(z), "dump.toml")), h.b);
}

TEST(ZoneSource, ShortOrForeignBytesAreRejected) {
    std::vector<std::uint8_t> bytes = HandmadeZone();
    bytes.resize(bytes.size() - 1);
    EXPECT_THROW(ReadZoneFile(bytes, "HAND.ZON"), ToolError);
    // Starts again from a full-length zone, so the changed first byte is the only reason left to
    // reject it.
    bytes = HandmadeZone();
    bytes[0] = 'X';
    EXPECT_THROW(ReadZoneFile(bytes, "HAND.ZON"), ToolError);
}

}  // namespace
