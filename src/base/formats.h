// The stored layout of every file kind: record sizes, field offsets (in bytes from the
// start of the record) and magics. The engine's loaders and the data tool's readers and
// writers both use these; a file format changes here or nowhere. Every field is
// little-endian (base/bytes.h); names are zero-terminated within their field.
#pragma once
#include <cstdint>

// ---- Entries of the archive: a three-letter magic, then one header byte ----

constexpr std::int32_t ENTRY_MAGIC_SIZE = 3;
constexpr std::int32_t ENTRY_HEADER_BYTE = 3;

// ---- Zone (".ZON") ----

inline constexpr char ZONE_MAGIC[] = "ZF6";
constexpr std::int32_t ZONE_NAME_FIELD = 9;    // texture, handler and palette names
constexpr std::int32_t ZONE_TITLE_FIELD = 24;  // the trailer's title

// Header: magic, header byte, then the record counts (int16 each) in file order, which is
// also the order of the records after the header.
constexpr std::int32_t ZONE_HEADER_SIZE = 16;
constexpr std::int32_t ZONE_TRACK_COUNT = 4;
constexpr std::int32_t ZONE_POINT_COUNT = 6;
constexpr std::int32_t ZONE_REGION_COUNT = 8;
constexpr std::int32_t ZONE_WALL_COUNT = 10;
constexpr std::int32_t ZONE_OBJECT_COUNT = 12;
constexpr std::int32_t ZONE_VIEW_COUNT = 14;

// Track: a step count, a step time and up to 32 steps of (dx, dy).
constexpr std::int32_t ZONE_TRACK_SIZE = 132;
constexpr std::int32_t ZONE_TRACK_STEPS = 32;
constexpr std::int32_t ZONE_TRACK_STEP_COUNT = 0;  // int16
constexpr std::int32_t ZONE_TRACK_STEP_TIME = 2;   // int16, whole time units
constexpr std::int32_t ZONE_TRACK_STEP_DX = 4;     // int16[32]
constexpr std::int32_t ZONE_TRACK_STEP_DY = 68;    // int16[32]

constexpr std::int32_t ZONE_POINT_SIZE = 16;
constexpr std::int32_t ZONE_POINT_FLAGS = 0;         // uint32
constexpr std::int32_t ZONE_POINT_X = 4;             // int32, whole units
constexpr std::int32_t ZONE_POINT_Y = 8;             // int32, whole units
constexpr std::int32_t ZONE_POINT_TRACK = 12;        // int16 track index, -1: none
constexpr std::int32_t ZONE_POINT_NEXT_LINKED = 14;  // int16 point index, -1: none

constexpr std::int32_t ZONE_REGION_SIZE = 43;
constexpr std::int32_t ZONE_REGION_FLAGS = 0;             // uint32
constexpr std::int32_t ZONE_REGION_FLOOR_HEIGHT = 4;      // int16
constexpr std::int32_t ZONE_REGION_CEILING_HEIGHT = 6;    // int16
constexpr std::int32_t ZONE_REGION_BELOW = 8;             // int16 region index, -1: none
constexpr std::int32_t ZONE_REGION_ABOVE = 10;            // int16 region index, -1: none
constexpr std::int32_t ZONE_REGION_FLOOR_TEXTURE = 12;    // name
constexpr std::int32_t ZONE_REGION_CEILING_TEXTURE = 21;  // name
constexpr std::int32_t ZONE_REGION_HANDLER = 30;          // name
constexpr std::int32_t ZONE_REGION_HANDLER_PARAM = 39;    // int16
constexpr std::int32_t ZONE_REGION_TAG = 41;              // int16

constexpr std::int32_t ZONE_WALL_SIZE = 58;
constexpr std::int32_t ZONE_WALL_FLAGS = 0;              // uint32
constexpr std::int32_t ZONE_WALL_START = 4;              // int16 point index
constexpr std::int32_t ZONE_WALL_END = 6;                // int16 point index
constexpr std::int32_t ZONE_WALL_FRONT = 8;              // int16 region index
constexpr std::int32_t ZONE_WALL_BACK = 10;              // int16 region index, -1: none
constexpr std::int32_t ZONE_WALL_UPPER_TEXTURE = 12;     // name
constexpr std::int32_t ZONE_WALL_MIDDLE_TEXTURE = 21;    // name
constexpr std::int32_t ZONE_WALL_LOWER_TEXTURE = 30;     // name
constexpr std::int32_t ZONE_WALL_HANDLER = 39;           // name
constexpr std::int32_t ZONE_WALL_HANDLER_PARAM = 48;     // int16
constexpr std::int32_t ZONE_WALL_TEXTURE_OFFSET_X = 50;  // int16
constexpr std::int32_t ZONE_WALL_TEXTURE_OFFSET_Y = 52;  // int16
constexpr std::int32_t ZONE_WALL_MASS = 54;              // int16
constexpr std::int32_t ZONE_WALL_TAG = 56;               // int16

