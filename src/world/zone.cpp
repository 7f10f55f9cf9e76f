#include "world/zone.h"

#include <cstring>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "base/bytes.h"
#include "base/fatal.h"
#include "base/wrap.h"
#include "platform/video.h"
#include "render/views.h"
#include "sim/regionsearch.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/textures.h"

ZoneMotion zoneMotion;
TextureRef skyTexture;
TextureRef backdropTexture;
std::int32_t skyPeriod;
Fixed skyColumnsPerAngle;
Handler* zoneHandler;
View* playerView;
char zoneTitle[24];
Wall** regionWallArray;
std::int32_t regionWallFill;
bool zoneLoaded;

namespace {

// Record sizes of the zone entry.
constexpr std::int64_t HEADER_SIZE = 16;
constexpr std::int64_t TRACK_SIZE = 132;
constexpr std::int64_t POINT_SIZE = 16;
constexpr std::int64_t REGION_SIZE = 43;
constexpr std::int64_t WALL_SIZE = 58;
constexpr std::int64_t OBJECT_SIZE = 54;
constexpr std::int64_t VIEW_SIZE = 27;
constexpr std::int64_t TRAILER_SIZE = 72;
constexpr int ZONE_NAME = 9;

constexpr Fixed EYE_FRACTION = 52428;  // 0.8

struct BufferFree {
    void operator()(void* block) const { MemFree(block); }
};

// Where the records of each kind start, and how many there are.
struct ZoneLayout {
    std::int32_t trackCount, pointCount, regionCount, wallCount, objectCount, viewCount;
    const std::uint8_t* tracks;
    const std::uint8_t* points;
    const std::uint8_t* regions;
    const std::uint8_t* walls;
    const std::uint8_t* objects;
    const std::uint8_t* views;
    const std::uint8_t* trailer;

    const std::uint8_t* Track(std::int32_t i) const { return tracks + TRACK_SIZE * i; }
    const std::uint8_t* Point(std::int32_t i) const { return points + POINT_SIZE * i; }
    const std::uint8_t* Region(std::int32_t i) const { return regions + REGION_SIZE * i; }
    const std::uint8_t* Wall(std::int32_t i) const { return walls + WALL_SIZE * i; }
    const std::uint8_t* Object(std::int32_t i) const { return objects + OBJECT_SIZE * i; }
    const std::uint8_t* View(std::int32_t i) const { return views + VIEW_SIZE * i; }
};

std::int32_t Count(const std::uint8_t* p) {
    const std::int16_t n = ReadI16(p);
    return n < 0 ? 0 : n;  // a negative count loads no records of that kind
}

Fixed Whole(const std::uint8_t* p) { return IntToFixed(ReadI16(p)); }
Angle Degrees(const std::uint8_t* p) { return static_cast<Angle>(DegreesToAngle(ReadI16(p))); }
Fixed FixedDegrees(const std::uint8_t* p) { return IntToFixed(DegreesToAngle(ReadI16(p))); }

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
    ZoneChecks(const ZoneLayout& zone, const char* entry) : zone_(zone), entry_(entry) {}

    void Run() {
        for (std::int32_t i = 0; i < zone_.trackCount; ++i) {
            const std::int16_t steps = ReadI16(zone_.Track(i));
            Require(steps >= 2 && steps <= TRACK_MAX_STEPS);
        }
        for (std::int32_t i = 0; i < zone_.pointCount; ++i) {
            const std::uint8_t* p = zone_.Point(i);
            Optional(ReadI16(p + 12), zone_.trackCount);
            Optional(ReadI16(p + 14), zone_.pointCount);
        }
        CheckRings();
        for (std::int32_t i = 0; i < zone_.regionCount; ++i) CheckRegion(zone_.Region(i));
        for (std::int32_t i = 0; i < zone_.wallCount; ++i) CheckWall(zone_.Wall(i));
        for (std::int32_t i = 0; i < zone_.objectCount; ++i) {
            const std::uint8_t* o = zone_.Object(i);
            Required(ReadI16(o + 4), zone_.pointCount);
            Name(o + 16);
            Handler(o + 25, 'O');
        }
        for (std::int32_t i = 0; i < zone_.viewCount; ++i) CheckView(zone_.View(i));
        CheckTrailer(zone_.trailer);
    }

private:
    void Require(bool ok) const {
        if (!ok) FatalError(ERR_FORMAT, entry_);
    }
    void Required(std::int16_t index, std::int32_t count) const { Require(index >= 0 && index < count); }
    void Optional(std::int16_t index, std::int32_t count) const { Require(index < count); }
    void Name(const std::uint8_t* field) const { Require(NameFieldTerminated(field, ZONE_NAME)); }

