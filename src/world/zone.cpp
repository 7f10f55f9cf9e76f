/*
 * Turns a zone entry of the archive into live records in the world's tables. ReadZone reads the
 * entry into a temporary buffer, lays a ZoneLayout of pointers over it and lets ZoneChecks test
 * the records before the loaders build anything. The loaders run in order of dependency, because
 * stored indices become pointers into tables filled earlier; links within one table wait for a
 * second pass. A stored index is used directly as a table slot, so the tables must be empty when
 * ReadZone starts. ReleaseZoneWallArray and ForgetZoneReferences drop the wall lists and the
 * zone's own references, which live outside the tables.
 */
#include "world/zone.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/bytes.h"
#include "base/fatal.h"
#include "base/formats.h"
#include "base/wrap.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/palette.h"
#include "world/textures.h"

namespace {

// In 16.16 fixed point, 52428 / 65536 is a hair under 0.8: an object 50 units high has its eye
// just below 40.
constexpr Fixed EYE_FRACTION = 52428;  // 0.8

struct BufferFree {
    void operator()(void* block) const { MemFree(block); }
};

// Where the records of each kind start, and how many there are.
struct ZoneLayout {
    std::int32_t trackCount, pointCount, regionCount, wallCount, objectCount, viewCount;
    // These pointers lead into ReadZone's buffer and own nothing, so they are dead once it is
    // released.
    const std::uint8_t* tracks;
    const std::uint8_t* points;
    const std::uint8_t* regions;
    const std::uint8_t* walls;
    const std::uint8_t* objects;
    const std::uint8_t* views;
    const std::uint8_t* trailer;

    // None of these accessors tests its index. Callers pass a loop counter or an index already
    // checked against the count.
    const std::uint8_t* Track(std::int32_t i) const { return tracks + std::int64_t{ZONE_TRACK_SIZE} * i; }
    const std::uint8_t* Point(std::int32_t i) const { return points + std::int64_t{ZONE_POINT_SIZE} * i; }
    const std::uint8_t* Region(std::int32_t i) const { return regions + std::int64_t{ZONE_REGION_SIZE} * i; }
    const std::uint8_t* Wall(std::int32_t i) const { return walls + std::int64_t{ZONE_WALL_SIZE} * i; }
    const std::uint8_t* Object(std::int32_t i) const { return objects + std::int64_t{ZONE_OBJECT_SIZE} * i; }
    const std::uint8_t* View(std::int32_t i) const { return views + std::int64_t{ZONE_VIEW_SIZE} * i; }
};

std::int32_t Count(const std::uint8_t* p) {
    const std::int16_t n = ReadI16(p);
    return n < 0 ? 0 : n;  // a negative count loads no records of that kind
}

Fixed Whole(const std::uint8_t* p) { return IntToFixed(ReadI16(p)); }
Angle Degrees(const std::uint8_t* p) { return static_cast<Angle>(DegreesToAngle(ReadI16(p))); }
Fixed FixedDegrees(const std::uint8_t* p) { return TurnFromDegrees(ReadI16(p)); }

// Stored motion values: whole units, the turn in degrees.
MotionVector ReadMotion(const std::uint8_t* p) {
    // The values go to MotionVector's members by position, so this order must follow its
    // declaration.
    return {Whole(p + ZONE_MOTION_FORWARD), Whole(p + ZONE_MOTION_SIDE), Whole(p + ZONE_MOTION_VERTICAL),
            FixedDegrees(p + ZONE_MOTION_TURN)};
}

// Turns a stored index into the record in that slot, which works because the loaders add records
// in file order from slot 0. A negative index means none. There is no upper test here: ZoneChecks
// has made it, and the table must already hold the record.
template <typename T>
T* Resolve(EntityTable& table, std::int16_t index) {
    return index < 0 ? nullptr : table.at<T>(index);
}

template <typename T>
T* NewRecord(EntityTable& table) {
    auto* record = static_cast<T*>(TableNewEntry(table));
    std::memset(record, 0, sizeof(T));  // nothing half-built points at freed blocks
    return record;
}

// ---- Checks: everything the engine would trip over later ----

class ZoneChecks {
public:
    // Only references to the layout and the name are kept, so both must outlive the checker.
    ZoneChecks(const ZoneLayout& zone, const char* entry) : zone_(zone), entry_(entry) {}

