// The data tool writes every field where base/formats.h says the engine reads it: each
// record is filled with distinct values and every field is read back at its offset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/formats.h"
#include "zavtool/palette_file.h"
#include "zavtool/picture_file.h"
#include "zavtool/texture_file.h"
#include "zavtool/zone_file.h"

namespace {

// One expected value in the written bytes. Numbers use `value` and leave `text` null; name fields
// have width 0, use `text` and ignore `value`.
struct Field {
    const char* name;
    std::int64_t at;  // offset in the entry
    int width;        // 2 or 4 bytes, or 0 for a name field
    std::int64_t value;
    const char* text = nullptr;
};

// Returns void because a fatal GoogleTest assertion needs that. Such a failure ends only this
// function: the remaining fields are skipped, but the calling test carries on.
void ExpectFields(const Bytes& bytes, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        // Checks that the field fits before its bytes are read: a 2-byte field at offset 10 needs
        // at least 12 bytes. For a name only the first byte is required here; the comparison below
        // then reads up to the terminating zero.
        ASSERT_LE(f.at + (f.width ? f.width : 1), static_cast<std::int64_t>(bytes.size())) << f.name;
        const std::uint8_t* p = bytes.data() + f.at;
        // Two-byte fields are read as signed, so rows such as the linked point's -1 and the
        // picture's origin of -4 also check that the sign survives.
        if (f.width == 2)
            EXPECT_EQ(ReadI16(p), f.value) << f.name;
        else if (f.width == 4)
            EXPECT_EQ(ReadI32(p), f.value) << f.name;
        else
            EXPECT_STREQ(reinterpret_cast<const char*>(p), f.text) << f.name;
    }
}

// Four consecutive values from `first`: forward, side, vertical, turn.
ZoneMotionValues Motion(std::int16_t first) {
    ZoneMotionValues m;
    // Motion(50) gives 50, 51, 52, 53, so an expected value can be worked out from the first one:
    // turn is 53.
    for (int i = 0; i < 4; ++i) m.v[i] = static_cast<std::int16_t>(first + i);
    return m;
}

}  // namespace