    // A handler assumes the record kind its name begins with; the zone's handler has no
    // record at all, so it must not be one of those. Unregistered names are left to the
    // binding, which reports them by name.
    void Handler(const std::uint8_t* field, char kind) const {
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
        const char* name = NameFieldText(handlerField);
        if (std::strcmp(name, "WMTXV") != 0 && std::strcmp(name, "RCTXV") != 0) return;
        Required(viewIndex, zone_.viewCount);
        const std::uint8_t* v = zone_.View(viewIndex);
        if (ReadI16(v + 4) == -1 || ReadI16(v + 6) == -1) {
            const std::int16_t width = ReadI16(v + 8);
            Require(width == 64 || width == 128 || width == 256);
        }
    }

    // Every ring traversal must stop: following nextLinked from any point either ends in
    // none or comes back to that point. One pass over the points.
    void CheckRings() const {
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
                at = ReadI16(zone_.Point(at) + 14);
            }
            std::uint8_t outcome = ENDS;
            if (at >= 0 && state[at] == ON_PATH) {
                Require(at == first);  // the path runs into a ring it is not part of
                outcome = CYCLES;
            } else if (at >= 0) {
                Require(state[at] == ENDS);  // joins a ring from outside
            }
            for (std::int32_t p : path) state[p] = outcome;
        }
    }

    void CheckRegion(const std::uint8_t* r) const {
        const std::uint32_t flags = ReadU32(r);
        const std::int16_t below = ReadI16(r + 8);
        const std::int16_t above = ReadI16(r + 10);
        Optional(below, zone_.regionCount);
        Optional(above, zone_.regionCount);
        if (flags & REGION_OPEN_FLOOR) Require(below >= 0);
        if (flags & REGION_OPEN_CEILING) Require(above >= 0);
        Name(r + 12);
        Name(r + 21);
        Handler(r + 30, 'R');
        Monitor(r + 30, ReadI16(r + 39));
    }

    void CheckWall(const std::uint8_t* w) const {
        const std::uint32_t flags = ReadU32(w);
        const std::int16_t start = ReadI16(w + 4);
        const std::int16_t end = ReadI16(w + 6);
        Required(start, zone_.pointCount);
        Required(end, zone_.pointCount);
        Required(ReadI16(w + 8), zone_.regionCount);
        const std::int16_t back = ReadI16(w + 10);
        Optional(back, zone_.regionCount);
        if (back < 0) Require(flags & WALL_NO_PASSAGE);
        // The length as the loader computes it: it divides the collision normals.
        const std::int64_t dx = WholeDifference(zone_.Point(start) + 4, zone_.Point(end) + 4);
        const std::int64_t dy = WholeDifference(zone_.Point(start) + 8, zone_.Point(end) + 8);
        const std::int64_t squared = dx * dx + dy * dy;
        Require(squared > 0 && squared <= INT32_MAX);
        Name(w + 12);
        Name(w + 21);
        Name(w + 30);
        Handler(w + 39, 'W');
        Monitor(w + 39, ReadI16(w + 48));
    }

    static std::int64_t WholeDifference(const std::uint8_t* from, const std::uint8_t* to) {
        const std::uint32_t a = static_cast<std::uint32_t>(ReadI32(from)) << 16;
        const std::uint32_t b = static_cast<std::uint32_t>(ReadI32(to)) << 16;
        return static_cast<std::int16_t>(static_cast<std::int32_t>(b - a) >> 16);
    }

    void CheckView(const std::uint8_t* v) const {
        Required(ReadI16(v), zone_.objectCount);
        Require(ReadI16(v + 2) != 0);  // shadeDistance divides every depth
        const std::int16_t screenX = ReadI16(v + 4);
        const std::int16_t screenY = ReadI16(v + 6);
        const std::int16_t width = ReadI16(v + 8);
        const std::int16_t height = ReadI16(v + 10);
        // The screen the views are shown on.
        const std::int32_t screenWidth = ScreenWidth();
        const std::int32_t screenHeight = ScreenHeight();
        Require(width > 0 && height > 0 && width <= screenWidth && height <= screenHeight && width % 4 == 0);
        if (screenX >= 0 && screenY >= 0) Require(screenX + width <= screenWidth && screenY + height <= screenHeight);
        Handler(v + 16, 'V');
        if (std::strcmp(NameFieldText(v + 16), "VROT") == 0) Require(height >= width);
    }

    void CheckTrailer(const std::uint8_t* t) const {
        Name(t + 24);
        Name(t + 33);
        Name(t + 42);
        Handler(t + 51, 0);
        Require(Degrees(t + 60) >= 0);  // a period of 0 means no sky
        Required(ReadI16(t + 62), zone_.viewCount);
    }

    const ZoneLayout& zone_;
    const char* entry_;
};