    // The order matters: the links of all points are range-checked before CheckRings follows them,
    // and the rings are known to close before CheckWall walks them for track doors. At is called
    // ahead of each group of tests, since a failing test reports whatever text was set last.
    void Run() {
        for (std::int32_t i = 0; i < zone_.trackCount; ++i) {
            At("track", i, "has fewer than 2 or more than 32 steps");
            const std::int16_t steps = ReadI16(zone_.Track(i) + ZONE_TRACK_STEP_COUNT);
            Require(steps >= 2 && steps <= TRACK_MAX_STEPS);
        }
        for (std::int32_t i = 0; i < zone_.pointCount; ++i) {
            At("point", i, "names a track or a linked point that does not exist");
            const std::uint8_t* p = zone_.Point(i);
            Optional(ReadI16(p + ZONE_POINT_TRACK), zone_.trackCount);
            Optional(ReadI16(p + ZONE_POINT_NEXT_LINKED), zone_.pointCount);
        }
        At("", -1, "a ring of linked points does not close");
        CheckRings();
        for (std::int32_t i = 0; i < zone_.regionCount; ++i) {
            At("region", i, "breaks a rule of regions (its references, flags, names or monitor view)");
            CheckRegion(zone_.Region(i));
        }
        for (std::int32_t i = 0; i < zone_.wallCount; ++i) {
            At("wall", i, "breaks a rule of walls (its ends, regions, flags, length, names or monitor view)");
            CheckWall(zone_.Wall(i));
        }
        for (std::int32_t i = 0; i < zone_.objectCount; ++i) {
            At("object", i, "names a point, texture or behaviour it cannot have");
            const std::uint8_t* o = zone_.Object(i);
            Required(ReadI16(o + ZONE_OBJECT_POSITION), zone_.pointCount);
            Name(o + ZONE_OBJECT_TEXTURE);
            Handler(o + ZONE_OBJECT_HANDLER, 'O');
        }
        for (std::int32_t i = 0; i < zone_.viewCount; ++i) {
            At("view", i, "breaks a rule of views (its object, size, place, shading or behaviour)");
            CheckView(zone_.View(i));
        }
        At("trailer", -1, "breaks a rule of the zone's trailer (its names, sky period or player view)");
        CheckTrailer(zone_.trailer);
    }

private:
    // The record being checked, named in the line before the fatal message.
    void At(const char* kind, std::int32_t index, const char* rule) {
        // Appended piece by piece: GCC 12 misreads some string sums as overlapping copies.
        recordName_ = entry_;
        // For wall 3 of DOOR3.ZON the text begins "DOOR3.ZON: wall 3 breaks a rule of walls". An
        // empty kind and an index of -1 leave out the word and the number.
        recordName_ += ':';
        if (*kind) {
            recordName_ += ' ';
            recordName_ += kind;
        }
        if (index >= 0) {
            recordName_ += ' ';
            recordName_ += std::to_string(index);
        }
        Rule(rule);
    }
    // Replaces the rule but keeps the record's name, so that a check can narrow the message for
    // the same record.
    void Rule(const std::string& rule) const {
        record_ = recordName_;
        record_ += ' ';
        record_ += rule;
    }
    void Require(bool ok) const {
        if (!ok) FatalErrorAt(ERR_FORMAT, entry_, record_);
    }
    void Required(std::int16_t index, std::int32_t count) const { Require(index >= 0 && index < count); }
    // Lets a negative index through as none. With a count of 10, Required accepts 0 to 9, while
    // this accepts -1 as well.
    void Optional(std::int16_t index, std::int32_t count) const { Require(index < count); }
    void Name(const std::uint8_t* field) const { Require(NameFieldTerminated(field, ZONE_NAME_FIELD)); }

    // A handler assumes the record kind its name begins with; the zone's handler has no
    // record at all, so it must not be one of those. Unregistered names are left to the
    // binding, which reports them by name.
    void Handler(const std::uint8_t* field, char kind) const {
        // The terminator is tested first, because the lookups below read the field as a string.
        Name(field);
        const char* name = NameFieldText(field);
        if (IsNoName(name) || !FindHandler(name)) return;
        if (kind == 0)
            Require(std::strchr("OWRV", name[0]) == nullptr);
        else
            Require(name[0] == kind);
    }

