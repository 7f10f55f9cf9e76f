// Zone sources: named records, region outlines and their derived walls, and the dump
// that writes every record back out explicitly.
#include "zavtool/zone_source.h"

#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "sound/effect.h"
#include "world/records.h"

// The FlagName tables serve both directions: r.Flags turns names into bits when a source is read,
// and TomlFlags turns bits back into names in DumpZoneSource. Both are given the table's length as
// a plain number, so a new entry also means changing that number at each call.
const FlagName POINT_FLAG_NAMES[3] = {{"FREE_X", POINT_FREE_X}, {"FREE_Y", POINT_FREE_Y}, {"MOVING", POINT_MOVING}};
const FlagName REGION_FLAG_NAMES[3] = {
    {"OPEN_FLOOR", REGION_OPEN_FLOOR}, {"OPEN_CEILING", REGION_OPEN_CEILING}, {"FULL_BRIGHT", FLAG_FULL_BRIGHT}};
const FlagName WALL_FLAG_NAMES[5] = {{"MASKED", WALL_MASKED},
                                     {"NO_PASSAGE", WALL_NO_PASSAGE},
                                     {"MOVABLE", WALL_MOVABLE},
                                     {"TRANSLUCENT", WALL_TRANSLUCENT},
                                     {"FULL_BRIGHT", FLAG_FULL_BRIGHT}};
const FlagName OBJECT_FLAG_NAMES[9] = {
    {"NO_MOTION", OBJ_NO_MOTION},           {"FLYING", OBJ_FLYING},           {"NO_FRICTION", OBJ_NO_FRICTION},
    {"STOP_ON_HIT", OBJ_STOP_ON_HIT},       {"HIT_WALLS", OBJ_HIT_WALLS},     {"SOLID", OBJ_SOLID},
    {"IGNORE_MOVABLE", OBJ_IGNORE_MOVABLE}, {"TRANSLUCENT", OBJ_TRANSLUCENT}, {"FULL_BRIGHT", FLAG_FULL_BRIGHT}};

namespace {

// Record indexes are stored as std::int16_t, with -1 for none. At most 32767 records gives indexes
// 0 to 32766, so the casts from std::size_t in this file stay in range.
constexpr std::size_t RECORD_LIMIT = 32767;
// The order is the order of ZoneMotionValues::v: Motion reads key i into v[i] and MotionText
// writes it back from there.
const char* const MOTION_KEYS[4] = {"forward", "side", "vertical", "turn"};

// Names of one record kind, in file order.
struct NameIndex {
    // Word for the kind in error messages; CollectNames adds an "s" for the plural.
    const char* kind;
    // A name's value is the position of its table in the source, which must equal the index its
    // record gets in ZoneFile.
    std::map<std::string, std::int16_t> byName;
};

// Turns one parsed source into a ZoneFile. Build is meant to run once per builder, since the zone,
// the names, the places and the sounds all pile up in members. Names are collected before records
// are read, regions come before the walls derived from them, and walls come before objects, whose
// default height depends on them.
class ZoneBuilder {
public:
    ZoneBuilder(const SourceReader& src, const toml::table& root) : src_(src), root_(root) {}
    ZoneFile Build();
    // Keyed by record ("wall 7", "sound 2", "trailer") or by a field of a record ("wall
    // 7.middleTexture"). BuildZoneSource moves it out after Build.
    ZoneSourceMap places;
    // Kept beside the zone, not in it. The position in this list is the N of the matching "sound
    // N" place.
    std::vector<ZoneSound> sounds;

private:
    // The `sound` key of a region, wall or object: an effect's name (the start slot), or
    // a table of slots; each sound is placed as "sound N" for check's findings.
    void Sounds(TableReader& r, ZoneSoundKind kind, std::size_t index, const std::string& owner);
    void CollectNames(const std::vector<const toml::table*>& tables, NameIndex& index, bool required);
    std::int16_t Ref(TableReader& r, std::string_view key, const NameIndex& index, bool required);
    std::int16_t RefNode(const toml::node& n, const NameIndex& index);
    std::int16_t Param(TableReader& r);
    std::int16_t PointAt(const toml::node& n);
    std::int16_t AddPoint(std::int32_t x, std::int32_t y, bool findable);
    ZoneMotionValues Motion(TableReader& r, std::string_view key);
    void ReadWallKeys(TableReader& r, ZoneWall& w, bool explicitWall);
    void DeriveOutlineWalls(const std::vector<const toml::table*>& regions);
    // Notes where record `kind index` comes from; a later note for the same record wins
    // only when `replace`.
    void Place(const char* kind, std::size_t index, const toml::node& at, const toml::table* named,
               bool replace = false, const std::string& region = "", int edge = -1);
    static std::string NameOf(const toml::table& t);
    // The floor height of the region point `p` lies in by the walls made so far (the
    // lowest of stacked ones), or 0 in none.
    std::int16_t FloorAt(std::int16_t p) const;
    // Notes the line that gave field `field` of record `record` its value: key `key` of
    // the table `owner` names ("region hall"; "" for the record itself).
    void FieldPlace(const std::string& record, const char* field, const toml::node* at, const char* key,
                    const std::string& owner) {
        // A null node means that the key was not written, so nothing is noted. A later call for
        // the same field overwrites the earlier place, which lets an edge change take over from
        // the region's wallTexture.
        if (at) places[record + "." + field] = SourcePlace{static_cast<long>(at->source().begin.line), key, owner, -1};
    }
    // One list of keys covers the records of different kinds: a key the table lacks gives a null
    // node, which FieldPlace ignores.
    void TextureKeyPlaces(const std::string& record, const toml::table& t, const std::string& owner) {
        for (const char* key : {"upperTexture", "middleTexture", "lowerTexture", "floorTexture", "ceilingTexture",
                                "texture", "skyTexture", "backdropTexture"})
            FieldPlace(record, key, t.get(key), key, owner);
    }