// ---- Building the records ----

void LoadTracks(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.trackCount; ++i) {
        const std::uint8_t* r = zone.Track(i);
        auto* track = NewRecord<Track>(tracks);
        track->stepCount = ReadI16(r);
        track->stepTime = Whole(r + 2);
        for (int s = 0; s < TRACK_MAX_STEPS; ++s) {
            track->stepDx[s] = ReadI16(r + 4 + 2 * s);
            track->stepDy[s] = ReadI16(r + 68 + 2 * s);
        }
    }
}

void LoadPoints(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.pointCount; ++i) {
        const std::uint8_t* r = zone.Point(i);
        auto* point = NewRecord<Point>(points);
        point->flags = ReadU32(r);
        point->x = static_cast<Fixed>(ReadU32(r + 4) << 16);
        point->y = static_cast<Fixed>(ReadU32(r + 8) << 16);
        point->track = Resolve<Track>(tracks, ReadI16(r + 12));
        point->viewDepth = ReadI16(r + 14);  // the linked point, resolved below
        point->trackStep = 0;
        point->stepTimer = 0;
        point->transformStamp = -1;
    }
    for (std::int32_t i = 0; i < points.count; ++i) {
        Point* point = points.at<Point>(i);
        point->nextLinked = Resolve<Point>(points, static_cast<std::int16_t>(point->viewDepth));
    }
}

void LoadRegions(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.regionCount; ++i) {
        const std::uint8_t* r = zone.Region(i);
        auto* region = NewRecord<Region>(regions);
        region->flags = ReadU32(r);
        region->floorHeight = Whole(r + 4);
        region->ceilingHeight = Whole(r + 6);
        BindTextureRef(&region->floorTexture, NameFieldText(r + 12));
        BindTextureRef(&region->ceilingTexture, NameFieldText(r + 21));
        region->firstObject = nullptr;
        region->lightAdjust = 0;
        region->tag = ReadI16(r + 41);
        region->handler = BindHandler(NameFieldText(r + 30), region);
        region->handlerParam = ReadI16(r + 39);
        region->visitStamp = -1;
    }
    // Below and above may name regions later in the file.
    for (std::int32_t i = 0; i < zone.regionCount; ++i) {
        const std::uint8_t* r = zone.Region(i);
        Region* region = regions.at<Region>(i);
        region->below = Resolve<Region>(regions, ReadI16(r + 8));
        region->above = Resolve<Region>(regions, ReadI16(r + 10));
    }
}

