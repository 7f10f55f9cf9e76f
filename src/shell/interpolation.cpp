// Drawing between two ticks.
#include "shell/interpolation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/wrap.h"
#include "shell/ticks.h"
#include "shell/timing.h"
#include "world/memory.h"
#include "world/world.h"

namespace {

// Farther than this in one tick is a jump, not a motion (Fixed world units).
constexpr std::int64_t JUMP = std::int64_t{256} << 16;

// One field a frame draws between two ticks: a length (a position or a height) or an angle,
// which turns the short way round. A record one of whose `jumps` lengths moved JUMP or more
// in the tick is drawn where it is.
template <typename R>
struct Field {
    Fixed R::*length = nullptr;
    Angle R::*angle = nullptr;
    bool jumps = false;
};

template <typename R>
constexpr Field<R> Moves(Fixed R::*position) {
    return {position, nullptr, true};
}
template <typename R>
constexpr Field<R> Rises(Fixed R::*height) {
    return {height, nullptr, false};
}
template <typename R>
constexpr Field<R> Turns(Angle R::*angle) {
    return {nullptr, angle, false};
}

constexpr std::size_t MOST_FIELDS = 2;

// What is drawn between ticks of one kind of record: its table, its fields, and what must be
// the same at both ticks for the record to be drawn between (an object's point: an object
// given another point has been put somewhere, not moved).
template <typename R>
struct Kind {
    EntityTable World::*table;
    std::array<Field<R>, MOST_FIELDS> fields;
    const void* (*anchor)(const R&) = nullptr;
};

constexpr std::tuple KINDS{
    Kind<Point>{&World::points, {Moves(&Point::x), Moves(&Point::y)}},
    Kind<Object>{&World::objects,
                 {Moves(&Object::z), Turns(&Object::angle)},
                 [](const Object& o) -> const void* { return o.position; }},
    Kind<Region>{&World::regions, {Rises(&Region::floorHeight), Rises(&Region::ceilingHeight)}},
    Kind<View>{&World::views, {Turns(&View::angleOffset)}},
};
constexpr std::size_t KIND_COUNT = std::tuple_size_v<decltype(KINDS)>;

// One record's pose: the record it is of, its anchor and its fields' values in the order
// of its kind's table.
struct Pose {
    void* record;
    const void* anchor;
    std::array<std::int32_t, MOST_FIELDS> value;
};

struct Poses {
    std::array<std::vector<Pose>, KIND_COUNT> kinds;
    bool valid = false;
    std::int64_t clockRestarts = 0;  // poses kept before a restart of the clock are stale
};

Poses before;  // the poses the last tick started from
Poses exact;   // the world's own while a frame is drawn between ticks
bool applied = false;

// Calls each(kind, kind's index) for the four kinds in turn.
template <typename Each, std::size_t... K>
void ForEachKind(Each&& each, std::index_sequence<K...>) {
    (each(std::get<K>(KINDS), K), ...);
}
template <typename Each>
void ForEachKind(Each&& each) {
    ForEachKind(each, std::make_index_sequence<KIND_COUNT>{});
}

template <typename R>
std::int32_t Read(const R& r, const Field<R>& f) {
    if (f.length) return r.*f.length;
    if (f.angle) return r.*f.angle;
    return 0;
}

template <typename R>
void Write(R& r, const Field<R>& f, std::int32_t value) {
    if (f.length) r.*f.length = value;
    if (f.angle) r.*f.angle = static_cast<Angle>(value);
}

template <typename R>
void Capture(const Kind<R>& kind, std::vector<Pose>& list) {
    const EntityTable& table = world.*kind.table;
    list.resize(static_cast<std::size_t>(table.count));
    for (std::size_t i = 0; i < list.size(); ++i) {
        R* r = table.at<R>(static_cast<std::int32_t>(i));
        Pose& pose = list[i];  // written in place: a pose built aside and copied in costs more
        pose.record = r;
        pose.anchor = kind.anchor ? kind.anchor(*r) : nullptr;
        for (std::size_t f = 0; f < MOST_FIELDS; ++f) pose.value[f] = Read(*r, kind.fields[f]);
    }
}

void Capture(Poses& p) {
    ForEachKind([&](const auto& kind, std::size_t k) { Capture(kind, p.kinds[k]); });
    p.valid = true;
    p.clockRestarts = tickClock.restarts;
}

using Index = std::unordered_map<const void*, std::size_t>;

// The pose of `record` in `list`: where the table had it, or else looked up (the lookup is
// made only once a table's order has changed since the tick began).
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

template <typename R>
bool Moved(const Kind<R>& kind, const Pose& was, const Pose& now) {
    if (was.anchor != now.anchor) return false;
    for (std::size_t f = 0; f < MOST_FIELDS; ++f)
        if (kind.fields[f].jumps && !Near(was.value[f], now.value[f])) return false;
    return true;
}

template <typename R>
void DrawBetween(const Kind<R>& kind, const std::vector<Pose>& was, const std::vector<Pose>& now, Fixed fraction) {
    Index index;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Pose* from = Find(was, index, i, now[i].record);
        if (!from || !Moved(kind, *from, now[i])) continue;
        R& r = *static_cast<R*>(now[i].record);
        for (std::size_t f = 0; f < MOST_FIELDS; ++f) {
            const Field<R>& field = kind.fields[f];
            if (field.length) r.*field.length = Between(from->value[f], now[i].value[f], fraction);
            if (field.angle)
                r.*field.angle =
                    BetweenAngles(static_cast<Angle>(from->value[f]), static_cast<Angle>(now[i].value[f]), fraction);
        }
    }
}

template <typename R>
void Restore(const Kind<R>& kind, const std::vector<Pose>& list) {
    for (const Pose& pose : list) {
        R& r = *static_cast<R*>(pose.record);
        for (std::size_t f = 0; f < MOST_FIELDS; ++f) Write(r, kind.fields[f], pose.value[f]);
    }
}

}  // namespace

void KeepPosesBeforeTick() { Capture(before); }

void ForgetPoses() { before.valid = false; }

void ApplyInterpolation(Fixed fraction) {
    applied = false;
    if (!before.valid || before.clockRestarts != tickClock.restarts || fraction <= 0 || fraction >= FIX_ONE) return;
    Capture(exact);
    applied = true;
    ForEachKind([&](const auto& kind, std::size_t k) { DrawBetween(kind, before.kinds[k], exact.kinds[k], fraction); });
    UpdateViewRays();
}

void RestoreTickState() {
    if (!applied) return;
    applied = false;
    ForEachKind([&](const auto& kind, std::size_t k) { Restore(kind, exact.kinds[k]); });
    UpdateViewRays();
}