    // Both are held by reference, as are the nodes in wallTextureNode_, so the reader and the
    // parsed table must outlive the builder.
    const SourceReader& src_;
    const toml::table& root_;
    ZoneFile z_;
    NameIndex tracks_{"track", {}}, points_{"point", {}}, regions_{"region", {}}, objects_{"object", {}},
        views_{"view", {}};
    // Finds a point by its exact coordinates, so that corners written as [x, y] share one point.
    // Points made for objects are left out.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int16_t> pointAt_;
    // This and wallTextureNode_ gain one entry per region in Build's region loop and are indexed
    // by region in DeriveOutlineWalls, so that loop has to finish first.
    std::vector<ZoneName> wallTexture_;               // per region
    std::vector<const toml::node*> wallTextureNode_;  // per region: its wallTexture key, or null
};

// Gives "" for a missing name and for one that is not a string. It serves labels only and does not
// fail; CollectNames is what rejects a bad name, for the kinds it is run on.
std::string ZoneBuilder::NameOf(const toml::table& t) {
    const toml::node* n = t.get("name");
    return n && n->is_string() ? n->as_string()->get() : "";
}

void ZoneBuilder::Place(const char* kind, std::size_t index, const toml::node& at, const toml::table* named,
                        bool replace, const std::string& region, int edge) {
    // SIZE_MAX stands for a record that has no number, so the trailer is noted as plain "trailer".
    std::string key = std::string(kind) + (index == SIZE_MAX ? "" : " " + std::to_string(index));
    if (!replace && places.count(key)) return;
    places[key] = SourcePlace{static_cast<long>(at.source().begin.line), named ? NameOf(*named) : "", region, edge};
}

// Appends the sounds of one record. The callers pass the index the record is about to get, because
// they call this before pushing it or, for an edge change, with the index of the existing wall.
void ZoneBuilder::Sounds(TableReader& r, ZoneSoundKind kind, std::size_t index, const std::string& owner) {
    const toml::node* n = r.Get("sound");
    if (!n) return;
    auto add = [&](const toml::node& v, SoundSlot slot) {
        auto name = v.as_string();
        if (!name) src_.Fail(v, "a sound is the name of an effect in sounds/");
        if (!ValidEffectName(name->get()))
            src_.Fail(v, "\"" + ShownValue(name->get()) + "\" is not an effect's name (1 to " +
                             std::to_string(EFFECT_NAME_MAX) + " letters, digits, - or _)");
        // Noted before the push, while sounds.size() is still the index the new entry will get:
        // with two sounds present, the third is placed as "sound 2".
        places["sound " + std::to_string(sounds.size())] =
            SourcePlace{static_cast<long>(v.source().begin.line), owner + " " + SOUND_SLOT_NAMES[slot], "", -1};
        sounds.push_back({kind, slot, static_cast<std::int16_t>(index), name->get()});
    };
    // Whatever is not a table goes to add, which takes a string as the start slot and fails on
    // anything else.
    if (!n->is_table()) {
        add(*n, SLOT_START);
        return;
    }
    TableReader t(src_, *n->as_table(), r.what() + " sound");
    for (std::uint8_t slot = 0; slot < SLOT_COUNT; ++slot) {
        if (slot == SLOT_AMBIENT && kind != ZSN_REGION) continue;  // only a region has an ambience
        if (const toml::node* v = t.Get(SOUND_SLOT_NAMES[slot])) add(*v, static_cast<SoundSlot>(slot));
    }
    t.Finish();
}

// Casts a ray from the point toward growing x. A region contains the point when the nearest of its
// walls on that ray has the region on the near side. Only walls already in z_ count, so the result
// depends on Build having made them all.
std::int16_t ZoneBuilder::FloorAt(std::int16_t p) const {
    // RefNode lets a number through without comparing it with the record count, so p may name no
    // point. Such an object gets floor 0.
    if (p < 0 || static_cast<std::size_t>(p) >= z_.points.size()) return 0;
    // Coordinates are whole numbers, so the small shift keeps the ray from running exactly through
    // a corner or along a horizontal wall, where the crossing would be ambiguous.
    const double x = z_.points[static_cast<std::size_t>(p)].x + 0.0137, y = z_.points[static_cast<std::size_t>(p)].y + 0.0291;
    // Per region: the nearest of its walls that a ray toward growing x crosses, and whether
    // the region lies on the side the ray comes from.
    std::vector<std::pair<double, bool>> nearest(z_.regions.size(), {1e18, false});
    for (const ZoneWall& w : z_.walls) {
        // Explicit walls may hold point numbers that are out of range, for the same reason as p.
        if (w.start < 0 || w.end < 0 || static_cast<std::size_t>(w.start) >= z_.points.size() ||
            static_cast<std::size_t>(w.end) >= z_.points.size())
            continue;
        const ZonePoint& a = z_.points[static_cast<std::size_t>(w.start)];
        const ZonePoint& b = z_.points[static_cast<std::size_t>(w.end)];
        // Both ends on the same side of the ray's line means no crossing. This also drops
        // horizontal walls, so the division below cannot be by zero.
        if ((a.y > y) == (b.y > y)) continue;
        // Where the wall meets the ray's line. For the point (4, 5) and a wall from (10, 10) down
        // to (10, 0), cx is 10. The wall goes down, so its front region lies toward -x and holds
        // the point, while its back region does not.
        const double cx = a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        if (cx <= x) continue;
        // The front region lies on the wall's right: for a wall going down, toward -x.
        for (std::int16_t r : {w.front, w.back}) {
            if (r < 0 || static_cast<std::size_t>(r) >= z_.regions.size()) continue;
            auto& n = nearest[static_cast<std::size_t>(r)];
            // The two comparisons agree for the front region of a wall going down and for the back
            // region of a wall going up. Those are the two cases where the region lies on the side
            // the ray starts from.
            if (cx < n.first) n = {cx, (a.y > b.y) == (r == w.front)};
        }
    }
    // Needed because 0 is also a real height: without it, a lone region with floor 64 would lose
    // to the initial 0. With stacked floors at 64 and -32 the result is -32.
    bool found = false;
    std::int16_t floor = 0;
    for (std::size_t r = 0; r < z_.regions.size(); ++r)
        if (nearest[r].second && (!found || z_.regions[r].floorHeight < floor)) {
            floor = z_.regions[r].floorHeight;
            found = true;
        }
    return floor;
}

// Runs for a whole kind before any of its records is read, so a record can refer to one written
// further down. Names have to be unique within a kind, not across kinds.
void ZoneBuilder::CollectNames(const std::vector<const toml::table*>& tables, NameIndex& index, bool required) {
    // Checked first, so that the cast of i below cannot overflow. Being over the limit also means
    // tables.back() exists.
    if (tables.size() > RECORD_LIMIT) src_.Fail(*tables.back(), std::string("more than 32767 ") + index.kind + "s");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const toml::node* n = tables[i]->get("name");
        // A table without a name still takes up its index; it just cannot be referred to by name.
        if (!n) {
            if (required) src_.Fail(*tables[i], std::string(index.kind) + " without a name");
            continue;
        }
        auto s = n->as_string();
        if (!s) src_.Fail(*n, "a name must be a string");
        // emplace leaves an existing entry alone and returns false, which is how a repeated name
        // is noticed.
        if (!index.byName.emplace(s->get(), static_cast<std::int16_t>(i)).second)
            src_.Fail(*n, std::string("a second ") + index.kind + " named \"" + ShownValue(s->get()) + "\"");
    }
}