// Puts exactly one record in every section, writes the zone and looks for each value at its
// documented offset. The numbers of a record mostly share a tens digit (regions 20s, walls 30s,
// objects 40s, views 70s), so a wrong value in a failure message hints at the record it came from.
TEST(FileFormats, ZoneFieldsLieWhereTheLoaderReadsThem) {
    ZoneFile z;
    ZoneTrack t;
    // Smaller than the index 31 filled below: the step arrays are expected in the file at full
    // length, whatever the count says.
    t.stepCount = 3;
    t.stepTime = 7;
    // Elements 0 and 31 are set in both arrays to pin their start and their stride. With two bytes
    // per step, element 31 lies 31 * 2 = 62 bytes after the first, the 62 used in the table below.
    t.stepDx[0] = 11;
    t.stepDx[31] = 12;
    t.stepDy[0] = 13;
    t.stepDy[31] = 14;
    z.tracks.push_back(t);
    // The flags have four different bytes, so a wrong byte order would show up: reversed they
    // would read 0x04030201.
    z.points.push_back({0x01020304u, 100, 200, 0, -1});
    // Filled by position, so the values must follow the member order: flags, floor and ceiling
    // height, below, above, three names, handler parameter, tag. Reordering the struct's members
    // would change what these numbers mean.
    z.regions.push_back(
        {0x10u, 21, 22, 23, 24, ZoneName::from("RFLOOR"), ZoneName::from("RCEIL"), ZoneName::from("RHAND"), 25, 26});
    ZoneWall w;
    w.flags = 0x20u;
    w.start = 31;
    w.end = 32;
    w.front = 33;
    w.back = 34;
    // Each name in the zone is different, so two swapped name fields cannot pass unnoticed.
    w.upperTexture = ZoneName::from("WUP");
    w.middleTexture = ZoneName::from("WMID");
    w.lowerTexture = ZoneName::from("WLOW");
    w.handler = ZoneName::from("WHAND");
    w.handlerParam = 35;
    w.textureOffsetX = 36;
    w.textureOffsetY = 37;
    w.mass = 38;
    w.tag = 39;
    z.walls.push_back(w);
    ZoneObject o;
    o.flags = 0x40u;
    o.position = 41;
    o.angle = 42;
    o.z = 43;
    o.radius = 44;
    o.height = 45;
    o.mass = 46;
    o.texture = ZoneName::from("OTEX");
    o.handler = ZoneName::from("OHAND");
    o.handlerParam = 47;
    // The two groups start ten apart and hold four values each, so 50 to 53 and 60 to 63 do not
    // overlap.
    o.maxSpeed = Motion(50);
    o.accel = Motion(60);
    o.tag = 48;
    z.objects.push_back(o);
    // Also filled by position: object, shade distance, screen x and y, width, height, angle
    // offset, pitch, handler, parameter.
    z.views.push_back({71, 72, 73, 74, 75, 76, 77, 78, ZoneName::from("VHAND"), 79});
    // Takes the type from the field itself, so this line need not change if the title's type does.
    z.trailer.title = decltype(z.trailer.title)::from("Title");
    z.trailer.palette = ZoneName::from("PAL");
    z.trailer.backdropTexture = ZoneName::from("BACK");
    z.trailer.skyTexture = ZoneName::from("SKY");
    z.trailer.zoneHandler = ZoneName::from("ZHAND");
    z.trailer.skyPeriod = 81;
    z.trailer.playerView = 82;
    z.trailer.motion = Motion(90);

    const Bytes b = WriteZoneFile(z);
    // Each section starts where the single record of the section before it ends. A second record
    // in any section would shift all later offsets, and these sums would then have to count it.
    const std::int64_t track = ZONE_HEADER_SIZE, point = track + ZONE_TRACK_SIZE, region = point + ZONE_POINT_SIZE,
                       wall = region + ZONE_REGION_SIZE, object = wall + ZONE_WALL_SIZE,
                       view = object + ZONE_OBJECT_SIZE, trailer = view + ZONE_VIEW_SIZE;
    // The exact length shows that the writer adds no padding and leaves no section out. It is
    // fatal because the rows below are placed by the same sums.
    ASSERT_EQ(static_cast<std::int64_t>(b.size()), trailer + ZONE_TRAILER_SIZE);
    EXPECT_EQ(std::memcmp(b.data(), ZONE_MAGIC, ENTRY_MAGIC_SIZE), 0);
    // Every count is 1 because each section got one record. The motion rows sample rather than
    // repeat: the object's top speed checks forward and turn, its acceleration checks side and
    // vertical, so together they cover all four components.
    ExpectFields(b, {
                        {"track count", ZONE_TRACK_COUNT, 2, 1},
                        {"point count", ZONE_POINT_COUNT, 2, 1},
                        {"region count", ZONE_REGION_COUNT, 2, 1},
                        {"wall count", ZONE_WALL_COUNT, 2, 1},
                        {"object count", ZONE_OBJECT_COUNT, 2, 1},
                        {"view count", ZONE_VIEW_COUNT, 2, 1},
                        {"track steps", track + ZONE_TRACK_STEP_COUNT, 2, 3},
                        {"track time", track + ZONE_TRACK_STEP_TIME, 2, 7},
                        {"track dx 0", track + ZONE_TRACK_STEP_DX, 2, 11},
                        {"track dx 31", track + ZONE_TRACK_STEP_DX + 62, 2, 12},
                        {"track dy 0", track + ZONE_TRACK_STEP_DY, 2, 13},
                        {"track dy 31", track + ZONE_TRACK_STEP_DY + 62, 2, 14},
                        {"point flags", point + ZONE_POINT_FLAGS, 4, 0x01020304},
                        {"point x", point + ZONE_POINT_X, 4, 100},
                        {"point y", point + ZONE_POINT_Y, 4, 200},
                        {"point track", point + ZONE_POINT_TRACK, 2, 0},
                        {"point linked", point + ZONE_POINT_NEXT_LINKED, 2, -1},
                        {"region flags", region + ZONE_REGION_FLAGS, 4, 0x10},
                        {"region floor", region + ZONE_REGION_FLOOR_HEIGHT, 2, 21},
                        {"region ceiling", region + ZONE_REGION_CEILING_HEIGHT, 2, 22},
                        {"region below", region + ZONE_REGION_BELOW, 2, 23},
                        {"region above", region + ZONE_REGION_ABOVE, 2, 24},
                        {"region floor texture", region + ZONE_REGION_FLOOR_TEXTURE, 0, 0, "RFLOOR"},
                        {"region ceiling texture", region + ZONE_REGION_CEILING_TEXTURE, 0, 0, "RCEIL"},
                        {"region handler", region + ZONE_REGION_HANDLER, 0, 0, "RHAND"},
                        {"region param", region + ZONE_REGION_HANDLER_PARAM, 2, 25},
                        {"region tag", region + ZONE_REGION_TAG, 2, 26},
                        {"wall flags", wall + ZONE_WALL_FLAGS, 4, 0x20},
                        {"wall start", wall + ZONE_WALL_START, 2, 31},
                        {"wall end", wall + ZONE_WALL_END, 2, 32},
                        {"wall front", wall + ZONE_WALL_FRONT, 2, 33},
                        {"wall back", wall + ZONE_WALL_BACK, 2, 34},
                        {"wall upper", wall + ZONE_WALL_UPPER_TEXTURE, 0, 0, "WUP"},
                        {"wall middle", wall + ZONE_WALL_MIDDLE_TEXTURE, 0, 0, "WMID"},
                        {"wall lower", wall + ZONE_WALL_LOWER_TEXTURE, 0, 0, "WLOW"},
                        {"wall handler", wall + ZONE_WALL_HANDLER, 0, 0, "WHAND"},
                        {"wall param", wall + ZONE_WALL_HANDLER_PARAM, 2, 35},
                        {"wall offset x", wall + ZONE_WALL_TEXTURE_OFFSET_X, 2, 36},
                        {"wall offset y", wall + ZONE_WALL_TEXTURE_OFFSET_Y, 2, 37},
                        {"wall mass", wall + ZONE_WALL_MASS, 2, 38},
                        {"wall tag", wall + ZONE_WALL_TAG, 2, 39},
                        {"object flags", object + ZONE_OBJECT_FLAGS, 4, 0x40},
                        {"object position", object + ZONE_OBJECT_POSITION, 2, 41},
                        {"object angle", object + ZONE_OBJECT_ANGLE, 2, 42},
                        {"object z", object + ZONE_OBJECT_Z, 2, 43},
                        {"object radius", object + ZONE_OBJECT_RADIUS, 2, 44},
                        {"object height", object + ZONE_OBJECT_HEIGHT, 2, 45},
                        {"object mass", object + ZONE_OBJECT_MASS, 2, 46},
                        {"object texture", object + ZONE_OBJECT_TEXTURE, 0, 0, "OTEX"},
                        {"object handler", object + ZONE_OBJECT_HANDLER, 0, 0, "OHAND"},
                        {"object param", object + ZONE_OBJECT_HANDLER_PARAM, 2, 47},
                        {"object max forward", object + ZONE_OBJECT_MAX_SPEED + ZONE_MOTION_FORWARD, 2, 50},
                        {"object max turn", object + ZONE_OBJECT_MAX_SPEED + ZONE_MOTION_TURN, 2, 53},
                        {"object accel side", object + ZONE_OBJECT_ACCEL + ZONE_MOTION_SIDE, 2, 61},
                        {"object accel vertical", object + ZONE_OBJECT_ACCEL + ZONE_MOTION_VERTICAL, 2, 62},
                        {"object tag", object + ZONE_OBJECT_TAG, 2, 48},
                        {"view object", view + ZONE_VIEW_OBJECT, 2, 71},
                        {"view shade", view + ZONE_VIEW_SHADE_DISTANCE, 2, 72},
                        {"view x", view + ZONE_VIEW_SCREEN_X, 2, 73},
                        {"view y", view + ZONE_VIEW_SCREEN_Y, 2, 74},
                        {"view width", view + ZONE_VIEW_WIDTH, 2, 75},
                        {"view height", view + ZONE_VIEW_HEIGHT, 2, 76},
                        {"view angle", view + ZONE_VIEW_ANGLE_OFFSET, 2, 77},
                        {"view pitch", view + ZONE_VIEW_PITCH, 2, 78},
                        {"view handler", view + ZONE_VIEW_HANDLER, 0, 0, "VHAND"},
                        {"view param", view + ZONE_VIEW_HANDLER_PARAM, 2, 79},
                        {"title", trailer + ZONE_TRAILER_TITLE, 0, 0, "Title"},
                        {"palette", trailer + ZONE_TRAILER_PALETTE, 0, 0, "PAL"},
                        {"backdrop", trailer + ZONE_TRAILER_BACKDROP, 0, 0, "BACK"},
                        {"sky", trailer + ZONE_TRAILER_SKY, 0, 0, "SKY"},
                        {"zone handler", trailer + ZONE_TRAILER_HANDLER, 0, 0, "ZHAND"},
                        {"sky period", trailer + ZONE_TRAILER_SKY_PERIOD, 2, 81},
                        {"player view", trailer + ZONE_TRAILER_PLAYER_VIEW, 2, 82},
                        {"motion forward", trailer + ZONE_TRAILER_MOTION + ZONE_MOTION_FORWARD, 2, 90},
                        {"motion turn", trailer + ZONE_TRAILER_MOTION + ZONE_MOTION_TURN, 2, 93},
                    });
}