// Motion values: four int16, forward, side, vertical and turn (degrees).
constexpr std::int32_t ZONE_MOTION_SIZE = 8;
constexpr std::int32_t ZONE_MOTION_FORWARD = 0;
constexpr std::int32_t ZONE_MOTION_SIDE = 2;
constexpr std::int32_t ZONE_MOTION_VERTICAL = 4;
constexpr std::int32_t ZONE_MOTION_TURN = 6;

constexpr std::int32_t ZONE_OBJECT_SIZE = 54;
constexpr std::int32_t ZONE_OBJECT_FLAGS = 0;           // uint32
constexpr std::int32_t ZONE_OBJECT_POSITION = 4;        // int16 point index
constexpr std::int32_t ZONE_OBJECT_ANGLE = 6;           // int16 degrees
constexpr std::int32_t ZONE_OBJECT_Z = 8;               // int16
constexpr std::int32_t ZONE_OBJECT_RADIUS = 10;         // int16
constexpr std::int32_t ZONE_OBJECT_HEIGHT = 12;         // int16
constexpr std::int32_t ZONE_OBJECT_MASS = 14;           // int16
constexpr std::int32_t ZONE_OBJECT_TEXTURE = 16;        // name
constexpr std::int32_t ZONE_OBJECT_HANDLER = 25;        // name
constexpr std::int32_t ZONE_OBJECT_HANDLER_PARAM = 34;  // int16
constexpr std::int32_t ZONE_OBJECT_MAX_SPEED = 36;      // motion values
constexpr std::int32_t ZONE_OBJECT_ACCEL = 44;          // motion values
constexpr std::int32_t ZONE_OBJECT_TAG = 52;            // int16

// The screen a zone's views are laid out for (a larger screen shows the layout magnified).
constexpr std::int32_t ZONE_LAYOUT_WIDTH = 320;
constexpr std::int32_t ZONE_LAYOUT_HEIGHT = 200;
constexpr std::int32_t ZONE_VIEW_SIZE = 27;
constexpr std::int32_t ZONE_VIEW_OBJECT = 0;          // int16 object index
constexpr std::int32_t ZONE_VIEW_SHADE_DISTANCE = 2;  // int16
constexpr std::int32_t ZONE_VIEW_SCREEN_X = 4;        // int16, -1: not on the screen
constexpr std::int32_t ZONE_VIEW_SCREEN_Y = 6;        // int16, -1: not on the screen
constexpr std::int32_t ZONE_VIEW_WIDTH = 8;           // int16
constexpr std::int32_t ZONE_VIEW_HEIGHT = 10;         // int16
constexpr std::int32_t ZONE_VIEW_ANGLE_OFFSET = 12;   // int16 degrees
constexpr std::int32_t ZONE_VIEW_PITCH = 14;          // int16
constexpr std::int32_t ZONE_VIEW_HANDLER = 16;        // name
constexpr std::int32_t ZONE_VIEW_HANDLER_PARAM = 25;  // int16

constexpr std::int32_t ZONE_TRAILER_SIZE = 72;
constexpr std::int32_t ZONE_TRAILER_TITLE = 0;         // ZONE_TITLE_FIELD bytes
constexpr std::int32_t ZONE_TRAILER_PALETTE = 24;      // name
constexpr std::int32_t ZONE_TRAILER_BACKDROP = 33;     // name
constexpr std::int32_t ZONE_TRAILER_SKY = 42;          // name
constexpr std::int32_t ZONE_TRAILER_HANDLER = 51;      // name
constexpr std::int32_t ZONE_TRAILER_SKY_PERIOD = 60;   // int16 degrees
constexpr std::int32_t ZONE_TRAILER_PLAYER_VIEW = 62;  // int16 view index
constexpr std::int32_t ZONE_TRAILER_MOTION = 64;       // motion values

// ---- Texture (".TEX") ----

inline constexpr char TEX_MAGIC[] = "TX6";
constexpr std::int32_t TEX_NAME_FIELD = 10;  // picture names
constexpr std::int32_t TEX_DIRECTIONS = 16;
constexpr std::int32_t TEX_ACTIONS = 16;

// Header: magic, header byte, the frame-set and step counts (uint16 each); then the
// frame sets, the steps and the TEX_ACTIONS actions.
constexpr std::int32_t TEX_HEADER_SIZE = 8;
constexpr std::int32_t TEX_FRAME_SET_COUNT = 4;
constexpr std::int32_t TEX_STEP_COUNT = 6;