// Resolves a reference given as a name or as a number. A name must exist, but a number is only
// held to 16 bits, not to the number of records. That lets a dump carry an index that points at
// nothing, and it means users of the result must check the range themselves.
std::int16_t ZoneBuilder::RefNode(const toml::node& n, const NameIndex& index) {
    if (n.is_integer()) return static_cast<std::int16_t>(src_.Integer(n, -32768, 32767));
    auto s = n.as_string();
    if (!s) src_.Fail(n, std::string("expected the name of a ") + index.kind);
    auto it = index.byName.find(s->get());
    if (it == index.byName.end())
        src_.Fail(n, std::string("no ") + index.kind + " named \"" + ShownValue(s->get()) + "\"");
    return it->second;
}

// An optional reference that is missing becomes -1, the value for "none" throughout the zone
// records.
std::int16_t ZoneBuilder::Ref(TableReader& r, std::string_view key, const NameIndex& index, bool required) {
    const toml::node* n = r.Get(key);
    if (!n) {
        if (required) r.Fail("missing key \"" + std::string(key) + "\"");
        return -1;
    }
    return RefNode(*n, index);
}

// A behaviour parameter: a number, or a view's name (monitors show a view by its index).
std::int16_t ZoneBuilder::Param(TableReader& r) {
    const toml::node* n = r.Get("handlerParam");
    if (!n) return 0;
    // Names are looked up among the views whatever record the parameter belongs to. This works for
    // regions and walls too, although views are read last, because their names are collected at
    // the start.
    if (n->is_string()) return RefNode(*n, views_);
    return static_cast<std::int16_t>(src_.Integer(*n, -32768, 32767));
}

// Adds a point and returns its index. With findable false the point stays out of pointAt_, so a
// later [x, y] at the same place will not pick it up.
std::int16_t ZoneBuilder::AddPoint(std::int32_t x, std::int32_t y, bool findable) {
    if (z_.points.size() >= RECORD_LIMIT) src_.FailAt(0, "more than 32767 points");
    ZonePoint p;
    p.x = x;
    p.y = y;
    auto index = static_cast<std::int16_t>(z_.points.size());
    z_.points.push_back(p);
    // If a position is already known, the earlier point keeps it: two [[point]] tables at one
    // place both exist, but [x, y] finds the first.
    if (findable) pointAt_.emplace(std::make_pair(x, y), index);
    return index;
}

// A corner or wall end: a point's name, its index, or [x, y] (the point at that position).
std::int16_t ZoneBuilder::PointAt(const toml::node& n) {
    if (auto a = n.as_array()) {
        if (a->size() != 2) src_.Fail(n, "a position is [x, y]");
        auto x = static_cast<std::int32_t>(src_.Integer(*a->get(0), INT32_MIN, INT32_MAX));
        auto y = static_cast<std::int32_t>(src_.Integer(*a->get(1), INT32_MIN, INT32_MAX));
        // A position met for the first time makes a new point and later uses share it. This
        // sharing is what lets the outlines of two neighbours meet on the same pair of point
        // indexes.
        auto it = pointAt_.find({x, y});
        if (it != pointAt_.end()) return it->second;
        std::int16_t made = AddPoint(x, y, true);
        // The new point has no table of its own, so its place is the line of the corner or wall
        // end that first used it.
        Place("point", static_cast<std::size_t>(made), n, nullptr);
        return made;
    }
    return RefNode(n, points_);
}

// A missing table returns the values as constructed; in a table that is given, each missing key
// counts as 0.
ZoneMotionValues ZoneBuilder::Motion(TableReader& r, std::string_view key) {
    ZoneMotionValues m;
    const toml::node* n = r.Get(key);
    if (!n) return m;
    auto t = n->as_table();
    if (!t) src_.Fail(*n, "\"" + std::string(key) + "\" is { forward, side, vertical, turn }");
    TableReader mr(src_, *t, r.what() + " " + std::string(key));
    for (int i = 0; i < 4; ++i) m.v[i] = mr.I16(MOTION_KEYS[i], 0);
    mr.Finish();
    return m;
}

// Reads the keys that [[wall]] and [[region.edge]] share. The caller must have set flags and
// textures first, since those are kept where the source says nothing. The handler, its parameter,
// offsets, mass and tag are replaced in any case, by their defaults if not given.
void ZoneBuilder::ReadWallKeys(TableReader& r, ZoneWall& w, bool explicitWall) {
    if (explicitWall) r.Get("name");
    // Passes the present flags as the default, so a given list replaces them as a whole and does
    // not add to them.
    w.flags = r.Flags("flags", WALL_FLAG_NAMES, 5, w.flags);
    for (const char* key : {"upperTexture", "middleTexture", "lowerTexture"}) r.Get(key);  // known keys
    // Read only when present: the "NO_NAME" default would otherwise wipe out the texture that
    // DeriveOutlineWalls took from wallTexture.
    if (r.t.contains("upperTexture")) w.upperTexture = r.Name<9>("upperTexture", "NO_NAME");
    if (r.t.contains("middleTexture")) w.middleTexture = r.Name<9>("middleTexture", "NO_NAME");
    if (r.t.contains("lowerTexture")) w.lowerTexture = r.Name<9>("lowerTexture", "NO_NAME");
    w.handler = r.Name<9>("handler", "NO_NAME");
    w.handlerParam = Param(r);
    w.textureOffsetX = r.I16("textureOffsetX", 0);
    w.textureOffsetY = r.I16("textureOffsetY", 0);
    w.mass = r.I16("mass", 0);
    w.tag = r.I16("tag", -1);
}