TEST(FileFormats, TextureFieldsLieWhereTheLoaderReadsThem) {
    TexFile t;
    TexFrameSet f;
    f.pictures[0] = PictureName::from("FIRST");
    // First and last direction are set, so both the start of the array and the distance between
    // its elements are checked.
    f.pictures[TEX_DIRECTIONS - 1] = PictureName::from("LAST");
    // Different nonzero values, so the first and last flag cannot be mistaken for each other or
    // for an unset one.
    f.mirrored[0] = 1;
    f.mirrored[TEX_DIRECTIONS - 1] = 2;
    // Two identical frame sets, of which only the second is inspected: its fields are found only
    // if the first one takes exactly TEX_FRAMESET_SIZE bytes.
    t.frameSets = {f, f};
    // Frame set 1, duration 5, next step 0. The frame set index refers to the second of the two
    // above.
    t.steps = {{1, 5, 0}};
    t.actions[0].firstStep = 0;
    // Two different bytes, so a swapped order would read 0x0201 instead of 0x0102.
    t.actions[TEX_ACTIONS - 1].firstStep = 0x0102;
    const Bytes b = WriteTexFile(t);
    // The layout is header, frame sets, steps, actions. The factor 2 is the number of frame sets
    // pushed above and must change with it.
    const std::int64_t second = TEX_HEADER_SIZE + TEX_FRAMESET_SIZE, step = TEX_HEADER_SIZE + 2 * TEX_FRAMESET_SIZE,
                       actions = step + TEX_STEP_SIZE;
    // The action table is written in full, TEX_ACTIONS records, although only its first and last
    // are set here.
    ASSERT_EQ(static_cast<std::int64_t>(b.size()), actions + TEX_ACTIONS * TEX_ACTION_SIZE);
    EXPECT_EQ(std::memcmp(b.data(), TEX_MAGIC, ENTRY_MAGIC_SIZE), 0);
    // The last picture lies TEX_DIRECTIONS - 1 name fields after the first, and the last action is
    // reached by the same kind of stride.
    ExpectFields(
        b, {
               {"frame sets", TEX_FRAME_SET_COUNT, 2, 2},
               {"steps", TEX_STEP_COUNT, 2, 1},
               {"first picture", second + TEX_FRAMESET_PICTURES, 0, 0, "FIRST"},
               {"last picture", second + TEX_FRAMESET_PICTURES + TEX_NAME_FIELD * (TEX_DIRECTIONS - 1), 0, 0, "LAST"},
               {"step frame set", step + TEX_STEP_FRAME_SET, 2, 1},
               {"step duration", step + TEX_STEP_DURATION, 2, 5},
               {"step next", step + TEX_STEP_NEXT, 2, 0},
               {"last action", actions + TEX_ACTION_SIZE * (TEX_ACTIONS - 1) + TEX_ACTION_FIRST_STEP, 2, 0x0102},
           });
    // The mirror flags take one byte each, a width ExpectFields does not handle, so they are
    // compared directly.
    EXPECT_EQ(b[static_cast<std::size_t>(second + TEX_FRAMESET_MIRRORED)], 1);
    EXPECT_EQ(b[static_cast<std::size_t>(second + TEX_FRAMESET_MIRRORED + TEX_DIRECTIONS - 1)], 2);
}