constexpr std::int32_t TEX_FRAMESET_SIZE = 176;
constexpr std::int32_t TEX_FRAMESET_PICTURES = 0;    // TEX_DIRECTIONS names
constexpr std::int32_t TEX_FRAMESET_MIRRORED = 160;  // TEX_DIRECTIONS bytes

constexpr std::int32_t TEX_STEP_SIZE = 6;
constexpr std::int32_t TEX_STEP_FRAME_SET = 0;  // uint16 frame-set index
constexpr std::int32_t TEX_STEP_DURATION = 2;   // uint16, whole time units
constexpr std::int32_t TEX_STEP_NEXT = 4;       // uint16 step index

constexpr std::int32_t TEX_ACTION_SIZE = 14;
constexpr std::int32_t TEX_ACTION_FIRST_STEP = 0;  // uint16 step index; the rest is unused

// ---- Picture (".PIC"): the header, then width x height pixels column by column ----

inline constexpr char PIC_MAGIC[] = "PC2";
constexpr std::int32_t PIC_HEADER_SIZE = 14;
constexpr std::int32_t PIC_HEIGHT = 4;         // int16
constexpr std::int32_t PIC_WIDTH = 6;          // int16
constexpr std::int32_t PIC_ORIGIN_Y = 8;       // int16
constexpr std::int32_t PIC_ORIGIN_X = 10;      // int16
constexpr std::int32_t PIC_HEIGHT_SHIFT = 12;  // int16: the smallest k with 2^k >= height

// ---- Palette (".PAL"): the header, then levels x shades maps and the mix table ----

inline constexpr char PAL_MAGIC[] = "PL3";
constexpr std::int32_t PAL_MAX_LEVELS = 32;
constexpr std::int32_t PAL_LEVELS = 4;         // uint16
constexpr std::int32_t PAL_SHADES = 6;         // uint16: maps per level
constexpr std::int32_t PAL_COLOURS = 8;        // 256 x (red, green, blue), 6 bits each
constexpr std::int32_t PAL_SKY_SHADE = 776;    // PAL_MAX_LEVELS bytes: the sky's map per level
constexpr std::int32_t PAL_HEADER_SIZE = 808;  // where the maps start
constexpr std::int32_t PAL_MAP_SIZE = 256;
constexpr std::int32_t PAL_MIX_SIZE = 65536;  // [source * 256 + destination]

// ---- Archive (".DAT"): the header, the data area, then the directory ----

// "DT1" and its terminating zero byte.
inline constexpr char ARCHIVE_MAGIC[4] = {'D', 'T', '1', '\0'};
constexpr std::int32_t ARCHIVE_HEADER_SIZE = 12;
constexpr std::int32_t ARCHIVE_ENTRY_COUNT = 4;       // int32
constexpr std::int32_t ARCHIVE_DIRECTORY_OFFSET = 8;  // int32, also the end of the data area

constexpr std::int32_t ARCHIVE_ENTRY_SIZE = 24;
constexpr std::int32_t ARCHIVE_ENTRY_NAME = 0;     // ARCHIVE_NAME_SIZE bytes, upper case, NUL-padded
constexpr std::int32_t ARCHIVE_ENTRY_OFFSET = 16;  // int32 file offset of the first data byte
constexpr std::int32_t ARCHIVE_ENTRY_LENGTH = 20;  // int32 size in bytes
constexpr std::int32_t ARCHIVE_NAME_SIZE = 16;     // at most 15 characters and a NUL
constexpr std::int32_t ARCHIVE_NAME_MAX = ARCHIVE_NAME_SIZE - 1;
// Every data byte is stored XOR-ed with this key.
constexpr std::uint8_t ARCHIVE_KEY = 0x5A;

// ---- Sound effect (".SFX"): the header, then the effect's parameters ----
// The parameters are int32 each, in thousandths of their unit, in the order of
// sound/effect.h's table; an entry with fewer leaves the rest at their defaults.

inline constexpr char SFX_MAGIC[] = "SX1";
constexpr std::int32_t SFX_HEADER_SIZE = 6;
constexpr std::int32_t SFX_COUNT = 4;  // int16: parameters that follow
constexpr std::int32_t SFX_VALUE_SIZE = 4;

// ---- A zone's sounds (".ZSN", beside the ".ZON" of the same name) ----
// The effects a zone names for its regions, walls and objects, and the regions' ambient
// loops; the zone file itself holds none of it.