    // Monitor behaviours show a view's buffer as a picture whose columns are the view's rows.
    void Monitor(const std::uint8_t* handlerField, std::int16_t viewIndex) const {
        // Both callers run Handler on this field first, so it is known to be terminated. For
        // behaviours other than these two, the parameter is not tested as a view index.
        const char* name = NameFieldText(handlerField);
        if (std::strcmp(name, "WMTXV") != 0 && std::strcmp(name, "RCTXV") != 0) return;
        // Kept and put back at the end, so that later tests on this record, such as TrackDoor's,
        // report the general rule again.
        const std::string before = record_;
        std::string rule = "shows monitor view ";
        rule += std::to_string(viewIndex);
        Rule(rule + ", which does not exist");
        Required(viewIndex, zone_.viewCount);
        Rule(rule + ", which is off screen and not 64, 128 or 256 wide");
        const std::uint8_t* v = zone_.View(viewIndex);
        // Either coordinate at -1 counts as off screen. A view 100 wide passes while it is on
        // screen and fails here otherwise.
        if (ReadI16(v + ZONE_VIEW_SCREEN_X) == -1 || ReadI16(v + ZONE_VIEW_SCREEN_Y) == -1) {
            const std::int16_t width = ReadI16(v + ZONE_VIEW_WIDTH);
            Require(width == 64 || width == 128 || width == 256);
        }
        record_ = before;
    }

    // Every ring traversal must stop: following nextLinked from any point either ends in
    // none or comes back to that point. One pass over the points.
    void CheckRings() const {
        // ON_PATH marks the walk in progress; ENDS and CYCLES are results of finished walks. Links
        // 0 to 1 to 2 to 0 come back to the first point and pass as a ring. Links 0 to 1 to 2 to 1
        // fail, because a traversal from 0 would never meet 0 again. Running into a chain that
        // ends is allowed, running into a finished ring is not.
        enum : std::uint8_t { UNSEEN, ON_PATH, ENDS, CYCLES };
        std::vector<std::uint8_t> state(static_cast<std::size_t>(zone_.pointCount), UNSEEN);
        std::vector<std::int32_t> path;
        for (std::int32_t first = 0; first < zone_.pointCount; ++first) {
            if (state[first] != UNSEEN) continue;
            path.clear();
            std::int32_t at = first;
            while (at >= 0 && state[at] == UNSEEN) {
                state[at] = ON_PATH;
                path.push_back(at);
                at = ReadI16(zone_.Point(at) + ZONE_POINT_NEXT_LINKED);
            }
            std::uint8_t outcome = ENDS;
            if (at >= 0 && state[at] == ON_PATH) {
                Require(at == first);  // the path runs into a ring it is not part of
                outcome = CYCLES;
            } else if (at >= 0) {
                Require(state[at] == ENDS);  // joins a ring from outside
            }
            // All points of one walk share its outcome. Later walks stop at them, so each point is
            // walked only once.
            for (std::int32_t p : path) state[p] = outcome;
        }
    }

    void CheckRegion(const std::uint8_t* r) const {
        const std::uint32_t flags = ReadU32(r + ZONE_REGION_FLAGS);
        const std::int16_t below = ReadI16(r + ZONE_REGION_BELOW);
        const std::int16_t above = ReadI16(r + ZONE_REGION_ABOVE);
        Optional(below, zone_.regionCount);
        Optional(above, zone_.regionCount);
        // An open floor or ceiling needs a region on its other side. Without the flag the
        // neighbour may be missing.
        if (flags & REGION_OPEN_FLOOR) Require(below >= 0);
        if (flags & REGION_OPEN_CEILING) Require(above >= 0);
        Name(r + ZONE_REGION_FLOOR_TEXTURE);
        Name(r + ZONE_REGION_CEILING_TEXTURE);
        Handler(r + ZONE_REGION_HANDLER, 'R');
        Monitor(r + ZONE_REGION_HANDLER, ReadI16(r + ZONE_REGION_HANDLER_PARAM));
    }

