// Reading and writing zone entries field by field.
#include "zavtool/zone_file.h"

#include "zavtool/commands.h"

// Converts zone entries between stored bytes and a ZoneFile, one field at a time. Both directions
// walk the same sequence: the start of the entry, the header byte, six counts, the records kind by
// kind, then the trailer. Nothing in the data marks one field from the next, so WriteZoneFile and
// ReadZoneFile must change together, along with the record sizes behind the reader's length check.
// Records refer to one another by vector index, and these indices pass through unchecked.
const char* const ZONE_KIND_NAMES[ZONE_KINDS] = {"tracks", "points", "regions", "walls", "objects", "views"};

// The four values go out in array order with no count before them; ReadMotion takes them back in
// the same order.
static void WriteMotion(ByteWriter& w, const ZoneMotionValues& m) {
    for (std::int16_t v : m.v) w.i16(v);
}

Bytes WriteZoneFile(const ZoneFile& z) {
    ByteWriter w;
    WriteEntryStart(w, ZONE_MAGIC, z.headerByte);
    const std::size_t sizes[ZONE_KINDS] = {z.tracks.size(), z.points.size(),  z.regions.size(),
                                           z.walls.size(),  z.objects.size(), z.views.size()};
    // A stored negative count is written back only while its kind is still empty: 0 walls with a
    // stored -1 give -1, but 3 walls give 3 whatever was stored. So an untouched zone keeps its
    // bytes, and added records still count.
    for (int k = 0; k < ZONE_KINDS; ++k)
        w.i16(sizes[k] == 0 && z.negativeCounts[static_cast<std::size_t>(k)] < 0
                  ? z.negativeCounts[static_cast<std::size_t>(k)]
                  : static_cast<std::int16_t>(sizes[k]));
    for (const ZoneTrack& t : z.tracks) {
        w.i16(t.stepCount);
        w.i16(t.stepTime);
        // Both step arrays are stored at full length whatever stepCount says, which keeps the
        // track record a fixed size. The dx values all come before the dy values.
        for (std::int16_t v : t.stepDx) w.i16(v);
        for (std::int16_t v : t.stepDy) w.i16(v);
    }
    // Records go out in vector order, because walls and objects name their points by position in
    // this list; reordering it would mean renumbering those indices.
    for (const ZonePoint& p : z.points) {
        w.u32(p.flags);
        w.i32(p.x);
        w.i32(p.y);
        w.i16(p.track);
        w.i16(p.nextLinked);
    }
    for (const ZoneRegion& r : z.regions) {
        w.u32(r.flags);
        w.i16(r.floorHeight);
        w.i16(r.ceilingHeight);
        w.i16(r.below);
        w.i16(r.above);
        w.text(r.floorTexture);
        w.text(r.ceilingTexture);
        w.text(r.handler);
        w.i16(r.handlerParam);
        w.i16(r.tag);
    }
    for (const ZoneWall& l : z.walls) {
        w.u32(l.flags);
        w.i16(l.start);
        w.i16(l.end);
        w.i16(l.front);
        w.i16(l.back);
        w.text(l.upperTexture);
        w.text(l.middleTexture);
        w.text(l.lowerTexture);
        w.text(l.handler);
        w.i16(l.handlerParam);
        w.i16(l.textureOffsetX);
        w.i16(l.textureOffsetY);
        w.i16(l.mass);
        w.i16(l.tag);
    }
    for (const ZoneObject& o : z.objects) {
        w.u32(o.flags);
        w.i16(o.position);
        w.i16(o.angle);
        w.i16(o.z);
        w.i16(o.radius);
        w.i16(o.height);
        w.i16(o.mass);
        w.text(o.texture);
        w.text(o.handler);
        w.i16(o.handlerParam);
        WriteMotion(w, o.maxSpeed);
        WriteMotion(w, o.accel);
        w.i16(o.tag);
    }
    for (const ZoneView& v : z.views) {
        w.i16(v.object);
        w.i16(v.shadeDistance);
        w.i16(v.screenX);
        w.i16(v.screenY);
        w.i16(v.width);
        w.i16(v.height);
        w.i16(v.angleOffset);
        w.i16(v.pitch);
        w.text(v.handler);
        w.i16(v.handlerParam);
    }
    const ZoneTrailer& t = z.trailer;
    w.text(t.title);
    w.text(t.palette);
    w.text(t.backdropTexture);
    w.text(t.skyTexture);
    w.text(t.zoneHandler);
    w.i16(t.skyPeriod);
    w.i16(t.playerView);
    WriteMotion(w, t.motion);
    return w.out;
}

static ZoneMotionValues ReadMotion(ByteReader& r) {
    ZoneMotionValues m;
    for (std::int16_t& v : m.v) v = r.i16();
    return m;
}

