// Every malformed entry ends the load with its fatal error, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/fatal.h"
#include "fixtures/case_names.h"
#include "fixtures/world.h"
#include "shell/level.h"
#include "world/handlers.h"
#include "world/zone.h"

namespace {

using fixture::Archive;

// The edits run in the order of the fields: on the zone structure, then on its written bytes, then
// on the archive that holds them. A null edit is skipped. Byte edits serve faults that the
// structure cannot express, such as a short entry or a wrong count.
struct Malformed {
    const char* what;
    std::function<void(ZoneFile&)> editZone;
    std::function<void(Bytes&)> editBytes;
    std::function<void(Archive&)> editArchive;
    std::int32_t code;
    const char* name;  // null: no name
};

// Offsets inside RoomZone's bytes: 5 points, 1 region, 4 walls, 1 object, 1 view.
constexpr std::size_t REGION0 = 16 + 5 * 16;
// In numbers, region 0 starts at 96, wall 0 at 139 and the trailer at 139 + 232 + 54 + 27 = 452.
// No track bytes are counted, so these offsets do not hold for a case that adds a track.
constexpr std::size_t WALL0 = REGION0 + 43;
constexpr std::size_t TRAILER = WALL0 + 4 * 58 + 54 + 27;

// Nine letters fill the nine-byte name field and leave no room for the closing NUL.
ZoneName Unterminated() { return ZoneName::from("ABCDEFGHI"); }

void FloorTexture(ZoneFile& zone, const char* name) { zone.regions[0].floorTexture = ZoneName::from(name); }

// Most callers pass one frame set and one step, and the default actions start at step 0. Index 0
// is then the only valid one, so a single 1 in a step or an action points at nothing.
Bytes Texture(const std::vector<fixture::TexFrameSet>& sets, const std::vector<fixture::TexStep>& steps,
              std::array<std::uint16_t, 16> actions = {}) {
    return fixture::TextureBytes(sets, steps, actions);
}

// A texture "T" whose entry is edited; the region's floor binds it.
std::function<void(Archive&)> WithTexture(Bytes bytes) {
    // Captured by value, because the closure is kept in the case table and runs after this call
    // has returned. P.PIC is added as well, so a texture naming P fails for its own fault and not
    // for a missing picture.
    return [bytes](Archive& a) {
        a.Add("T.TEX", bytes);
        a.Add("P.PIC", fixture::PictureBytes(8, 8));
    };
}
std::function<void(ZoneFile&)> FloorIs(const char* name) {
    return [name](ZoneFile& z) { FloorTexture(z, name); };
}
std::function<void(Archive&)> WithPicture(Bytes bytes) {
    return [bytes](Archive& a) { a.Add("P.PIC", bytes); };
}
Bytes Picture(std::int16_t w, std::int16_t h, std::int16_t shift = 3) { return fixture::PictureBytes(w, h, 1, shift); }
std::function<void(Archive&)> WithPalette(Bytes bytes) {
    return [bytes](Archive& a) { a.Add("PAL.PAL", bytes); };
}
// Stores the low byte first: a count of 30000 (0x7530) goes in as 0x30, 0x75. In a signed field
// 0xFFFE reads back as -2 and 0xFFF8 as -8. b is a copy, so the caller's bytes stay as they were;
// at + 1 must lie inside it.
Bytes Put16(Bytes b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return b;
}
// A size above the current length would pad with zeros instead of cutting. Cut(Picture(8, 8), 14 +
// 63) keeps the 14-byte header and 63 of the 64 pixels.
Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// Apart from its one fault a case has to be loadable. Many cases expect the same ERR_FORMAT and
// BAD.ZON, so a second fault met earlier by the loader would pass unnoticed in place of the one
// described.
std::vector<Malformed> Cases() {
    const auto bad = [](const char* what, std::function<void(ZoneFile&)> edit) {
        return Malformed{what, edit, nullptr, nullptr, ERR_FORMAT, "BAD.ZON"};
    };
    const auto badBytes = [](const char* what, std::function<void(Bytes&)> edit) {
        return Malformed{what, nullptr, edit, nullptr, ERR_FORMAT, "BAD.ZON"};
    };
    // Faults outside the zone are reported under the entry that holds them, so the name is given
    // per case; missing entries pass ERR_OPEN in place of the default.
    const auto badEntry = [](const char* what, std::function<void(ZoneFile&)> z, std::function<void(Archive&)> a,
                             const char* entry,
                             std::int32_t code = ERR_FORMAT) { return Malformed{what, z, nullptr, a, code, entry}; };
    const fixture::TexFrameSet frames = fixture::Frames("P");
    fixture::TexFrameSet longName = frames;
    longName.pictures[3] = "ABCDEFGHIJ";
    // 2 light levels and 4 shades. Shades are numbered 0 to 3, so the sky shade case writes 4, the
    // first value past them.
    const Bytes palette = fixture::PaletteBytes(2, 4);

    // An emptied zone entry counts as missing and gives ERR_OPEN, while one cut to 10 bytes gives
    // ERR_FORMAT. Indexes are probed at the limit: with 5 points, 5 is the first missing one.
    // Width 324 is a multiple of 4, so it fails for its size and not by the rule that catches 318.
    return {
        // ---- zone entries ----
        {"missing zone", nullptr, nullptr, [](Archive& a) { a.Remove("BAD.ZON"); }, ERR_OPEN, "BAD.ZON"},
        {"empty zone", nullptr, [](Bytes& b) { b.clear(); }, nullptr, ERR_OPEN, "BAD.ZON"},
        badBytes("wrong magic", [](Bytes& b) { b[2] = '5'; }),
        badBytes("shorter than its header", [](Bytes& b) { b.resize(10); }),
        badBytes("shorter than its counts", [](Bytes& b) { b.pop_back(); }),
        badBytes("a count larger than the entry", [](Bytes& b) { b = Put16(b, 10, 30000); }),
        bad("track with one step",
            [](ZoneFile& z) {
                // A track record has 32 step slots, so 33 is one too many; 1 is one below the 2
                // steps that the door case further down uses as a valid count.
                z.tracks.resize(1);
                z.tracks[0].stepCount = 1;
            }),
        bad("track with 33 steps",
            [](ZoneFile& z) {
                z.tracks.resize(1);
                z.tracks[0].stepCount = 33;
            }),
        bad("point naming a missing track", [](ZoneFile& z) { z.points[0].track = 0; }),
        bad("point linked to a missing point", [](ZoneFile& z) { z.points[0].nextLinked = 5; }),
        bad("point chain running into another ring",
            [](ZoneFile& z) {
                // Following the links from point 0 gives 0, 1, 2, 1, 2 and so on. The chain never
                // returns to 0, so a loop waiting for its starting point would not end.
                z.points[0].nextLinked = 1;
                z.points[1].nextLinked = 2;
                z.points[2].nextLinked = 1;
            }),
        bad("track door whose ring holds a point without a track",
            [](ZoneFile& z) {
                // The step count of 2 is valid and the ring 0, 1, 0 closes, so neither of those
                // rules ends the load. What remains is point 1, which a WTDOR2 wall starting at
                // point 0 reaches through the ring.
                z.tracks.resize(1);
                z.tracks[0].stepCount = 2;
                z.points[0].track = 0;
                z.points[0].nextLinked = 1;
                z.points[1].nextLinked = 0;  // no track
                for (ZoneWall& w : z.walls)
                    if (w.start == 0) w.handler = ZoneName::from("WTDOR2");
            }),
        bad("region below a missing region", [](ZoneFile& z) { z.regions[0].below = 1; }),
        bad("open floor with nothing below", [](ZoneFile& z) { z.regions[0].flags = 0x10; }),
        bad("open ceiling with nothing above", [](ZoneFile& z) { z.regions[0].flags = 0x20; }),
        bad("unterminated region texture name", [](ZoneFile& z) { z.regions[0].ceilingTexture = Unterminated(); }),
        bad("unterminated region handler name", [](ZoneFile& z) { z.regions[0].handler = Unterminated(); }),
        bad("wall from a missing point", [](ZoneFile& z) { z.walls[1].start = 99; }),
        bad("wall to a negative point", [](ZoneFile& z) { z.walls[1].end = -1; }),
        bad("wall without a front region", [](ZoneFile& z) { z.walls[0].front = -1; }),
        bad("wall with a missing back region", [](ZoneFile& z) { z.walls[0].back = 3; }),
        bad("wall of length 0", [](ZoneFile& z) { z.points[1] = z.points[0]; }),
        bad("wall too long for the arithmetic",
            [](ZoneFile& z) {
                // Both axes differ by 32768, so the squared length is 2 * 32768 * 32768 = 2^31,
                // one more than a signed 32-bit integer can hold.
                z.points[0] = {0, 16384, 16384, -1, -1};
                z.points[1] = {0, -16384, -16384, -1, -1};
            }),
        bad("one-sided wall that can be passed", [](ZoneFile& z) { z.walls[2].flags = 0; }),
        bad("unterminated wall texture name", [](ZoneFile& z) { z.walls[3].lowerTexture = Unterminated(); }),
        bad("object on a missing point", [](ZoneFile& z) { z.objects[0].position = 5; }),
        bad("unterminated object texture name", [](ZoneFile& z) { z.objects[0].texture = Unterminated(); }),
        bad("wall handler on an object", [](ZoneFile& z) { z.objects[0].handler = ZoneName::from("WANIM"); }),
        bad("object handler on a wall", [](ZoneFile& z) { z.walls[0].handler = ZoneName::from("OPLAY"); }),
        bad("view handler on a region", [](ZoneFile& z) { z.regions[0].handler = ZoneName::from("VDEF"); }),
        bad("region handler on a view", [](ZoneFile& z) { z.views[0].handler = ZoneName::from("RANIM"); }),
        bad("built-in handler for the zone", [](ZoneFile& z) { z.trailer.zoneHandler = ZoneName::from("VDEF"); }),
        {"handler nobody registered", [](ZoneFile& z) { z.walls[0].handler = ZoneName::from("WNONE"); }, nullptr,
         nullptr, ERR_NOT_FOUND, "WNONE"},
        bad("view carried by a missing object", [](ZoneFile& z) { z.views[0].object = 1; }),
        bad("view wider than the screen", [](ZoneFile& z) { z.views[0].width = 324; }),
        bad("view taller than the screen", [](ZoneFile& z) { z.views[0].height = 201; }),
        bad("view leaving the screen", [](ZoneFile& z) { z.views[0].screenX = 4; }),
        bad("view width not a multiple of 4", [](ZoneFile& z) { z.views[0].width = 318; }),
        bad("view without pixels", [](ZoneFile& z) { z.views[0].height = 0; }),
        bad("view without shade distance", [](ZoneFile& z) { z.views[0].shadeDistance = 0; }),
        bad("monitor naming a missing view",
            [](ZoneFile& z) {
                z.walls[0].handler = ZoneName::from("WMTXV");
                z.walls[0].handlerParam = 1;
            }),
        bad("monitor showing an off-screen view 100 wide",
            [](ZoneFile& z) {
                // The room has view 0 alone, so the added view gets index 1, which handlerParam
                // then names. 100 is a multiple of 4, so the general width rule lets it through;
                // it is refused because a monitor shows it.
                fixture::AddView(z, 0, 100, 64, -1, -1);
                z.regions[0].handler = ZoneName::from("RCTXV");
                z.regions[0].handlerParam = 1;
            }),
        bad("VROT view with fewer rows than columns",
            [](ZoneFile& z) { fixture::AddView(z, 0, 128, 64, -1, -1, "VROT"); }),
        bad("player view missing", [](ZoneFile& z) { z.trailer.playerView = 1; }),
        bad("negative sky period", [](ZoneFile& z) { z.trailer.skyPeriod = -90; }),
        badBytes("unterminated palette name", [](Bytes& b) { std::memset(&b[TRAILER + 24], 'A', 9); }),
        badBytes("unterminated sky name", [](Bytes& b) { std::memset(&b[TRAILER + 42], 'A', 9); }),
        badBytes("unterminated region floor name", [](Bytes& b) { std::memset(&b[REGION0 + 12], 'A', 9); }),
        badBytes("wall naming point -2", [](Bytes& b) { b = Put16(b, WALL0 + 4, 0xFFFE); }),
        {"object outside every region", [](ZoneFile& z) { z.points[4].x = 300; }, nullptr, nullptr, ERR_NOT_FOUND,
         "Region"},

        // ---- textures ----
        badEntry("texture magic", FloorIs("T"), WithTexture([&] {
                     // Spoils one byte of an otherwise valid texture. The lambda is called on the
                     // spot, so its reference to frames does not outlive this function.
                     Bytes b = Texture({frames}, {{}});
                     b[0] = 'X';
                     return b;
                 }()),
                 "T.TEX"),
        badEntry("texture cut short", FloorIs("T"), WithTexture(Cut(Texture({frames}, {{}}), 200)), "T.TEX"),
        badEntry("texture shorter than its header", FloorIs("T"), WithTexture(Cut(Texture({frames}, {{}}), 6)),
                 "T.TEX"),
        badEntry("texture without frame sets", FloorIs("T"), WithTexture(Texture({}, {{}})), "T.TEX"),
        badEntry("texture without steps", FloorIs("T"), WithTexture(Texture({frames}, {})), "T.TEX"),
        badEntry("step showing a missing frame set", FloorIs("T"), WithTexture(Texture({frames}, {{1, 0, 0}})),
                 "T.TEX"),
        badEntry("step followed by a missing step", FloorIs("T"), WithTexture(Texture({frames}, {{0, 0, 1}})), "T.TEX"),
        badEntry("action starting at a missing step", FloorIs("T"),
                 WithTexture(Texture({frames}, {{0, 0, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})),
                 "T.TEX"),
        badEntry("unterminated picture name", FloorIs("T"), WithTexture(Texture({longName}, {{}})), "T.TEX"),
        badEntry("texture naming a missing picture", FloorIs("T"),
                 WithTexture(Texture({fixture::Frames("GONE")}, {{}})), "GONE.PIC", ERR_OPEN),

        // ---- pictures ----
        badEntry("missing picture", FloorIs("P"), nullptr, "P.PIC", ERR_OPEN),
        badEntry("picture magic", FloorIs("P"), WithPicture([] {
                     Bytes b = Picture(8, 8);
                     b[1] = 'D';
                     return b;
                 }()),
                 "P.PIC"),
        badEntry("picture header cut short", FloorIs("P"), WithPicture(Cut(Picture(8, 8), 10)), "P.PIC"),
        badEntry("picture pixels cut short", FloorIs("P"), WithPicture(Cut(Picture(8, 8), 14 + 63)), "P.PIC"),
        badEntry("picture of width 0", FloorIs("P"), WithPicture(Picture(0, 8)), "P.PIC"),
        badEntry("picture of negative height", FloorIs("P"), WithPicture(Put16(Picture(8, 8), 4, 0xFFF8)), "P.PIC"),
        badEntry("heightShift 9", FloorIs("P"), WithPicture(Picture(8, 8, 9)), "P.PIC"),
        badEntry("heightShift -1", FloorIs("P"), WithPicture(Picture(8, 8, -1)), "P.PIC"),
        badEntry(
            "sky pixels cut short", nullptr,
            [](Archive& a) { a.Add("SKY.PIC", Cut(fixture::PictureBytes(64, 64), 100)); }, "SKY.PIC"),

        // ---- palettes ----
        badEntry(
            "missing palette", nullptr, [](Archive& a) { a.Remove("PAL.PAL"); }, "PAL.PAL", ERR_OPEN),
        badEntry("palette magic", nullptr, WithPalette([&] {
                     Bytes b = palette;
                     b[2] = '2';
                     return b;
                 }()),
                 "PAL.PAL"),
        badEntry("palette without light levels", nullptr, WithPalette(Put16(palette, 4, 0)), "PAL.PAL"),
        badEntry("palette with 33 light levels", nullptr, WithPalette(Put16(fixture::PaletteBytes(33, 1), 4, 33)),
                 "PAL.PAL"),
        badEntry("palette without shades", nullptr, WithPalette(fixture::PaletteBytes(1, 0)), "PAL.PAL"),
        badEntry("palette without its whole mix table", nullptr, WithPalette(Cut(palette, palette.size() - 1)),
                 "PAL.PAL"),
        badEntry("palette cut inside its header", nullptr, WithPalette(Cut(palette, 700)), "PAL.PAL"),
        badEntry("sky shade beyond the maps", nullptr, WithPalette([&] {
                     Bytes b = palette;
                     b[777] = 4;
                     return b;
                 }()),
                 "PAL.PAL"),
    };
}

void PrintTo(const Malformed& c, std::ostream* os) { *os << c.what; }

class MalformedEntry : public ::testing::TestWithParam<Malformed> {};

// Spoils a good room, then expects the load to throw with the exact code and message. The engine
// is created after the last edit, so it starts on the finished archive. A load that succeeds stops
// at FAIL and never reaches the second load.
TEST_P(MalformedEntry, EndsWithItsFatalError) {
    const Malformed& c = GetParam();
    Archive archive;
    ZoneFile zone = fixture::RoomZone();
    if (c.editZone) c.editZone(zone);
    Bytes bytes = WriteZoneFile(zone);
    if (c.editBytes) c.editBytes(bytes);
    archive.Add("BAD.ZON", bytes);
    if (c.editArchive) c.editArchive(archive);
    fixture::Engine engine(archive);
    try {
        LoadZone("BAD.ZON");
        FAIL() << c.what << ": loaded";
    } catch (const FatalErrorException& e) {
        EXPECT_EQ(e.code(), c.code) << c.what;
        EXPECT_EQ(e.message(), FatalMessage(c.code, c.name)) << c.what;
    }
    // What the failed load left behind is torn down cleanly, and a good zone loads after it.
    archive.AddZone("GOOD.ZON", fixture::RoomZone());
    // The case may have removed or damaged the palette or the sky picture, so good ones are put
    // back. Open comes after the last Add, so that the new entries are there for the next load.
    archive.Add("PAL.PAL", fixture::PaletteBytes());
    archive.Add("SKY.PIC", fixture::PictureBytes(64, 64));
    archive.Open();
    LoadZone("GOOD.ZON");
    // Four is the room's own wall count; walls left over from the failed load would raise it.
    EXPECT_EQ(world.walls.count, 4);
}

// Test names are made from the descriptions, and GoogleTest refuses duplicates, so no two
// descriptions may turn into the same name. Cases() runs while tests are being registered, so it
// cannot rely on a running engine.
INSTANTIATE_TEST_SUITE_P(Entries, MalformedEntry, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Malformed>& test) {
                             return fixture::CaseName(test.param.what);
                         });

}  // namespace