    void CheckWall(const std::uint8_t* w) const {
        const std::uint32_t flags = ReadU32(w + ZONE_WALL_FLAGS);
        const std::int16_t start = ReadI16(w + ZONE_WALL_START);
        const std::int16_t end = ReadI16(w + ZONE_WALL_END);
        Required(start, zone_.pointCount);
        Required(end, zone_.pointCount);
        // The front region is required because BuildRegionWallLists uses it without a null test;
        // the back one may be none, but then the wall must be closed to passage.
        Required(ReadI16(w + ZONE_WALL_FRONT), zone_.regionCount);
        const std::int16_t back = ReadI16(w + ZONE_WALL_BACK);
        Optional(back, zone_.regionCount);
        if (back < 0) Require(flags & WALL_NO_PASSAGE);
        // The length as the loader computes it: it divides the collision normals.
        const std::int64_t dx = WholeDifference(zone_.Point(start) + ZONE_POINT_X, zone_.Point(end) + ZONE_POINT_X);
        const std::int64_t dy = WholeDifference(zone_.Point(start) + ZONE_POINT_Y, zone_.Point(end) + ZONE_POINT_Y);
        const std::int64_t squared = dx * dx + dy * dy;
        // Zero means both ends coincide. Each difference lies between -32768 and 32767, so the sum
        // passes INT32_MAX only when both are -32768, giving 2147483648. LoadWalls can therefore
        // add the squares in a plain int.
        Require(squared > 0 && squared <= INT32_MAX);
        Name(w + ZONE_WALL_UPPER_TEXTURE);
        Name(w + ZONE_WALL_MIDDLE_TEXTURE);
        Name(w + ZONE_WALL_LOWER_TEXTURE);
        Handler(w + ZONE_WALL_HANDLER, 'W');
        Monitor(w + ZONE_WALL_HANDLER, ReadI16(w + ZONE_WALL_HANDLER_PARAM));
        TrackDoor(w + ZONE_WALL_HANDLER, start);
    }

    // A track door moves its start point and every point of that point's ring along their
    // tracks: each of them needs one. (The rings are known to end by now.)
    void TrackDoor(const std::uint8_t* handlerField, std::int16_t start) const {
        if (std::strcmp(NameFieldText(handlerField), "WTDOR2") != 0) return;
        std::int32_t at = start;
        // A walk without repeats visits at most pointCount points, so the counter never cuts one
        // short.
        for (std::int32_t left = zone_.pointCount; at >= 0 && left > 0; --left) {
            const std::uint8_t* p = zone_.Point(at);
            Require(ReadI16(p + ZONE_POINT_TRACK) >= 0);
            at = ReadI16(p + ZONE_POINT_NEXT_LINKED);
            if (at == start) break;
        }
    }

    // Repeats the loader's arithmetic: coordinates keep their low 16 bits and the difference
    // wraps. From 30000 to -30000 the result is 5536, not -60000. The shifts and the subtraction
    // are unsigned because signed overflow would be undefined.
    static std::int64_t WholeDifference(const std::uint8_t* from, const std::uint8_t* to) {
        const std::uint32_t a = static_cast<std::uint32_t>(ReadI32(from)) << 16;
        const std::uint32_t b = static_cast<std::uint32_t>(ReadI32(to)) << 16;
        return static_cast<std::int16_t>(static_cast<std::int32_t>(b - a) >> 16);
    }

    void CheckView(const std::uint8_t* v) const {
        Required(ReadI16(v + ZONE_VIEW_OBJECT), zone_.objectCount);
        Require(ReadI16(v + ZONE_VIEW_SHADE_DISTANCE) != 0);  // shadeDistance divides every depth
        const std::int16_t screenX = ReadI16(v + ZONE_VIEW_SCREEN_X);
        const std::int16_t screenY = ReadI16(v + ZONE_VIEW_SCREEN_Y);
        const std::int16_t width = ReadI16(v + ZONE_VIEW_WIDTH);
        const std::int16_t height = ReadI16(v + ZONE_VIEW_HEIGHT);
        const std::int32_t screenWidth = ZONE_LAYOUT_WIDTH;
        const std::int32_t screenHeight = ZONE_LAYOUT_HEIGHT;
        // The size limits hold for off-screen views too; only the placement test below is skipped
        // when a coordinate is negative.
        Require(width > 0 && height > 0 && width <= screenWidth && height <= screenHeight && width % 4 == 0);
        if (screenX >= 0 && screenY >= 0) Require(screenX + width <= screenWidth && screenY + height <= screenHeight);
        Handler(v + ZONE_VIEW_HANDLER, 'V');
        if (std::strcmp(NameFieldText(v + ZONE_VIEW_HANDLER), "VROT") == 0) Require(height >= width);
    }