// Walls from region outlines: one per edge, shared edges matched into two-sided walls.
void ZoneBuilder::DeriveOutlineWalls(const std::vector<const toml::table*>& regions) {
    struct EdgeOwner {
        std::size_t wall;
        std::size_t overriddenBy = SIZE_MAX;  // region whose [[region.edge]] changed it
    };
    // Keyed by the two point indexes, smaller first, so both directions of an edge find the same
    // wall. Matching goes by index and not by coordinates: corners that name two different points
    // at one place do not join.
    std::map<std::pair<std::int16_t, std::int16_t>, EdgeOwner> edges;
    struct Override {
        const toml::table* table;
        std::size_t region;
        std::size_t wall;
    };
    std::vector<Override> overrides;

    // Regions are taken in file order: the first to use an edge becomes the wall's front and a
    // later one its back.
    for (std::size_t ri = 0; ri < regions.size(); ++ri) {
        const toml::table& rt = *regions[ri];
        const toml::node* on = rt.get("outline");
        if (!on) {
            if (rt.contains("edge")) src_.Fail(*rt.get("edge"), "edge changes need an outline");
            continue;
        }
        auto outline = on->as_array();
        if (!outline || outline->size() < 3) src_.Fail(*on, "an outline is an array of at least 3 corners");
        std::vector<std::int16_t> corners;
        // PointAt may add points to z_.points here, so the corners are kept as indexes and not as
        // references.
        for (const toml::node& c : *outline) corners.push_back(PointAt(c));
        // Twice the signed area (y up): positive when the corners run counter-clockwise.
        // 32-bit coordinates: the products and their sum need more than 64 bits.
        __int128 area = 0;
        // Shoelace sum. The square (0, 0), (10, 0), (10, 10), (0, 10) gives 0 + 100 + 100 + 0 =
        // 200, twice its area of 100, and positive as it runs counter-clockwise. The modulo joins
        // the last corner to the first.
        for (std::size_t i = 0; i < corners.size(); ++i) {
            std::int16_t a = corners[i], b = corners[(i + 1) % corners.size()];
            // A corner given as a number has not been checked yet, and the coordinates are read
            // right below.
            if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= z_.points.size() ||
                static_cast<std::size_t>(b) >= z_.points.size())
                src_.Fail(*outline->get(i), "outline corner is not a point of this zone");
            const ZonePoint& p = z_.points[static_cast<std::size_t>(a)];
            const ZonePoint& q = z_.points[static_cast<std::size_t>(b)];
            area += static_cast<__int128>(p.x) * q.y - static_cast<__int128>(q.x) * p.y;
        }
        // The sign decides which way the walls run, so 0 would leave the side of the region
        // undefined. Corners on one line end up here, and so do loops whose areas cancel out.
        if (area == 0) src_.Fail(*on, "the outline encloses no area");
        // The wall each outline edge ended up as, whether made here or by the neighbour, so that
        // edge tables can name it by edge number.
        std::vector<std::size_t> edgeWall(corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            std::int16_t a = corners[i], b = corners[(i + 1) % corners.size()];
            const ZonePoint& p = z_.points[static_cast<std::size_t>(a)];
            const ZonePoint& q = z_.points[static_cast<std::size_t>(b)];
            // Comparing coordinates as well catches two different points that lie at one place.
            if (a == b || (p.x == q.x && p.y == q.y))
                src_.Fail(*outline->get(i), "outline edge " + std::to_string(i) + " has length 0");
            // The region lies on the wall's right: a counter-clockwise outline runs backwards.
            std::int16_t start = area > 0 ? b : a, end = area > 0 ? a : b;
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = edges.find(key);
            // First use of the edge: a one-sided wall that blocks passage and shows the region's
            // wallTexture as its middle texture. It stays this way unless another region claims
            // the edge.
            if (it == edges.end()) {
                ZoneWall w;
                w.flags = WALL_NO_PASSAGE;
                w.start = start;
                w.end = end;
                w.front = static_cast<std::int16_t>(ri);
                w.upperTexture = NoName();
                w.middleTexture = wallTexture_[ri];
                w.lowerTexture = NoName();
                w.handler = NoName();
                if (z_.walls.size() >= RECORD_LIMIT) src_.Fail(*on, "more than 32767 walls");
                FieldPlace("wall " + std::to_string(z_.walls.size()), "middleTexture", wallTextureNode_[ri],
                           "wallTexture", "region " + NameOf(rt));
                // The size before the push is the index the wall is about to get, so this and the
                // next two statements must stay ahead of push_back.
                edges.emplace(key, EdgeOwner{z_.walls.size()});
                edgeWall[i] = z_.walls.size();
                Place("wall", z_.walls.size(), *outline->get(i), nullptr, false, NameOf(rt), static_cast<int>(i));
                z_.walls.push_back(w);
                continue;
            }
            // This reference stays valid because nothing is added to z_.walls for the rest of this
            // pass through the loop.
            ZoneWall& w = z_.walls[it->second.wall];
            std::string other = "region " + std::to_string(w.front);
            for (auto& [name, index] : regions_.byName)
                if (index == w.front) other = "region \"" + name + "\"";
            // An edge has room for one front and one back. The second test catches an outline that
            // runs along the same edge twice.
            if (w.back >= 0 || static_cast<std::size_t>(w.front) == ri)
                src_.Fail(*outline->get(i), "outline edge " + std::to_string(i) + " is already shared by two regions");
            // Each region turns the edge so that it lies on the right, so two neighbours must
            // start it at opposite ends. For squares left and right of x = 10, the left one runs
            // from (10, 10) to (10, 0) and the right one from (10, 0) to (10, 10). The same start
            // means both lie on one side.
            if (w.start == start)
                src_.Fail(*outline->get(i), "outline edge " + std::to_string(i) + " lies on the same side as " + other +
                                                "'s edge: the regions overlap");
            // The wall now has two sides, so its solid defaults are replaced: it no longer blocks
            // passage, and the texture moves from the middle to the upper and lower parts.
            w.back = static_cast<std::int16_t>(ri);
            w.flags = WALL_MASKED;
            w.middleTexture = NoName();
            // The front region's wallTexture is used for both parts; only if it has none does the
            // back region's apply. sideRegion remembers which one it was, for the places below.
            ZoneName side = wallTexture_[static_cast<std::size_t>(w.front)];
            std::size_t sideRegion = static_cast<std::size_t>(w.front);
            if (side == NoName()) {
                side = wallTexture_[ri];
                sideRegion = ri;
            }
            w.upperTexture = side;
            w.lowerTexture = side;
            const std::string record = "wall " + std::to_string(it->second.wall);
            // The middle texture no longer comes from a source line, so its note from the
            // one-sided wall has to go.
            places.erase(record + ".middleTexture");
            for (const char* field : {"upperTexture", "lowerTexture"})
                FieldPlace(record, field, wallTextureNode_[sideRegion], "wallTexture",
                           "region " + NameOf(*regions[sideRegion]));
            edgeWall[i] = it->second.wall;
        }
        // Edge tables are only noted here, with the wall they mean; reading their keys waits for
        // the second pass.
        for (const toml::table* et : TableArray(src_, rt, "edge")) {
            TableReader er(src_, *et, "edge");
            if (!et->contains("index")) er.Fail("missing key \"index\"");
            // The index counts edges from 0, edge i running from corner i to the next. Four
            // corners allow 0 to 3, and edge 3 leads back to corner 0.
            auto index =
                static_cast<std::size_t>(er.Integer("index", 0, 0, static_cast<std::int64_t>(corners.size()) - 1));
            overrides.push_back({et, ri, edgeWall[index]});
            // Replaces the note made from the outline corner, so a finding about this wall leads
            // to the table that changed it.
            Place("wall", edgeWall[index], *et, nullptr, true, NameOf(rt), static_cast<int>(index));
        }
    }
    // Edge changes apply once every shared edge is known, so they see the final defaults.
    std::map<std::size_t, std::size_t> changedBy;
    for (const Override& o : overrides) {
        // Keyed by wall, so a shared edge can be changed from one of its two regions only; the
        // stored region tells which of the two messages applies.
        auto [it, fresh] = changedBy.emplace(o.wall, o.region);
        if (!fresh)
            src_.Fail(*o.table, it->second == o.region ? "this edge is changed twice"
                                                       : "this edge is already changed by the other region");
        TableReader er(src_, *o.table, "edge");
        er.Get("index");
        // Starts from the wall's final flags and textures: an edge that sets just lowerTexture on
        // a shared wall keeps the upper one from wallTexture.
        ReadWallKeys(er, z_.walls[o.wall], false);
        Sounds(er, ZSN_WALL, o.wall, "wall " + std::to_string(o.wall));
        // Only the texture keys present in this table move their place here; the others keep
        // pointing at the wallTexture line.
        TextureKeyPlaces("wall " + std::to_string(o.wall), *o.table,
                         "region " + NameOf(*regions[o.region]) + ", edge " + std::to_string(er.Integer("index", 0, 0, 32767)));
        er.Finish();
    }
}