inline constexpr char ZSN_MAGIC[] = "ZS1";
constexpr std::int32_t ZSN_HEADER_SIZE = 6;
constexpr std::int32_t ZSN_COUNT = 4;  // int16: records that follow
constexpr std::int32_t ZSN_RECORD_SIZE = 16;
constexpr std::int32_t ZSN_KIND = 0;   // uint8: 1 region, 2 wall, 3 object
constexpr std::int32_t ZSN_SLOT = 1;   // uint8: 0 start, 1 move, 2 stop, 3 ambient
constexpr std::int32_t ZSN_INDEX = 2;  // int16: the record's index in the zone
constexpr std::int32_t ZSN_NAME = 4;   // the effect's name, NUL-terminated
constexpr std::int32_t ZSN_NAME_FIELD = 12;

// ---- The most bytes an entry of each kind can need, from the ranges of its counts ----
// (int16 record counts of a zone, uint16 counts of a texture, int16 picture sides, at most
// PAL_MAX_LEVELS levels of up to 65535 maps). Readers that take entries whole refuse a
// larger one before reading it.

constexpr std::int64_t ZONE_SIZE_MAX = ZONE_HEADER_SIZE +
                                       std::int64_t{INT16_MAX} * (ZONE_TRACK_SIZE + ZONE_POINT_SIZE + ZONE_REGION_SIZE +
                                                                  ZONE_WALL_SIZE + ZONE_OBJECT_SIZE + ZONE_VIEW_SIZE) +
                                       ZONE_TRAILER_SIZE;
constexpr std::int64_t TEX_SIZE_MAX =
    TEX_HEADER_SIZE + std::int64_t{UINT16_MAX} * (TEX_FRAMESET_SIZE + TEX_STEP_SIZE) + TEX_ACTIONS * TEX_ACTION_SIZE;
constexpr std::int64_t PIC_SIZE_MAX = PIC_HEADER_SIZE + std::int64_t{INT16_MAX} * INT16_MAX;
constexpr std::int64_t PAL_SIZE_MAX =
    PAL_HEADER_SIZE + std::int64_t{UINT16_MAX} * PAL_MAP_SIZE * PAL_MAX_LEVELS + PAL_MIX_SIZE;
constexpr std::int64_t SFX_SIZE_MAX = SFX_HEADER_SIZE + std::int64_t{INT16_MAX} * SFX_VALUE_SIZE;
constexpr std::int64_t ZSN_SIZE_MAX = ZSN_HEADER_SIZE + std::int64_t{UINT16_MAX} * ZSN_RECORD_SIZE;
// Any other entry (the maths tables, a script): the largest of the kinds above.
constexpr std::int64_t ENTRY_SIZE_MAX = PIC_SIZE_MAX > PAL_SIZE_MAX ? PIC_SIZE_MAX : PAL_SIZE_MAX;
static_assert(ENTRY_SIZE_MAX >= ZONE_SIZE_MAX && ENTRY_SIZE_MAX >= TEX_SIZE_MAX);

// ---- The sizes above, added up from their fields ----

static_assert(ZONE_TRACK_STEP_DY + 2 * ZONE_TRACK_STEPS == ZONE_TRACK_SIZE);
static_assert(ZONE_POINT_NEXT_LINKED + 2 == ZONE_POINT_SIZE);
static_assert(ZONE_REGION_TAG + 2 == ZONE_REGION_SIZE);
static_assert(ZONE_WALL_TAG + 2 == ZONE_WALL_SIZE);
static_assert(ZONE_OBJECT_TAG + 2 == ZONE_OBJECT_SIZE);
static_assert(ZONE_VIEW_HANDLER_PARAM + 2 == ZONE_VIEW_SIZE);
static_assert(ZONE_TRAILER_MOTION + ZONE_MOTION_SIZE == ZONE_TRAILER_SIZE);
static_assert(ZONE_VIEW_COUNT + 2 == ZONE_HEADER_SIZE);
static_assert(TEX_FRAMESET_MIRRORED + TEX_DIRECTIONS == TEX_FRAMESET_SIZE);
static_assert(TEX_FRAMESET_PICTURES + TEX_NAME_FIELD * TEX_DIRECTIONS == TEX_FRAMESET_MIRRORED);
static_assert(TEX_STEP_NEXT + 2 == TEX_STEP_SIZE);
static_assert(PIC_HEIGHT_SHIFT + 2 == PIC_HEADER_SIZE);
static_assert(PAL_COLOURS + 768 == PAL_SKY_SHADE && PAL_SKY_SHADE + PAL_MAX_LEVELS == PAL_HEADER_SIZE);
static_assert(ZSN_NAME + ZSN_NAME_FIELD == ZSN_RECORD_SIZE);
static_assert(ARCHIVE_ENTRY_LENGTH + 4 == ARCHIVE_ENTRY_SIZE && ARCHIVE_NAME_SIZE == ARCHIVE_ENTRY_OFFSET);