    void CheckTrailer(const std::uint8_t* t) const {
        Name(t + ZONE_TRAILER_PALETTE);
        Name(t + ZONE_TRAILER_BACKDROP);
        Name(t + ZONE_TRAILER_SKY);
        Handler(t + ZONE_TRAILER_HANDLER, 0);
        // Tests the value after the same conversion LoadTrailer uses, so world.skyPeriod cannot be
        // negative. ReadZone handles 0 before it divides.
        Require(Degrees(t + ZONE_TRAILER_SKY_PERIOD) >= 0);  // a period of 0 means no sky
        // A player view needs an object and that object a point, so a zone must have at least one
        // of each.
        Required(ReadI16(t + ZONE_TRAILER_PLAYER_VIEW), zone_.viewCount);
    }

    const ZoneLayout& zone_;
    const char* entry_;
    std::string recordName_;
    // The full message, name and rule together. It is mutable because the const checks change the
    // rule as they go.
    mutable std::string record_;
};

// ---- Building the records ----

void LoadTracks(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.trackCount; ++i) {
        const std::uint8_t* r = zone.Track(i);
        auto* track = NewRecord<Track>(world.tracks);
        track->stepCount = ReadI16(r + ZONE_TRACK_STEP_COUNT);
        track->stepTime = Whole(r + ZONE_TRACK_STEP_TIME);
        // All slots are copied, also those past stepCount, since the stored record has the full
        // number. The offsets stay whole units, while stepTime is fixed point.
        for (int s = 0; s < TRACK_MAX_STEPS; ++s) {
            track->stepDx[s] = ReadI16(r + ZONE_TRACK_STEP_DX + 2 * s);
            track->stepDy[s] = ReadI16(r + ZONE_TRACK_STEP_DY + 2 * s);
        }
    }
}

void LoadPoints(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.pointCount; ++i) {
        const std::uint8_t* r = zone.Point(i);
        auto* point = NewRecord<Point>(world.points);
        point->flags = ReadU32(r + ZONE_POINT_FLAGS);
        // Only the low 16 bits of the stored coordinate survive the shift: 70000 becomes 4464.
        // WholeDifference has to match this.
        point->x = static_cast<Fixed>(ReadU32(r + ZONE_POINT_X) << 16);
        point->y = static_cast<Fixed>(ReadU32(r + ZONE_POINT_Y) << 16);
        point->track = Resolve<Track>(world.tracks, ReadI16(r + ZONE_POINT_TRACK));
        point->trackStep = 0;
        point->stepTimer = 0;
    }
    // The linked point may come later in the file.
    for (std::int32_t i = 0; i < zone.pointCount; ++i) {
        Point* point = world.points.at<Point>(i);
        point->nextLinked = Resolve<Point>(world.points, ReadI16(zone.Point(i) + ZONE_POINT_NEXT_LINKED));
    }
}

void LoadRegions(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.regionCount; ++i) {
        const std::uint8_t* r = zone.Region(i);
        auto* region = NewRecord<Region>(world.regions);
        region->flags = ReadU32(r + ZONE_REGION_FLAGS);
        region->floorHeight = Whole(r + ZONE_REGION_FLOOR_HEIGHT);
        region->ceilingHeight = Whole(r + ZONE_REGION_CEILING_HEIGHT);
        BindTextureRef(&region->floorTexture, NameFieldText(r + ZONE_REGION_FLOOR_TEXTURE));
        BindTextureRef(&region->ceilingTexture, NameFieldText(r + ZONE_REGION_CEILING_TEXTURE));
        // The region's walls and wallCount stay zero from NewRecord until BuildRegionWallLists
        // runs at the end of ReadZone.
        region->firstObject = nullptr;
        region->lightAdjust = 0;
        region->tag = ReadI16(r + ZONE_REGION_TAG);
        // The parameter is stored after the binding, so code run by BindHandler cannot rely on it.
        region->handler = BindHandler(NameFieldText(r + ZONE_REGION_HANDLER), region);
        region->handlerParam = ReadI16(r + ZONE_REGION_HANDLER_PARAM);
    }
    // Below and above may name regions later in the file.
    for (std::int32_t i = 0; i < zone.regionCount; ++i) {
        const std::uint8_t* r = zone.Region(i);
        Region* region = world.regions.at<Region>(i);
        region->below = Resolve<Region>(world.regions, ReadI16(r + ZONE_REGION_BELOW));
        region->above = Resolve<Region>(world.regions, ReadI16(r + ZONE_REGION_ABOVE));
    }
}