// Reads the source in an order the steps depend on: names, tracks, points, regions, outline walls,
// explicit walls, objects, views, then [zone]. Each record's places and sounds use the current
// size of its list as its index, so they belong with the push that follows. Moving a loop can
// change indexes and defaults.
ZoneFile ZoneBuilder::Build() {
    static const char* topKeys[] = {"zone", "track", "point", "region", "wall", "object", "view"};
    for (auto&& [k, v] : root_) {
        bool known = false;
        for (const char* key : topKeys) known = known || k.str() == key;
        if (!known)
            src_.Fail(v, "unknown top-level key \"" + std::string(k.str()) + "\" (zone values belong in [zone])");
    }
    auto trackTables = TableArray(src_, root_, "track");
    auto pointTables = TableArray(src_, root_, "point");
    auto regionTables = TableArray(src_, root_, "region");
    auto wallTables = TableArray(src_, root_, "wall");
    auto objectTables = TableArray(src_, root_, "object");
    auto viewTables = TableArray(src_, root_, "view");
    // Walls are not collected, since no record refers to a wall by name. Tracks and regions must
    // be named; for the other kinds a name is optional.
    CollectNames(trackTables, tracks_, true);
    CollectNames(pointTables, points_, false);
    CollectNames(regionTables, regions_, true);
    CollectNames(objectTables, objects_, false);
    CollectNames(viewTables, views_, false);

    for (const toml::table* t : trackTables) {
        TableReader r(src_, *t, "track");
        r.Get("name");
        ZoneTrack k;
        k.stepTime = r.I16("stepTime", 0);
        std::int64_t count = 0;
        if (const toml::node* n = r.Get("steps")) {
            auto steps = n->as_array();
            // The 32 matches the step slots of a track, which the loop below fills by position.
            if (!steps || steps->size() > 32) src_.Fail(*n, "steps is an array of at most 32 [dx, dy]");
            for (std::size_t i = 0; i < steps->size(); ++i) {
                auto s = steps->get(i)->as_array();
                if (!s || s->size() != 2) src_.Fail(*steps->get(i), "a step is [dx, dy]");
                k.stepDx[i] = static_cast<std::int16_t>(src_.Integer(*s->get(0), -32768, 32767));
                k.stepDy[i] = static_cast<std::int16_t>(src_.Integer(*s->get(1), -32768, 32767));
            }
            count = static_cast<std::int64_t>(steps->size());
        }
        // Defaults to the number of steps listed. A source may give another count, which
        // DumpZoneSource relies on for slots that hold values beyond the count.
        k.stepCount = r.I16("stepCount", static_cast<std::int16_t>(count));
        r.Finish();
        Place("track", z_.tracks.size(), *t, t);
        z_.tracks.push_back(k);
    }

    // These points must be the first ones added: points_ holds table positions, and they equal the
    // point indexes only because nothing has come from an outline, wall or object yet.
    for (const toml::table* t : pointTables) {
        TableReader r(src_, *t, "point");
        r.Get("name");
        auto x = static_cast<std::int32_t>(src_.Integer(r.Require("x"), INT32_MIN, INT32_MAX));
        auto y = static_cast<std::int32_t>(src_.Integer(r.Require("y"), INT32_MIN, INT32_MAX));
        std::int16_t index = AddPoint(x, y, true);
        Place("point", static_cast<std::size_t>(index), *t, t);
        // Safe to hold while the references are read, because Ref looks up indexes and adds no
        // points.
        ZonePoint& p = z_.points[static_cast<std::size_t>(index)];
        p.flags = r.Flags("flags", POINT_FLAG_NAMES, 3, 0);
        p.track = Ref(r, "track", tracks_, false);
        p.nextLinked = Ref(r, "nextLinked", points_, false);
        r.Finish();
    }

    for (const toml::table* t : regionTables) {
        TableReader r(src_, *t, "region");
        r.Get("name");
        // Asked for here only as known keys; DeriveOutlineWalls reads the outline and the edge
        // tables once every region is in place.
        r.Get("outline");
        r.Get("edge");
        ZoneRegion g;
        g.floorHeight = r.I16("floorHeight", 0);
        g.ceilingHeight = r.I16("ceilingHeight", 128);
        g.floorTexture = r.Name<9>("floorTexture", "NO_NAME");
        g.ceilingTexture = r.Name<9>("ceilingTexture", "NO_NAME");
        g.flags = r.Flags("flags", REGION_FLAG_NAMES, 3, 0);
        g.below = Ref(r, "below", regions_, false);
        g.above = Ref(r, "above", regions_, false);
        g.handler = r.Name<9>("handler", "NO_NAME");
        g.handlerParam = Param(r);
        g.tag = r.I16("tag", -1);
        // wallTexture is not stored in the region record. It is kept aside as the default for the
        // walls made from the outlines.
        wallTexture_.push_back(r.Name<9>("wallTexture", "NO_NAME"));
        Sounds(r, ZSN_REGION, z_.regions.size(), "region " + NameOf(*t));
        wallTextureNode_.push_back(t->get("wallTexture"));
        r.Finish();
        TextureKeyPlaces("region " + std::to_string(z_.regions.size()), *t, "region " + NameOf(*t));
        Place("region", z_.regions.size(), *t, t);
        z_.regions.push_back(g);
    }
    // Comes before the explicit walls, so derived walls take the lowest indexes: after a single
    // region with four corners, the first [[wall]] is wall 4. Explicit walls are not matched with
    // outline edges.
    DeriveOutlineWalls(regionTables);

    for (const toml::table* t : wallTables) {
        TableReader r(src_, *t, "wall");
        ZoneWall w;
        w.start = PointAt(r.Require("start"));
        w.end = PointAt(r.Require("end"));
        w.front = Ref(r, "front", regions_, true);
        w.back = Ref(r, "back", regions_, false);
        // The default depends on whether there is a region behind the wall, as it does for outline
        // walls. ReadWallKeys replaces it when flags are given.
        w.flags = w.back < 0 ? WALL_NO_PASSAGE : WALL_MASKED;
        w.upperTexture = w.middleTexture = w.lowerTexture = NoName();
        ReadWallKeys(r, w, true);
        Sounds(r, ZSN_WALL, z_.walls.size(), "wall " + std::to_string(z_.walls.size()));
        r.Finish();
        if (z_.walls.size() >= RECORD_LIMIT) src_.Fail(*t, "more than 32767 walls");
        TextureKeyPlaces("wall " + std::to_string(z_.walls.size()), *t,
                         NameOf(*t).empty() ? "" : "wall " + NameOf(*t));
        Place("wall", z_.walls.size(), *t, t);
        z_.walls.push_back(w);
    }

    // Objects come after all walls because FloorAt needs them for an object without z.
    for (const toml::table* t : objectTables) {
        TableReader r(src_, *t, "object");
        r.Get("name");
        ZoneObject o;
        const toml::node& pos = r.Require("position");
        if (auto a = pos.as_array()) {
            if (a->size() != 2) src_.Fail(pos, "a position is [x, y]");
            // An object moves its point, so it never shares one with walls.
            o.position = AddPoint(static_cast<std::int32_t>(src_.Integer(*a->get(0), INT32_MIN, INT32_MAX)),
                                  static_cast<std::int32_t>(src_.Integer(*a->get(1), INT32_MIN, INT32_MAX)), false);
            Place("point", static_cast<std::size_t>(o.position), *t, t);
        } else {
            // A position given by name or number uses that very point, so an object written this
            // way shares it with whatever else refers to it.
            o.position = RefNode(pos, points_);
        }
        // Without z the object stands on the floor of the region it is in.
        o.z = r.Get("z") ? r.I16("z", 0) : FloorAt(o.position);
        o.angle = r.I16("angle", 0);
        o.radius = r.I16("radius", 0);
        o.height = r.I16("height", 0);
        o.mass = r.I16("mass", 0);
        o.flags = r.Flags("flags", OBJECT_FLAG_NAMES, 9, 0);
        o.texture = r.Name<9>("texture", "NO_NAME");
        o.handler = r.Name<9>("handler", "NO_NAME");
        o.handlerParam = Param(r);
        o.maxSpeed = Motion(r, "maxSpeed");
        o.accel = Motion(r, "accel");
        o.tag = r.I16("tag", -1);
        Sounds(r, ZSN_OBJECT, z_.objects.size(),
               "object " + (NameOf(*t).empty() ? std::to_string(z_.objects.size()) : NameOf(*t)));
        r.Finish();
        TextureKeyPlaces("object " + std::to_string(z_.objects.size()), *t,
                         NameOf(*t).empty() ? "" : "object " + NameOf(*t));
        Place("object", z_.objects.size(), *t, t);
        z_.objects.push_back(o);
    }

    for (const toml::table* t : viewTables) {
        TableReader r(src_, *t, "view");
        r.Get("name");
        ZoneView v;
        // Required, unlike most references: a view without an object is refused.
        v.object = Ref(r, "object", objects_, true);
        v.screenX = r.I16("screenX", 0);
        v.screenY = r.I16("screenY", 0);
        v.width = r.I16("width", 320);
        v.height = r.I16("height", 200);
        v.shadeDistance = r.I16("shadeDistance", 64);
        v.angleOffset = r.I16("angleOffset", 0);
        v.pitch = r.I16("pitch", 0);
        v.handler = r.Name<9>("handler", "NO_NAME");
        v.handlerParam = Param(r);
        r.Finish();
        Place("view", z_.views.size(), *t, t);
        z_.views.push_back(v);
    }

    const toml::node* zn = root_.get("zone");
    if (!zn || !zn->is_table()) src_.FailAt(1, "missing [zone] table");
    TableReader r(src_, *zn->as_table(), "zone");
    Place("trailer", SIZE_MAX, *zn, nullptr);
    TextureKeyPlaces("trailer", *zn->as_table(), "[zone]");
    ZoneTrailer& tr = z_.trailer;
    tr.title = r.Name<24>("title", "");
    if (!r.t.contains("palette")) r.Fail("missing key \"palette\"");
    tr.palette = r.Name<9>("palette", "");
    tr.skyTexture = r.Name<9>("skyTexture", "NO_NAME");
    tr.backdropTexture = r.Name<9>("backdropTexture", "NO_NAME");
    tr.zoneHandler = r.Name<9>("handler", "NO_NAME");
    tr.skyPeriod = r.I16("skyPeriod", 90);
    // Handled apart from Ref because the default is 0, the first view, where Ref would give -1.
    tr.playerView = r.t.contains("playerView") ? Ref(r, "playerView", views_, false) : 0;
    tr.motion = Motion(r, "motion");
    z_.headerByte = static_cast<std::uint8_t>(r.Integer("headerByte", 0, 0, 255));
    // A negative count is stored as given for a kind without records (the loader reads none).
    const std::size_t sizes[ZONE_KINDS] = {z_.tracks.size(), z_.points.size(),  z_.regions.size(),
                                           z_.walls.size(),  z_.objects.size(), z_.views.size()};
    for (int k = 0; k < ZONE_KINDS; ++k) {
        // Drops the last letter of the kind's name and adds "Count", so a kind spelled "walls" has
        // the key "wallCount". DumpZoneSource forms the key the same way.
        std::string key =
            std::string(ZONE_KIND_NAMES[k]).substr(0, std::string(ZONE_KIND_NAMES[k]).size() - 1) + "Count";
        if (!r.t.contains(key)) continue;
        // A kind with records has its real count, so a negative one would contradict it.
        if (sizes[k] != 0) r.Fail("\"" + key + "\" is only for a kind without records");
        z_.negativeCounts[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(r.Integer(key, 0, -32768, -1));
    }
    r.Finish();
    return z_;
}

// ---- dump ----

std::string RefText(std::int16_t index, std::size_t count, char prefix) {
    // An index in range becomes the generated name and any other stays a number, which RefNode
    // accepts. With 4 regions, 3 gives "r3" in quotes, while 7 and -1 are written as they are.
    if (index >= 0 && static_cast<std::size_t>(index) < count)
        return std::string("\"") + prefix + std::to_string(index) + "\"";
    return std::to_string(index);
}

std::string MotionText(const ZoneMotionValues& m) {
    std::string s = "{ ";
    for (int i = 0; i < 4; ++i) s += std::string(i ? ", " : "") + MOTION_KEYS[i] + " = " + std::to_string(m.v[i]);
    return s + " }";
}

// A line left out reads back as NO_NAME, so skipping it loses nothing. The palette is written
// regardless, because Build fails without that key.
void NameLine(std::ostringstream& o, const char* key, const ZoneName& n, bool always = false) {
    if (always || !(n == NoName())) o << key << " = " << TomlName(n) << "\n";
}

// Leaves the line out when v equals def, so def has to be the default Build uses for the same key;
// if one changes, the other must too.
void IntLine(std::ostringstream& o, const char* key, long v, long def) {
    if (v != def) o << key << " = " << v << "\n";
}

}  // namespace

