// A zone entry (".ZON", magic "ZF6") as stored: every record field with its stored width,
// in file order. Reading checks the size against the counts; writing gives the entry's bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zavtool/byte_io.h"

struct ZoneTrack {
    std::int16_t stepCount = 0;
    std::int16_t stepTime = 0;  // whole TU
    std::int16_t stepDx[ZONE_TRACK_STEPS] = {};
    std::int16_t stepDy[ZONE_TRACK_STEPS] = {};
};

struct ZonePoint {
    std::uint32_t flags = 0;
    std::int32_t x = 0, y = 0;
    std::int16_t track = -1;
    std::int16_t nextLinked = -1;
};

struct ZoneRegion {
    std::uint32_t flags = 0;
    std::int16_t floorHeight = 0, ceilingHeight = 0;
    std::int16_t below = -1, above = -1;
    ZoneName floorTexture, ceilingTexture, handler;
    std::int16_t handlerParam = 0;
    std::int16_t tag = -1;
};

struct ZoneWall {
    std::uint32_t flags = 0;
    std::int16_t start = 0, end = 0, front = 0, back = -1;
    ZoneName upperTexture, middleTexture, lowerTexture, handler;
    std::int16_t handlerParam = 0;
    std::int16_t textureOffsetX = 0, textureOffsetY = 0;
    std::int16_t mass = 0;
    std::int16_t tag = -1;
};

// forward, side, vertical, turn
struct ZoneMotionValues {
    std::int16_t v[4] = {};
};

struct ZoneObject {
    std::uint32_t flags = 0;
    std::int16_t position = 0;
    std::int16_t angle = 0;  // degrees
    std::int16_t z = 0, radius = 0, height = 0, mass = 0;
    ZoneName texture, handler;
    std::int16_t handlerParam = 0;
    ZoneMotionValues maxSpeed, accel;
    std::int16_t tag = -1;
};

struct ZoneView {
    std::int16_t object = 0;
    std::int16_t shadeDistance = 0;
    std::int16_t screenX = 0, screenY = 0, width = 0, height = 0;
    std::int16_t angleOffset = 0;  // degrees
    std::int16_t pitch = 0;
    ZoneName handler;
    std::int16_t handlerParam = 0;
};

struct ZoneTrailer {
    FixedText<ZONE_TITLE_FIELD> title;
    ZoneName palette, backdropTexture, skyTexture, zoneHandler;
    std::int16_t skyPeriod = 0;  // degrees
    std::int16_t playerView = 0;
    ZoneMotionValues motion;  // decelerations; vertical: the fall acceleration and starting speed
};

// The header's record counts in file order; the loader reads a negative count as none.
enum ZoneKind { ZONE_TRACKS, ZONE_POINTS, ZONE_REGIONS, ZONE_WALLS, ZONE_OBJECTS, ZONE_VIEWS, ZONE_KINDS };

struct ZoneFile {
    std::uint8_t headerByte = 0;
    // A negative count stored for a kind with no records (0: the number of records).
    std::array<std::int16_t, ZONE_KINDS> negativeCounts{};
    std::vector<ZoneTrack> tracks;
    std::vector<ZonePoint> points;
    std::vector<ZoneRegion> regions;
    std::vector<ZoneWall> walls;
    std::vector<ZoneObject> objects;
    std::vector<ZoneView> views;
    ZoneTrailer trailer;
};

// Record sizes, offsets and the magic: base/formats.h.

// The zone's names of the default texture and handler.
inline ZoneName NoName() { return ZoneName::from("NO_NAME"); }

Bytes WriteZoneFile(const ZoneFile& zone);
// Names of the kinds as the header counts them: "tracks", "points", ...
extern const char* const ZONE_KIND_NAMES[ZONE_KINDS];
// Throws ToolError(1) naming `entry` when the bytes are not a zone: wrong magic or a size
// too small for the counts. Bytes after the trailer are
// allowed (the loader does not read them); their number is put in *extra.
ZoneFile ReadZoneFile(const Bytes& bytes, const std::string& entry, std::size_t* extra = nullptr);