void LoadWalls(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.wallCount; ++i) {
        const std::uint8_t* r = zone.Wall(i);
        auto* wall = NewRecord<Wall>(world.walls);
        wall->flags = ReadU32(r + ZONE_WALL_FLAGS);
        wall->lightAdjust = 0;
        wall->start = world.points.at<Point>(ReadI16(r + ZONE_WALL_START));
        wall->end = world.points.at<Point>(ReadI16(r + ZONE_WALL_END));
        wall->mass = Whole(r + ZONE_WALL_MASS);
        // Gives the same whole units as WholeDifference, so CheckWall has already ruled out a zero
        // length and an overflowing sum. Differences of 3 and 4 give ISqrt(25), a length of 5.
        const auto dx = static_cast<std::int16_t>(FixSub(wall->end->x, wall->start->x) >> 16);
        const auto dy = static_cast<std::int16_t>(FixSub(wall->end->y, wall->start->y) >> 16);
        wall->length = IntToFixed(ISqrt(dx * dx + dy * dy));
        wall->front = world.regions.at<Region>(ReadI16(r + ZONE_WALL_FRONT));
        wall->back = Resolve<Region>(world.regions, ReadI16(r + ZONE_WALL_BACK));
        wall->textureOffsetX = Whole(r + ZONE_WALL_TEXTURE_OFFSET_X);
        wall->textureOffsetY = Whole(r + ZONE_WALL_TEXTURE_OFFSET_Y);
        BindTextureRef(&wall->upperTexture, NameFieldText(r + ZONE_WALL_UPPER_TEXTURE));
        BindTextureRef(&wall->middleTexture, NameFieldText(r + ZONE_WALL_MIDDLE_TEXTURE));
        BindTextureRef(&wall->lowerTexture, NameFieldText(r + ZONE_WALL_LOWER_TEXTURE));
        wall->tag = ReadI16(r + ZONE_WALL_TAG);
        wall->handler = BindHandler(NameFieldText(r + ZONE_WALL_HANDLER), wall);
        wall->handlerParam = ReadI16(r + ZONE_WALL_HANDLER_PARAM);
    }
}

void LoadObjects(const ZoneLayout& zone, const ZoneHooks& hooks) {
    hooks.beginPlacing();  // walls stay put while the objects are placed
    for (std::int32_t i = 0; i < zone.objectCount; ++i) {
        const std::uint8_t* r = zone.Object(i);
        auto* object = NewRecord<Object>(world.objects);
        object->flags = ReadU32(r + ZONE_OBJECT_FLAGS);
        // This is a pointer into the points table: objects naming the same index share one
        // position.
        object->position = world.points.at<Point>(ReadI16(r + ZONE_OBJECT_POSITION));
        object->angle = Degrees(r + ZONE_OBJECT_ANGLE);
        object->z = Whole(r + ZONE_OBJECT_Z);
        object->radius = Whole(r + ZONE_OBJECT_RADIUS);
        object->height = Whole(r + ZONE_OBJECT_HEIGHT);
        object->mass = Whole(r + ZONE_OBJECT_MASS);
        BindTextureRef(&object->texture, NameFieldText(r + ZONE_OBJECT_TEXTURE));
        object->maxSpeed = ReadMotion(r + ZONE_OBJECT_MAX_SPEED);
        object->accel = ReadMotion(r + ZONE_OBJECT_ACCEL);
        object->velocity = {0, 0, 0, 0};
        object->lightAdjust = 0;
        object->controls = 0;
        object->tag = ReadI16(r + ZONE_OBJECT_TAG);
        object->handler = BindHandler(NameFieldText(r + ZONE_OBJECT_HANDLER), object);
        object->handlerParam = ReadI16(r + ZONE_OBJECT_HANDLER_PARAM);
        // The object is complete by now, but the region wall lists are not built yet, so the hook
        // finds every wallCount still zero.
        hooks.placeObject(object, static_cast<std::int32_t>(i));
    }
    // Pairs with beginPlacing; an early way out of the loop would have to call it too.
    hooks.endPlacing();
}