TEST(FileFormats, PictureAndPaletteHeadersLieWhereTheLoadersReadThem) {
    // Height and width differ so that swapping them would be noticed.
    PicFile p;
    p.height = 2;
    p.width = 3;
    // Negative, to check that origins are stored as signed values.
    p.originY = -4;
    p.originX = 5;
    p.heightShift = 1;
    // One byte per pixel: 2 rows of 3 make the 6 bytes that follow the header.
    p.pixels = {1, 2, 3, 4, 5, 6};
    const Bytes pic = WritePicFile(p);
    ASSERT_EQ(pic.size(), std::size_t{PIC_HEADER_SIZE} + 6);
    EXPECT_EQ(std::memcmp(pic.data(), PIC_MAGIC, ENTRY_MAGIC_SIZE), 0);
    ExpectFields(pic, {{"height", PIC_HEIGHT, 2, 2},
                       {"width", PIC_WIDTH, 2, 3},
                       {"origin y", PIC_ORIGIN_Y, 2, -4},
                       {"origin x", PIC_ORIGIN_X, 2, 5},
                       {"height shift", PIC_HEIGHT_SHIFT, 2, 1}});
    // The first pixel comes right behind the header, stored as it is.
    EXPECT_EQ(pic[PIC_HEADER_SIZE], 1);

    // Marks the first byte of each block with its own value, 7 to 10, so that four single-byte
    // checks below locate the colours, sky shades, maps and mix table.
    PalFile l;
    l.levels = 2;
    l.shades = 3;
    l.colours[0] = 7;
    l.skyShade[0] = 8;
    // One map for each pair of level and shade, 2 * 3 = 6 in all. The later size and offset checks
    // rely on that 6.
    l.maps.assign(std::size_t{2} * 3 * PAL_MAP_SIZE, 0);
    l.maps[0] = 9;
    l.mix.assign(PAL_MIX_SIZE, 0);
    l.mix[0] = 10;
    const Bytes pal = WritePalFile(l);
    // The colours and sky shades count as part of the header here; only the maps and the mix table
    // come after it.
    ASSERT_EQ(pal.size(), std::size_t{PAL_HEADER_SIZE} + 6 * PAL_MAP_SIZE + PAL_MIX_SIZE);
    EXPECT_EQ(std::memcmp(pal.data(), PAL_MAGIC, ENTRY_MAGIC_SIZE), 0);
    ExpectFields(pal, {{"levels", PAL_LEVELS, 2, 2}, {"shades", PAL_SHADES, 2, 3}});
    EXPECT_EQ(pal[PAL_COLOURS], 7);
    EXPECT_EQ(pal[PAL_SKY_SHADE], 8);
    EXPECT_EQ(pal[PAL_HEADER_SIZE], 9);
    // The mix table starts after all six maps, so this offset moves with the number of levels and
    // shades.
    EXPECT_EQ(pal[PAL_HEADER_SIZE + 6 * PAL_MAP_SIZE], 10);
}