ZoneFile BuildZoneSource(const std::string& text, const std::string& path, ZoneSourceMap* places,
                         std::vector<ZoneSound>* sounds) {
    SourceReader src(path);
    toml::table root = src.Parse(text);
    ZoneBuilder builder(src, root);
    // Build has to run before the moves below, which empty the builder's places and sounds. Either
    // pointer may be null when the caller has no use for that part.
    ZoneFile zone = builder.Build();
    if (places) *places = std::move(builder.places);
    if (sounds) *sounds = std::move(builder.sounds);
    return zone;
}

// Writes each kind in index order under a generated name (letter plus index), so every record gets
// its old index when read again. Walls are all written as [[wall]] tables and regions without
// outlines, so nothing is derived on the way back. Only what ZoneFile holds is written; sounds are
// not part of it.
std::string DumpZoneSource(const ZoneFile& z) {
    std::ostringstream o;
    const std::size_t nt = z.tracks.size(), np = z.points.size(), nr = z.regions.size(), no = z.objects.size(),
                      nv = z.views.size();
    const ZoneTrailer& t = z.trailer;
    o << "# Every record written out: builds back to the same zone.\n[zone]\n";
    o << "title = " << TomlName(t.title) << "\n";
    NameLine(o, "palette", t.palette, true);
    NameLine(o, "skyTexture", t.skyTexture);
    NameLine(o, "backdropTexture", t.backdropTexture);
    NameLine(o, "handler", t.zoneHandler);
    o << "skyPeriod = " << t.skyPeriod << "\n";
    o << "playerView = " << RefText(t.playerView, nv, 'v') << "\n";
    o << "motion = " << MotionText(t.motion) << "\n";
    IntLine(o, "headerByte", z.headerByte, 0);
    for (int k = 0; k < ZONE_KINDS; ++k)
        if (z.negativeCounts[static_cast<std::size_t>(k)] < 0)
            o << std::string(ZONE_KIND_NAMES[k]).substr(0, std::string(ZONE_KIND_NAMES[k]).size() - 1)
              << "Count = " << z.negativeCounts[static_cast<std::size_t>(k)] << "\n";

    for (std::size_t i = 0; i < nt; ++i) {
        const ZoneTrack& k = z.tracks[i];
        o << "\n[[track]]\nname = \"t" << i << "\"\nstepTime = " << k.stepTime << "\n";
        // Slots beyond the count are written too when they hold anything.
        int used = k.stepCount > 0 ? std::min<int>(k.stepCount, 32) : 0;
        // With stepCount 2 and a value in slot 4, used becomes 5: five steps are listed, zeros in
        // between included, and stepCount = 2 is written after them.
        for (int s = used; s < 32; ++s)
            if (k.stepDx[s] || k.stepDy[s]) used = s + 1;
        o << "steps = [";
        for (int s = 0; s < used; ++s) o << (s ? ", " : "") << "[" << k.stepDx[s] << ", " << k.stepDy[s] << "]";
        o << "]\n";
        // The count needs its own line only when it differs from the number of steps listed, as
        // with a negative count or one above 32.
        IntLine(o, "stepCount", k.stepCount, used);
    }
    for (std::size_t i = 0; i < np; ++i) {
        const ZonePoint& p = z.points[i];
        o << "\n[[point]]\nname = \"p" << i << "\"\nx = " << p.x << "\ny = " << p.y << "\n";
        if (p.flags) o << "flags = " << TomlFlags(p.flags, POINT_FLAG_NAMES, 3) << "\n";
        // -1 is what Ref returns for a missing key, so it can be left out. Any other value is
        // written, even one that points at no record.
        if (p.track != -1) o << "track = " << RefText(p.track, nt, 't') << "\n";
        if (p.nextLinked != -1) o << "nextLinked = " << RefText(p.nextLinked, np, 'p') << "\n";
    }
    for (std::size_t i = 0; i < nr; ++i) {
        const ZoneRegion& g = z.regions[i];
        o << "\n[[region]]\nname = \"r" << i << "\"\nfloorHeight = " << g.floorHeight
          << "\nceilingHeight = " << g.ceilingHeight << "\n";
        NameLine(o, "floorTexture", g.floorTexture);
        NameLine(o, "ceilingTexture", g.ceilingTexture);
        if (g.flags) o << "flags = " << TomlFlags(g.flags, REGION_FLAG_NAMES, 3) << "\n";
        if (g.below != -1) o << "below = " << RefText(g.below, nr, 'r') << "\n";
        if (g.above != -1) o << "above = " << RefText(g.above, nr, 'r') << "\n";
        NameLine(o, "handler", g.handler);
        IntLine(o, "handlerParam", g.handlerParam, 0);
        IntLine(o, "tag", g.tag, -1);
    }
    for (const ZoneWall& w : z.walls) {
        o << "\n[[wall]]\nstart = " << RefText(w.start, np, 'p') << "\nend = " << RefText(w.end, np, 'p')
          << "\nfront = " << RefText(w.front, nr, 'r') << "\n";
        if (w.back != -1) o << "back = " << RefText(w.back, nr, 'r') << "\n";
        // Written even when empty, because the default in Build is not 0 but depends on whether
        // the wall has a back region.
        o << "flags = " << TomlFlags(w.flags, WALL_FLAG_NAMES, 5) << "\n";
        NameLine(o, "upperTexture", w.upperTexture);
        NameLine(o, "middleTexture", w.middleTexture);
        NameLine(o, "lowerTexture", w.lowerTexture);
        NameLine(o, "handler", w.handler);
        IntLine(o, "handlerParam", w.handlerParam, 0);
        IntLine(o, "textureOffsetX", w.textureOffsetX, 0);
        IntLine(o, "textureOffsetY", w.textureOffsetY, 0);
        IntLine(o, "mass", w.mass, 0);
        IntLine(o, "tag", w.tag, -1);
    }
    for (std::size_t i = 0; i < no; ++i) {
        const ZoneObject& b = z.objects[i];
        // Refers to the point by name and not by [x, y], which would make Build add a new point
        // for the object and shift the numbering.
        o << "\n[[object]]\nname = \"o" << i << "\"\nposition = " << RefText(b.position, np, 'p') << "\n";
        // z must be written out: without the key, Build would put the object on the floor of its
        // region.
        o << "z = " << b.z << "\nangle = " << b.angle << "\nradius = " << b.radius << "\nheight = " << b.height
          << "\nmass = " << b.mass << "\n";
        if (b.flags) o << "flags = " << TomlFlags(b.flags, OBJECT_FLAG_NAMES, 9) << "\n";
        NameLine(o, "texture", b.texture);
        NameLine(o, "handler", b.handler);
        IntLine(o, "handlerParam", b.handlerParam, 0);
        o << "maxSpeed = " << MotionText(b.maxSpeed) << "\naccel = " << MotionText(b.accel) << "\n";
        IntLine(o, "tag", b.tag, -1);
    }
    for (std::size_t i = 0; i < nv; ++i) {
        const ZoneView& v = z.views[i];
        o << "\n[[view]]\nname = \"v" << i << "\"\nobject = " << RefText(v.object, no, 'o') << "\n";
        o << "screenX = " << v.screenX << "\nscreenY = " << v.screenY << "\nwidth = " << v.width
          << "\nheight = " << v.height << "\nshadeDistance = " << v.shadeDistance << "\nangleOffset = " << v.angleOffset
          << "\npitch = " << v.pitch << "\n";
        NameLine(o, "handler", v.handler);
        IntLine(o, "handlerParam", v.handlerParam, 0);
    }
    return o.str();
}