void LoadViews(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.viewCount; ++i) {
        const std::uint8_t* r = zone.View(i);
        auto* view = NewRecord<View>(world.views);
        view->screenX = ReadI16(r + ZONE_VIEW_SCREEN_X);
        view->screenY = ReadI16(r + ZONE_VIEW_SCREEN_Y);
        view->width = ReadI16(r + ZONE_VIEW_WIDTH);
        view->height = ReadI16(r + ZONE_VIEW_HEIGHT);
        view->object = world.objects.at<Object>(ReadI16(r + ZONE_VIEW_OBJECT));
        view->eyeHeight = FixMul(view->object->height, EYE_FRACTION);
        view->pitch = ReadI16(r + ZONE_VIEW_PITCH);
        view->angleOffset = Degrees(r + ZONE_VIEW_ANGLE_OFFSET);
        view->shadeDistance = Whole(r + ZONE_VIEW_SHADE_DISTANCE);
        view->lightLevel = 0;
        view->handler = BindHandler(NameFieldText(r + ZONE_VIEW_HANDLER), view);
        view->handlerParam = ReadI16(r + ZONE_VIEW_HANDLER_PARAM);
        // The buffers stay absent until ReadZone calls prepareView, after the trailer is loaded.
        view->pixels = nullptr;
        view->rows = nullptr;
        view->magnify = 1;
        view->margin = 0;
    }
}

// Sky and backdrop get their pictures at load time: marking a texture stamped -1 as drawn loads
// them. An empty name binds nothing and the marking is skipped.
void BindShownTexture(TextureRef* ref, const char* name) {
    BindTextureRef(ref, name);
    MarkTextureDrawn(ref);
}

// LoadTrailer and LoadTracks read as many items as the world's arrays hold, so the stored fields
// must be exactly that long.
static_assert(sizeof world.zoneTitle == ZONE_TITLE_FIELD);
static_assert(TRACK_MAX_STEPS == ZONE_TRACK_STEPS);

void LoadTrailer(const ZoneLayout& zone) {
    const std::uint8_t* t = zone.trailer;
    std::memcpy(world.zoneTitle, t + ZONE_TRAILER_TITLE, sizeof world.zoneTitle);
    // The checks do not require a terminator in the title, so the last byte is given up for one:
    // 23 of 24 characters remain.
    world.zoneTitle[sizeof world.zoneTitle - 1] = '\0';
    BindShownTexture(&world.skyTexture, NameFieldText(t + ZONE_TRAILER_SKY));
    BindShownTexture(&world.backdropTexture, NameFieldText(t + ZONE_TRAILER_BACKDROP));
    world.skyPeriod = Degrees(t + ZONE_TRAILER_SKY_PERIOD);
    world.zoneHandler = BindHandler(NameFieldText(t + ZONE_TRAILER_HANDLER), nullptr);
    world.zoneMotion = ReadMotion(t + ZONE_TRAILER_MOTION);
    world.playerView = world.views.at<View>(ReadI16(t + ZONE_TRAILER_PLAYER_VIEW));
    LoadPalette(NameFieldText(t + ZONE_TRAILER_PALETTE));
}

// Each region's slice lists the walls that have it on either side, in wall-table order.
// Built by counting, so the time is proportional to the walls.
void BuildRegionWallLists() {
    // Two slots per wall are the upper bound. A wall without a back region, or with one region on
    // both sides, takes just one.
    const std::int64_t slots = 2 * static_cast<std::int64_t>(world.walls.count);
    world.regionWallArray = static_cast<Wall**>(EngineAlloc(slots * static_cast<std::int64_t>(sizeof(Wall*))));
    world.regionWallFill = 0;
    for (std::int32_t i = 0; i < world.regions.count; ++i) world.regions.at<Region>(i)->wallCount = 0;
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        const Wall* wall = world.walls.at<Wall>(i);
        ++wall->front->wallCount;
        if (wall->back && wall->back != wall->front) ++wall->back->wallCount;
    }
    // Turns the counts into slice starts, then resets each count so that the last loop can use it
    // as the write position. Take W0 between A and B, W1 with A only and W2 with B on both sides:
    // both counts are 2, A starts at 0 and B at 2, and the array becomes W0, W1, W0, W2.
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        Region* region = world.regions.at<Region>(i);
        region->walls = world.regionWallArray + world.regionWallFill;
        world.regionWallFill += region->wallCount;
        region->wallCount = 0;
    }
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        Wall* wall = world.walls.at<Wall>(i);
        wall->front->walls[wall->front->wallCount++] = wall;
        if (wall->back && wall->back != wall->front) wall->back->walls[wall->back->wallCount++] = wall;
    }
}

}  // namespace