void LoadWalls(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.wallCount; ++i) {
        const std::uint8_t* r = zone.Wall(i);
        auto* wall = NewRecord<Wall>(walls);
        wall->flags = ReadU32(r);
        wall->lightAdjust = 0;
        wall->start = points.at<Point>(ReadI16(r + 4));
        wall->end = points.at<Point>(ReadI16(r + 6));
        wall->mass = Whole(r + 54);
        const auto dx = static_cast<std::int16_t>(FixSub(wall->end->x, wall->start->x) >> 16);
        const auto dy = static_cast<std::int16_t>(FixSub(wall->end->y, wall->start->y) >> 16);
        wall->length = IntToFixed(ISqrt(dx * dx + dy * dy));
        wall->front = regions.at<Region>(ReadI16(r + 8));
        wall->back = Resolve<Region>(regions, ReadI16(r + 10));
        wall->textureOffsetX = Whole(r + 50);
        wall->textureOffsetY = Whole(r + 52);
        BindTextureRef(&wall->upperTexture, NameFieldText(r + 12));
        BindTextureRef(&wall->middleTexture, NameFieldText(r + 21));
        BindTextureRef(&wall->lowerTexture, NameFieldText(r + 30));
        wall->tag = ReadI16(r + 56);
        wall->handler = BindHandler(NameFieldText(r + 39), wall);
        wall->handlerParam = ReadI16(r + 48);
        wall->visitStamp = -1;
    }
}

void LoadObjects(const ZoneLayout& zone) {
    std::vector<WallSegment> segments;  // walls stay put while the objects are placed
    CollectWallSegments(segments);
    for (std::int32_t i = 0; i < zone.objectCount; ++i) {
        const std::uint8_t* r = zone.Object(i);
        auto* object = NewRecord<Object>(objects);
        object->flags = ReadU32(r);
        object->position = points.at<Point>(ReadI16(r + 4));
        object->angle = Degrees(r + 6);
        object->z = Whole(r + 8);
        object->radius = Whole(r + 10);
        object->height = Whole(r + 12);
        object->mass = Whole(r + 14);
        BindTextureRef(&object->texture, NameFieldText(r + 16));
        object->maxSpeed = {Whole(r + 36), Whole(r + 38), Whole(r + 40), FixedDegrees(r + 42)};
        object->accel = {Whole(r + 44), Whole(r + 46), Whole(r + 48), FixedDegrees(r + 50)};
        object->velocity = {0, 0, 0, 0};
        object->lightAdjust = 0;
        object->controls = 0;
        object->tag = ReadI16(r + 52);
        object->handler = BindHandler(NameFieldText(r + 25), object);
        object->handlerParam = ReadI16(r + 34);
        Region* region = FindRegionAmong(segments, object->position->x, object->position->y, object->z,
                                         static_cast<std::int32_t>(object->flags & OBJ_IGNORE_MOVABLE));
        LinkObject(object, region);
    }
}

void LoadViews(const ZoneLayout& zone) {
    for (std::int32_t i = 0; i < zone.viewCount; ++i) {
        const std::uint8_t* r = zone.View(i);
        auto* view = NewRecord<View>(views);
        view->screenX = ReadI16(r + 4);
        view->screenY = ReadI16(r + 6);
        view->width = ReadI16(r + 8);
        view->height = ReadI16(r + 10);
        view->object = objects.at<Object>(ReadI16(r));
        view->eyeHeight = FixMul(view->object->height, EYE_FRACTION);
        view->pitch = ReadI16(r + 14);
        view->angleOffset = Degrees(r + 12);
        view->shadeDistance = Whole(r + 2);
        view->lightLevel = 0;
        view->handler = BindHandler(NameFieldText(r + 16), view);
        view->handlerParam = ReadI16(r + 25);
        view->pixels = nullptr;
        view->rows = nullptr;
    }
}

void BindShownTexture(TextureRef* ref, const char* name) {
    BindTextureRef(ref, name);
    MarkTextureDrawn(ref);
}

void LoadTrailer(const ZoneLayout& zone) {
    const std::uint8_t* t = zone.trailer;
    std::memcpy(zoneTitle, t, sizeof zoneTitle);
    zoneTitle[sizeof zoneTitle - 1] = '\0';
    BindShownTexture(&skyTexture, NameFieldText(t + 42));
    BindShownTexture(&backdropTexture, NameFieldText(t + 33));
    skyPeriod = Degrees(t + 60);
    zoneHandler = BindHandler(NameFieldText(t + 51), nullptr);
    zoneMotion.forward = Whole(t + 64);
    zoneMotion.side = Whole(t + 66);
    zoneMotion.vertical = Whole(t + 68);
    zoneMotion.turn = FixedDegrees(t + 70);
    playerView = views.at<View>(ReadI16(t + 62));
    LoadPalette(NameFieldText(t + 24));
}