ZoneFile ReadZoneFile(const Bytes& bytes, const std::string& entry, std::size_t* extra) {
    ByteReader r = ReadEntryStart(bytes, ZONE_HEADER_SIZE, ZONE_MAGIC, "zone", entry);
    ZoneFile z;
    z.headerByte = r.u8();
    std::int16_t counts[ZONE_KINDS];
    for (int i = 0; i < ZONE_KINDS; ++i) {
        counts[i] = r.i16();
        // A negative count means no records. It is kept for writing and replaced by 0, as a
        // negative number would spoil the size sum and the resize calls below.
        if (counts[i] < 0) {
            z.negativeCounts[static_cast<std::size_t>(i)] = counts[i];
            counts[i] = 0;
        }
    }
    std::size_t expected = ZONE_HEADER_SIZE + ZONE_TRACK_SIZE * counts[0] + ZONE_POINT_SIZE * counts[1] +
                           ZONE_REGION_SIZE * counts[2] + ZONE_WALL_SIZE * counts[3] + ZONE_OBJECT_SIZE * counts[4] +
                           ZONE_VIEW_SIZE * counts[5] + ZONE_TRAILER_SIZE;
    // This comes before any record is allocated or read, so counts larger than the data end in an
    // error here. With every count at 0, the header and trailer must still fit.
    if (bytes.size() < expected)
        throw ToolError(TOOL_PROBLEMS, entry + ": " + std::to_string(bytes.size()) + " bytes, but its counts need " +
                                           std::to_string(expected));
    // The check above keeps this difference from going below zero. A caller that passes null is
    // not told of surplus bytes.
    if (extra) *extra = bytes.size() - expected;
    z.tracks.resize(static_cast<std::size_t>(counts[0]));
    for (ZoneTrack& t : z.tracks) {
        t.stepCount = r.i16();
        t.stepTime = r.i16();
        for (std::int16_t& v : t.stepDx) v = r.i16();
        for (std::int16_t& v : t.stepDy) v = r.i16();
    }
    z.points.resize(static_cast<std::size_t>(counts[1]));
    for (ZonePoint& p : z.points) {
        // A point takes 4 + 4 + 4 + 2 + 2 = 16 bytes; reading a field at another width would shift
        // everything after it.
        p.flags = r.u32();
        p.x = r.i32();
        p.y = r.i32();
        p.track = r.i16();
        p.nextLinked = r.i16();
    }
    z.regions.resize(static_cast<std::size_t>(counts[2]));
    for (ZoneRegion& g : z.regions) {
        g.flags = r.u32();
        g.floorHeight = r.i16();
        g.ceilingHeight = r.i16();
        g.below = r.i16();
        g.above = r.i16();
        // A name fills a fixed field however short it is, so the field width is given with the
        // read.
        g.floorTexture = r.text<ZONE_NAME_FIELD>();
        g.ceilingTexture = r.text<ZONE_NAME_FIELD>();
        g.handler = r.text<ZONE_NAME_FIELD>();
        g.handlerParam = r.i16();
        g.tag = r.i16();
    }
    z.walls.resize(static_cast<std::size_t>(counts[3]));
    for (ZoneWall& l : z.walls) {
        l.flags = r.u32();
        l.start = r.i16();
        l.end = r.i16();
        l.front = r.i16();
        l.back = r.i16();
        l.upperTexture = r.text<ZONE_NAME_FIELD>();
        l.middleTexture = r.text<ZONE_NAME_FIELD>();
        l.lowerTexture = r.text<ZONE_NAME_FIELD>();
        l.handler = r.text<ZONE_NAME_FIELD>();
        l.handlerParam = r.i16();
        l.textureOffsetX = r.i16();
        l.textureOffsetY = r.i16();
        l.mass = r.i16();
        l.tag = r.i16();
    }
    z.objects.resize(static_cast<std::size_t>(counts[4]));
    for (ZoneObject& o : z.objects) {
        o.flags = r.u32();
        o.position = r.i16();
        o.angle = r.i16();
        o.z = r.i16();
        o.radius = r.i16();
        o.height = r.i16();
        o.mass = r.i16();
        o.texture = r.text<ZONE_NAME_FIELD>();
        o.handler = r.text<ZONE_NAME_FIELD>();
        o.handlerParam = r.i16();
        o.maxSpeed = ReadMotion(r);
        o.accel = ReadMotion(r);
        o.tag = r.i16();
    }
    z.views.resize(static_cast<std::size_t>(counts[5]));
    for (ZoneView& v : z.views) {
        v.object = r.i16();
        v.shadeDistance = r.i16();
        v.screenX = r.i16();
        v.screenY = r.i16();
        v.width = r.i16();
        v.height = r.i16();
        v.angleOffset = r.i16();
        v.pitch = r.i16();
        v.handler = r.text<ZONE_NAME_FIELD>();
        v.handlerParam = r.i16();
    }
    ZoneTrailer& t = z.trailer;
    // The title has its own field width, unlike the names that follow it.
    t.title = r.text<ZONE_TITLE_FIELD>();
    t.palette = r.text<ZONE_NAME_FIELD>();
    t.backdropTexture = r.text<ZONE_NAME_FIELD>();
    t.skyTexture = r.text<ZONE_NAME_FIELD>();
    t.zoneHandler = r.text<ZONE_NAME_FIELD>();
    t.skyPeriod = r.i16();
    t.playerView = r.i16();
    t.motion = ReadMotion(r);
    return z;
}