void ReadZone(const char* name, const ZoneHooks& hooks) {
    std::snprintf(world.loadedZoneEntry, sizeof world.loadedZoneEntry, "%s", name);
    world.pickupsFound = 0;
    world.zoneRequest = 0;
    const std::int32_t size = ArchiveEntrySize(name);
    if (size <= 0) FatalError(ERR_OPEN, name);
    std::unique_ptr<std::uint8_t, BufferFree> buffer(static_cast<std::uint8_t*>(MemAlloc(size)));
    if (!buffer) FatalError(ERR_NO_MEMORY, "zone buffer");
    const std::int32_t got = ArchiveRead(name, 0, size, buffer.get());
    if (got < 0) FatalError(ERR_OPEN, name);
    if (got != size || size < ZONE_HEADER_SIZE || std::memcmp(buffer.get(), ZONE_MAGIC, ENTRY_MAGIC_SIZE) != 0)
        FatalError(ERR_FORMAT, name);

    const std::uint8_t* data = buffer.get();
    ZoneLayout zone{};
    zone.trackCount = Count(data + ZONE_TRACK_COUNT);
    zone.pointCount = Count(data + ZONE_POINT_COUNT);
    zone.regionCount = Count(data + ZONE_REGION_COUNT);
    zone.wallCount = Count(data + ZONE_WALL_COUNT);
    zone.objectCount = Count(data + ZONE_OBJECT_COUNT);
    zone.viewCount = Count(data + ZONE_VIEW_COUNT);
    // The kinds follow the header in this fixed order, so each one starts where the records of the
    // kind before it end.
    zone.tracks = data + ZONE_HEADER_SIZE;
    zone.points = zone.tracks + std::int64_t{ZONE_TRACK_SIZE} * zone.trackCount;
    zone.regions = zone.points + std::int64_t{ZONE_POINT_SIZE} * zone.pointCount;
    zone.walls = zone.regions + std::int64_t{ZONE_REGION_SIZE} * zone.regionCount;
    zone.objects = zone.walls + std::int64_t{ZONE_WALL_SIZE} * zone.wallCount;
    zone.views = zone.objects + std::int64_t{ZONE_OBJECT_SIZE} * zone.objectCount;
    zone.trailer = zone.views + std::int64_t{ZONE_VIEW_SIZE} * zone.viewCount;
    // The trailer comes last, so this one test shows that every record lies within the buffer.
    // Bytes behind the trailer are ignored.
    if (zone.trailer + ZONE_TRAILER_SIZE > data + size) FatalError(ERR_FORMAT, name);
    ZoneChecks(zone, name).Run();

    // Points need tracks, walls need points and regions, objects need points, views need objects,
    // and the trailer needs views. Changing the order would resolve indices in tables still empty.
    LoadTracks(zone);
    LoadPoints(zone);
    LoadRegions(zone);
    LoadWalls(zone);
    LoadObjects(zone, hooks);
    LoadViews(zone);
    LoadTrailer(zone);
    // The entry is released before the wall array is allocated. No ZoneLayout pointer may be used
    // from here on.
    buffer.reset();

    world.skyColumnsPerAngle = 0;  // no sky: the renderer shows black there
    // The picture is null when the zone names no sky, and a period of 0 must not reach the
    // division. A picture 512 columns wide over a period of 1024 angle units gives 0.5 columns per
    // unit.
    if (world.skyTexture.picture && world.skyPeriod > 0)
        world.skyColumnsPerAngle = FixDiv(IntToFixed(world.skyTexture.picture->width), IntToFixed(world.skyPeriod));
    for (std::int32_t i = 0; i < world.views.count; ++i) hooks.prepareView(world.views.at<View>(i));
    BuildRegionWallLists();
}

// The regions' walls pointers lead into this array, so no region's list may be walked afterwards.
void ReleaseZoneWallArray() {
    MemFree(world.regionWallArray);
    world.regionWallArray = nullptr;
    world.regionWallFill = 0;
}

// Frees nothing: it only clears pointers kept in the world itself, which emptying the tables would
// leave pointing at old records.
void ForgetZoneReferences() {
    world.skyTexture = TextureRef{};
    world.backdropTexture = TextureRef{};
    world.zoneHandler = nullptr;
    world.playerView = nullptr;
}

// Numbers start at 1, so 1 gives ZAV.ZON and 2 gives DOOR3.ZON. Zero, which means no request in
// world.zoneRequest, and numbers past the list give null, so callers must test the result.
const char* NumberedZoneEntry(std::int32_t number) {
    static constexpr const char* entries[NUMBERED_ZONES] = {"ZAV.ZON", "DOOR3.ZON"};
    if (number < 1 || number > NUMBERED_ZONES) return nullptr;
    return entries[number - 1];
}