// Each region's slice lists the walls that have it on either side, in wall-table order.
// Built by counting, so the time is proportional to the walls.
void BuildRegionWallLists() {
    const std::int64_t slots = 2 * static_cast<std::int64_t>(walls.count);
    regionWallArray = static_cast<Wall**>(EngineAlloc(slots * static_cast<std::int64_t>(sizeof(Wall*))));
    regionWallFill = 0;
    for (std::int32_t i = 0; i < regions.count; ++i) regions.at<Region>(i)->wallCount = 0;
    for (std::int32_t i = 0; i < walls.count; ++i) {
        const Wall* wall = walls.at<Wall>(i);
        ++wall->front->wallCount;
        if (wall->back && wall->back != wall->front) ++wall->back->wallCount;
    }
    for (std::int32_t i = 0; i < regions.count; ++i) {
        Region* region = regions.at<Region>(i);
        region->walls = regionWallArray + regionWallFill;
        regionWallFill += region->wallCount;
        region->wallCount = 0;
    }
    for (std::int32_t i = 0; i < walls.count; ++i) {
        Wall* wall = walls.at<Wall>(i);
        wall->front->walls[wall->front->wallCount++] = wall;
        if (wall->back && wall->back != wall->front) wall->back->walls[wall->back->wallCount++] = wall;
    }
}

}  // namespace

void LoadZone(const char* name) {
    UnloadZone();
    const std::int32_t size = ArchiveEntrySize(name);
    if (size <= 0) FatalError(ERR_OPEN, name);
    std::unique_ptr<std::uint8_t, BufferFree> buffer(static_cast<std::uint8_t*>(MemAlloc(size)));
    if (!buffer) FatalError(ERR_NO_MEMORY, "zone buffer");
    const std::int32_t got = ArchiveRead(name, 0, size, buffer.get());
    if (got < 0) FatalError(ERR_OPEN, name);
    if (got != size || size < HEADER_SIZE || std::memcmp(buffer.get(), "ZF6", 3) != 0) FatalError(ERR_FORMAT, name);

    const std::uint8_t* data = buffer.get();
    ZoneLayout zone{};
    zone.trackCount = Count(data + 4);
    zone.pointCount = Count(data + 6);
    zone.regionCount = Count(data + 8);
    zone.wallCount = Count(data + 10);
    zone.objectCount = Count(data + 12);
    zone.viewCount = Count(data + 14);
    zone.tracks = data + HEADER_SIZE;
    zone.points = zone.tracks + TRACK_SIZE * zone.trackCount;
    zone.regions = zone.points + POINT_SIZE * zone.pointCount;
    zone.walls = zone.regions + REGION_SIZE * zone.regionCount;
    zone.objects = zone.walls + WALL_SIZE * zone.wallCount;
    zone.views = zone.objects + OBJECT_SIZE * zone.objectCount;
    zone.trailer = zone.views + VIEW_SIZE * zone.viewCount;
    if (zone.trailer + TRAILER_SIZE > data + size) FatalError(ERR_FORMAT, name);
    ZoneChecks(zone, name).Run();

    LoadTracks(zone);
    LoadPoints(zone);
    LoadRegions(zone);
    LoadWalls(zone);
    LoadObjects(zone);
    LoadViews(zone);
    LoadTrailer(zone);
    buffer.reset();

    skyColumnsPerAngle = 0;  // no sky: the renderer shows black there
    if (skyTexture.picture && skyPeriod > 0)
        skyColumnsPerAngle = FixDiv(IntToFixed(skyTexture.picture->width), IntToFixed(skyPeriod));
    for (std::int32_t i = 0; i < views.count; ++i) ConfigureView(views.at<View>(i));
    BuildRegionWallLists();

    zoneLoaded = true;
    BroadcastMessage(MSG_INIT);
}

void ReleaseZoneWallArray() {
    MemFree(regionWallArray);
    regionWallArray = nullptr;
    regionWallFill = 0;
}

void ForgetZoneReferences() {
    skyTexture = TextureRef{};
    backdropTexture = TextureRef{};
    zoneHandler = nullptr;
    playerView = nullptr;
}
