// Drawing between two ticks.
#include "shell/interpolation.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/wrap.h"
#include "shell/ticks.h"
#include "shell/timing.h"
#include "world/memory.h"
#include "world/world.h"

namespace {

// Farther than this in one tick is a jump, not a motion (Fixed world units).
constexpr std::int64_t JUMP = std::int64_t{256} << 16;

// Each pose begins with the record it is of.
struct PointPose {
    Point* record;
    Fixed x, y;
};
struct ObjectPose {
    Object* record;
    const Point* position;
    Fixed z;
    Angle angle;
};
struct RegionPose {
    Region* record;
    Fixed floor, ceiling;
};
struct ViewPose {
    View* record;
    Angle angleOffset;
};

struct Poses {
    std::vector<PointPose> points;
    std::vector<ObjectPose> objects;
    std::vector<RegionPose> regions;
    std::vector<ViewPose> views;
    bool valid = false;
    std::int64_t clockRestarts = 0;  // poses kept before a restart of the clock are stale
};

Poses before;  // the poses the last tick started from
Poses exact;   // the world's own while a frame is drawn between ticks
bool applied = false;

void Capture(Poses& p) {
    p.points.clear();
    p.objects.clear();
    p.regions.clear();
    p.views.clear();
    for (std::int32_t i = 0; i < world.points.count; ++i) {
        Point* pt = world.points.at<Point>(i);
        p.points.push_back({pt, pt->x, pt->y});
    }
    for (std::int32_t i = 0; i < world.objects.count; ++i) {
        Object* o = world.objects.at<Object>(i);
        p.objects.push_back({o, o->position, o->z, o->angle});
    }
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        Region* r = world.regions.at<Region>(i);
        p.regions.push_back({r, r->floorHeight, r->ceilingHeight});
    }
    for (std::int32_t i = 0; i < world.views.count; ++i) {
        View* v = world.views.at<View>(i);
        p.views.push_back({v, v->angleOffset});
    }
    p.valid = true;
    p.clockRestarts = tickClock.restarts;
}

using Index = std::unordered_map<const void*, std::size_t>;

// The pose of `record` in `list`: where the table had it, or else looked up (the lookup is
// made only once a table's order has changed since the tick began).
template <typename Pose>
const Pose* Find(const std::vector<Pose>& list, Index& index, std::size_t at, const void* record) {
    if (at < list.size() && list[at].record == record) return &list[at];
    if (index.empty())
        for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i].record, i);
    const auto found = index.find(record);
    return found == index.end() ? nullptr : &list[found->second];
}

Fixed Between(Fixed a, Fixed b, Fixed fraction) {
    const std::int64_t d = std::int64_t{b} - a;
    return Saturate(a + ((d * fraction) >> 16));
}

bool Near(Fixed a, Fixed b) {
    const std::int64_t d = std::int64_t{b} - a;
    return d < JUMP && d > -JUMP;
}

Angle BetweenAngles(Angle a, Angle b, Fixed fraction) {
    const std::int32_t d = ((b - a + 1024) & 2047) - 1024;
    return static_cast<Angle>(a + ((std::int64_t{d} * fraction) >> 16));
}

}  // namespace

void KeepPosesBeforeTick() { Capture(before); }

void ForgetPoses() { before.valid = false; }

void ApplyInterpolation(Fixed fraction) {
    applied = false;
    if (!before.valid || before.clockRestarts != tickClock.restarts || fraction <= 0 || fraction >= FIX_ONE) return;
    Capture(exact);
    applied = true;
    Index pointIndex, objectIndex, regionIndex, viewIndex;
    for (std::size_t i = 0; i < exact.points.size(); ++i) {
        const PointPose& now = exact.points[i];
        const PointPose* was = Find(before.points, pointIndex, i, now.record);
        if (!was || !Near(was->x, now.x) || !Near(was->y, now.y)) continue;
        Point* pt = now.record;
        pt->x = Between(was->x, now.x, fraction);
        pt->y = Between(was->y, now.y, fraction);
    }
    for (std::size_t i = 0; i < exact.objects.size(); ++i) {
        const ObjectPose& now = exact.objects[i];
        const ObjectPose* was = Find(before.objects, objectIndex, i, now.record);
        if (!was || was->position != now.position || !Near(was->z, now.z)) continue;
        Object* o = now.record;
        o->z = Between(was->z, now.z, fraction);
        o->angle = BetweenAngles(was->angle, now.angle, fraction);
    }
    for (std::size_t i = 0; i < exact.regions.size(); ++i) {
        const RegionPose& now = exact.regions[i];
        const RegionPose* was = Find(before.regions, regionIndex, i, now.record);
        if (!was) continue;
        Region* r = now.record;
        r->floorHeight = Between(was->floor, now.floor, fraction);
        r->ceilingHeight = Between(was->ceiling, now.ceiling, fraction);
    }
    for (std::size_t i = 0; i < exact.views.size(); ++i) {
        const ViewPose& now = exact.views[i];
        const ViewPose* was = Find(before.views, viewIndex, i, now.record);
        if (!was) continue;
        now.record->angleOffset = BetweenAngles(was->angleOffset, now.angleOffset, fraction);
    }
    UpdateViewRays();
}

void RestoreTickState() {
    if (!applied) return;
    applied = false;
    for (const PointPose& p : exact.points) {
        Point* pt = p.record;
        pt->x = p.x;
        pt->y = p.y;
    }
    for (const ObjectPose& p : exact.objects) {
        Object* o = p.record;
        o->z = p.z;
        o->angle = p.angle;
    }
    for (const RegionPose& p : exact.regions) {
        Region* r = p.record;
        r->floorHeight = p.floor;
        r->ceilingHeight = p.ceiling;
    }
    for (const ViewPose& p : exact.views) p.record->angleOffset = p.angleOffset;
    UpdateViewRays();
}
