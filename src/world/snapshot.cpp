/*
 * Saves the changing state of a zone and puts it back later, even if records, textures or pictures
 * have moved in memory meanwhile. TakeWorldSnapshot copies the raw records and the Encoder turns
 * each pointer in the copies into a kind and an index. RestoreWorldSnapshot first gets the right
 * zone loaded and the tables large enough, then the Decoder turns those numbers back into current
 * addresses. Both directions share STATE_TABLES and the EachReference overloads, so a pointer
 * field left out of those would be saved as a bare address.
 */
#include "world/snapshot.h"

#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "base/fatal.h"
#include "world/memory.h"
#include "world/nameindex.h"
#include "world/pictures.h"
#include "world/textures.h"

namespace {

// An encoded reference: the kind of thing it names in the top byte, its index below.
enum RefKind : std::uintptr_t {
    // Zero, so that a null pointer is already its own encoding and the Encoder can leave it alone.
    REF_NONE = 0,
    REF_POINT,
    REF_TRACK,
    REF_REGION,
    REF_WALL,
    REF_OBJECT,
    REF_VIEW,
    REF_HANDLER,
    REF_TEXTURE,
    REF_STEP,  // index: texture << 16 | step
    REF_PICTURE,
    REF_WALL_LIST,  // index: offset into the region wall lists
    REF_OUTSIDE,
};
// 56 with 64-bit pointers and 24 with 32-bit ones, which leaves the index all the lower bits.
constexpr int KIND_SHIFT = static_cast<int>(sizeof(std::uintptr_t)) * 8 - 8;  // the top byte
constexpr std::uintptr_t INDEX_MASK = (std::uintptr_t{1} << KIND_SHIFT) - 1;

// With 64-bit pointers, region 5 becomes 0x0300000000000005: kind 3 in the top byte, 5 below. The
// index must stay within INDEX_MASK, or it would spill into the kind.
constexpr std::uintptr_t Ref(RefKind kind, std::uintptr_t index) { return std::uintptr_t{kind} << KIND_SHIFT | index; }

// The tables whose records are state, with the kind their references carry.
struct StateTable {
    // Pointers to members let one row select the live table in the world and its saved copy in any
    // snapshot.
    EntityTable World::*table;
    WorldSnapshot::Table WorldSnapshot::*saved;
    RefKind kind;
};
constexpr StateTable STATE_TABLES[] = {
    {&World::points, &WorldSnapshot::points, REF_POINT},    {&World::tracks, &WorldSnapshot::tracks, REF_TRACK},
    {&World::regions, &WorldSnapshot::regions, REF_REGION}, {&World::walls, &WorldSnapshot::walls, REF_WALL},
    {&World::objects, &WorldSnapshot::objects, REF_OBJECT}, {&World::views, &WorldSnapshot::views, REF_VIEW},
};

// Every reference field of a record, visited as a pointer-sized word.
template <typename F>
void EachReference(TextureRef& t, F&& f) {
    f(t.texture);
    f(t.step);
    f(t.picture);
}
template <typename F>
void EachReference(Point& p, F&& f) {
    f(p.nextLinked);
    f(p.track);
}
// A track holds no pointers. The empty overload lets the generic loops treat it like the other
// records.
template <typename F>
void EachReference(Track&, F&&) {}
template <typename F>
void EachReference(Region& r, F&& f) {
    EachReference(r.floorTexture, f);
    EachReference(r.ceilingTexture, f);
    f(r.below);
    f(r.above);
    f(r.handler);
    f(r.firstObject);
    f(r.walls);
}
template <typename F>
void EachReference(Wall& w, F&& f) {
    f(w.start);
    f(w.end);
    EachReference(w.upperTexture, f);
    EachReference(w.middleTexture, f);
    EachReference(w.lowerTexture, f);
    f(w.front);
    f(w.back);
    f(w.handler);
}
template <typename F>
void EachReference(Object& o, F&& f) {
    f(o.position);
    EachReference(o.texture, f);
    f(o.region);
    f(o.handler);
    f(o.nextInRegion);
}
template <typename F>
void EachReference(View& v, F&& f) {
    // The pixel and row pointers are left out on purpose: they belong to the live view, and the
    // restore takes them from there.
    f(v.object);
    f(v.handler);
}
template <typename F>
void EachZoneReference(World& w, F&& f) {
    EachReference(w.skyTexture, f);
    EachReference(w.backdropTexture, f);
    f(w.zoneHandler);
    f(w.playerView);
}

// Calls f(record, kind-table index) for the record type of each state table, in order.
template <typename F>
void EachStateRecord(WorldSnapshot::Table& saved, RefKind kind, F&& f) {
    // Only the six kinds in STATE_TABLES are passed in, so the default stands for views. Each size
    // must match the type used in the cast below, or the walk would land between records.
    const auto size = [kind]() -> std::size_t {
        switch (kind) {
            case REF_POINT: return sizeof(Point);
            case REF_TRACK: return sizeof(Track);
            case REF_REGION: return sizeof(Region);
            case REF_WALL: return sizeof(Wall);
            case REF_OBJECT: return sizeof(Object);
            default: return sizeof(View);
        }
    }();
    // Covers the whole capacity, not just the count, so free slots are carried over as well. The
    // number passed to f is the record's slot in its table.
    for (std::int32_t i = 0; i < saved.capacity; ++i) {
        std::uint8_t* record = saved.bytes.data() + static_cast<std::size_t>(i) * size;
        switch (kind) {
            case REF_POINT: f(*reinterpret_cast<Point*>(record), i); break;
            case REF_TRACK: f(*reinterpret_cast<Track*>(record), i); break;
            case REF_REGION: f(*reinterpret_cast<Region*>(record), i); break;
            case REF_WALL: f(*reinterpret_cast<Wall*>(record), i); break;
            case REF_OBJECT: f(*reinterpret_cast<Object*>(record), i); break;
            default: f(*reinterpret_cast<View*>(record), i); break;
        }
    }
}

// Pointers into the tables as they are when the snapshot is taken, to encoded references.
class Encoder {
public:
    // Maps every known address to its reference before anything is encoded, because records point
    // into each other's tables in both directions. Textures and pictures are also saved by name,
    // since their slots may differ by the time of the restore.
    explicit Encoder(WorldSnapshot& s) : s_(s) {
        for (const StateTable& t : STATE_TABLES) Index(world.*t.table, t.kind);
        Index(world.handlers, REF_HANDLER);
        for (std::int32_t i = 0; i < world.textures.count; ++i) {
            const Texture* texture = world.textures.at<Texture>(i);
            refs_[texture] = Ref(REF_TEXTURE, static_cast<std::uintptr_t>(i));
            s_.textureNames.emplace_back(texture->name);
            for (std::int32_t k = 0; k < texture->stepCount; ++k) {
                // The index is the position in the snapshot's step list, whose entry gives the
                // texture and the step within it. If the first texture has 3 steps, the second
                // one's first step gets index 3.
                refs_[&texture->steps[k]] = Ref(REF_STEP, s_.steps.size());
                s_.steps.push_back({i, k});
            }
        }
        for (std::int32_t i = 0; i < world.pictures.count; ++i) {
            const Picture* picture = world.pictures.at<Picture>(i);
            refs_[picture] = Ref(REF_PICTURE, static_cast<std::uintptr_t>(i));
            s_.pictureNames.emplace_back(picture->name);
        }
    }

    // A slot past its table's count holds what its last record left there (a zone loaded
    // before, an object removed): pointers the world no longer names are taken as null,
    // since nothing reads them before the slot is filled again.
    void FreeSlot(bool free) { freeSlot_ = free; }

    // Any record pointer: a copy is encoded and put back (the field then holds a number).
    template <typename T>
    void operator()(T*& field) {
        // The copy goes through a real void pointer, so the field is not accessed under the wrong
        // pointer type. Afterwards the field must not be followed until it has been decoded.
        void* p = const_cast<void*>(static_cast<const void*>(field));
        Encode(p);
        field = static_cast<T*>(p);
    }

private:
    void Encode(void*& field) {
        if (!field) return;
        const auto at = reinterpret_cast<std::uintptr_t>(field);
        const auto lists = reinterpret_cast<std::uintptr_t>(world.regionWallArray);
        const std::uintptr_t listsEnd = lists + sizeof(Wall*) * static_cast<std::size_t>(world.regionWallFill);
        std::uintptr_t encoded;
        // Exact record addresses are tried first, then the range of the region wall lists. The end
        // of that range counts as inside, because an empty list at the very end points one past
        // the last entry. With 10 entries of 8 bytes, an address 24 bytes in gives index 3, and
        // one 80 bytes in gives 10.
        if (auto it = refs_.find(field); it != refs_.end())
            encoded = it->second;
        else if (lists && at >= lists && at <= listsEnd)
            encoded = Ref(REF_WALL_LIST, (at - lists) / sizeof(Wall*));
        else if (freeSlot_) {
            field = nullptr;
            return;
        } else {
            // A live pointer that matches nothing known is kept as it is and handed back
            // unchanged, so it is good only as long as its target stays at that address.
            encoded = Ref(REF_OUTSIDE, s_.outside.size());
            s_.outside.push_back(field);
        }
        field = reinterpret_cast<void*>(encoded);
    }

    void Index(const EntityTable& table, RefKind kind) {
        // The index is the place in the table's current order, not the fixed record id. Free slots
        // are included, so a pointer to a record past the count can be encoded as well.
        for (std::int32_t i = 0; i < table.capacity; ++i)
            refs_[table.items[static_cast<std::size_t>(i)]] = Ref(kind, static_cast<std::uintptr_t>(i));
    }

    WorldSnapshot& s_;
    std::unordered_map<const void*, std::uintptr_t> refs_;
    bool freeSlot_ = false;
};

// Encoded references to pointers into the tables as they are when the snapshot is restored.
class Decoder {
public:
    // Looks up each saved name in the current tables, and binds or finds again what is no longer
    // there. It must be built after the zone is loaded, since loading could change what the names
    // lead to.
    explicit Decoder(const WorldSnapshot& s) : s_(s) {
        for (const std::string& name : s.textureNames) {
            Texture* texture = NameIndexFind<Texture>(world.textureIndex, world.textures, name.c_str());
            if (!texture) {
                TextureRef bound{};
                BindTextureRef(&bound, name.c_str());
                texture = bound.texture;
            }
            // Added even when null, so that positions here keep matching the texture numbers in
            // the snapshot.
            textures_.push_back(texture);
        }
        for (const std::string& name : s.pictureNames) {
            Picture* picture = NameIndexFind<Picture>(world.pictureIndex, world.pictures, name.c_str());
            pictures_.push_back(picture ? picture : FindPicture(name.c_str()));
        }
    }

    template <typename T>
    void operator()(T*& field) const {
        void* p = const_cast<void*>(static_cast<const void*>(field));
        Decode(p);
        field = static_cast<T*>(p);
    }

private:
    void Decode(void*& field) const {
        const auto encoded = reinterpret_cast<std::uintptr_t>(field);
        const auto index = static_cast<std::size_t>(encoded & INDEX_MASK);
        switch (static_cast<RefKind>(encoded >> KIND_SHIFT)) {
            case REF_NONE: field = nullptr; break;
            case REF_POINT: field = world.points.items.at(index); break;
            case REF_TRACK: field = world.tracks.items.at(index); break;
            case REF_REGION: field = world.regions.items.at(index); break;
            case REF_WALL: field = world.walls.items.at(index); break;
            case REF_OBJECT: field = world.objects.items.at(index); break;
            case REF_VIEW: field = world.views.items.at(index); break;
            case REF_HANDLER: field = world.handlers.items.at(index); break;
            case REF_TEXTURE: field = textures_.at(index); break;
            case REF_STEP: {
                const WorldSnapshot::Step& at = s_.steps.at(index);
                Texture* texture = textures_.at(static_cast<std::size_t>(at.texture));
                const auto step = static_cast<std::size_t>(at.step);
                // The texture may have been read again since the snapshot, so the step number is
                // checked against its current count before an address is formed.
                if (!texture || step >= static_cast<std::size_t>(texture->stepCount))
                    FatalError(ERR_FORMAT, "snapshot");
                field = &texture->steps[step];
                break;
            }
            case REF_PICTURE: field = pictures_.at(index); break;
            case REF_WALL_LIST:
                // An index equal to the fill is accepted, matching the end position that the
                // Encoder allows.
                if (index > static_cast<std::size_t>(world.regionWallFill)) FatalError(ERR_FORMAT, "snapshot");
                field = world.regionWallArray + index;
                break;
            case REF_OUTSIDE: field = const_cast<void*>(s_.outside.at(index)); break;
            default: FatalError(ERR_FORMAT, "snapshot");
        }
    }

    const WorldSnapshot& s_;
    std::vector<Texture*> textures_;
    std::vector<Picture*> pictures_;
};

// Packs records that lie in separate chunks into one run of bytes, with slot i at i times the
// element size. The pointers are still raw here, and the caller encodes them in the copy.
void CopyRecords(const EntityTable& table, WorldSnapshot::Table& saved) {
    saved.count = table.count;
    saved.capacity = table.capacity;
    const auto size = static_cast<std::size_t>(table.elementSize);
    saved.bytes.resize(size * static_cast<std::size_t>(table.capacity));
    for (std::int32_t i = 0; i < table.capacity; ++i)
        std::memcpy(saved.bytes.data() + size * static_cast<std::size_t>(i), table.items[static_cast<std::size_t>(i)],
                    size);
}

// The table made as large as the snapshot's, the records past it zeroed as a new chunk's are.
void PrepareTable(EntityTable& table, const WorldSnapshot::Table& saved) {
    while (table.capacity < saved.capacity) {
        // Marking the table full makes TableNewEntry add capacity rather than hand out a free
        // slot. The count is only borrowed for this and gets its saved value at the end.
        table.count = table.capacity;
        TableNewEntry(table);
    }
    for (std::int32_t i = saved.capacity; i < table.capacity; ++i)
        std::memset(table.items[static_cast<std::size_t>(i)], 0, static_cast<std::size_t>(table.elementSize));
    table.count = saved.count;
}

}  // namespace

WorldSnapshot TakeWorldSnapshot(std::initializer_list<const TextureRef*> extra) {
    WorldSnapshot s;
    // A single Encoder serves the whole snapshot, because the step and outside lists it fills are
    // numbered across all tables.
    Encoder encode(s);
    for (const StateTable& t : STATE_TABLES) {
        CopyRecords(world.*t.table, s.*t.saved);
        const std::int32_t count = (world.*t.table).count;
        EachStateRecord(s.*t.saved, t.kind, [&encode, count](auto& record, std::int32_t i) {
            // Set for each record, as only slots past the live count may have unknown pointers
            // dropped.
            encode.FreeSlot(i >= count);
            EachReference(record, encode);
        });
        // The wall lists, handler entries and zone values encoded later are all live, so an
        // unknown pointer there must be kept, not turned into null.
        encode.FreeSlot(false);
    }
    for (std::int32_t i = 0; i < world.views.count; ++i) {
        const View* view = world.views.at<View>(i);
        const std::uint8_t* pixels = view->pixels;
        // A view without pixels adds an empty entry, so entries stay in step with view numbers.
        s.viewPixels.emplace_back(pixels, pixels ? pixels + view->pixelsSize : pixels);
    }
    for (std::int32_t i = 0; i < world.regionWallFill; ++i) {
        void* wall = world.regionWallArray[i];
        encode(wall);
        s.regionWalls.push_back(reinterpret_cast<std::uintptr_t>(wall));
    }
    for (std::int32_t i = 0; i < world.rteCount; ++i) {
        // Encoded in a local copy, because the world goes on using its own list after the
        // snapshot.
        RteEntry entry = world.rteList[i];
        encode(entry.handler);
        encode(entry.entity);
        s.rte.push_back(entry);
    }
    // The zone's values; the tables, their chunks and the name indexes stay with the world.
    World& zone = s.zone;
    zone.zoneMotion = world.zoneMotion;
    zone.skyTexture = world.skyTexture;
    zone.backdropTexture = world.backdropTexture;
    zone.skyPeriod = world.skyPeriod;
    zone.skyColumnsPerAngle = world.skyColumnsPerAngle;
    zone.zoneHandler = world.zoneHandler;
    zone.playerView = world.playerView;
    std::memcpy(zone.zoneTitle, world.zoneTitle, sizeof zone.zoneTitle);
    std::memcpy(zone.loadedZoneEntry, world.loadedZoneEntry, sizeof zone.loadedZoneEntry);
    zone.zoneLoaded = world.zoneLoaded;
    zone.pickupsFound = world.pickupsFound;
    zone.zoneRequest = world.zoneRequest;
    zone.lightLevels = world.lightLevels;
    zone.shadesPerLevel = world.shadesPerLevel;
    std::memcpy(zone.palette, world.palette, sizeof zone.palette);
    std::memcpy(zone.skyShade, world.skyShade, sizeof zone.skyShade);
    // Runs on the copied values in the snapshot, after they are all in place, so the world's own
    // pointers stay usable.
    EachZoneReference(zone, encode);
    for (const TextureRef* ref : extra) {
        s.extra.push_back(*ref);
        EachReference(s.extra.back(), encode);
    }
    return s;
}

void RestoreWorldSnapshot(const WorldSnapshot& snapshot, void (*loadZone)(const char* name),
                          std::initializer_list<TextureRef*> extra) {
    // The zone is loaded again only if none is loaded or the name differs. Otherwise the records
    // are overwritten in place.
    if (!world.zoneLoaded ||
        std::strncmp(world.loadedZoneEntry, snapshot.zone.loadedZoneEntry, sizeof world.loadedZoneEntry) != 0)
        loadZone(snapshot.zone.loadedZoneEntry);
    // The wall lists are written back into the existing array, and saved positions count from its
    // start, so its fill must be the same as when the snapshot was taken.
    if (world.regionWallFill != static_cast<std::int32_t>(snapshot.regionWalls.size()) ||
        extra.size() != snapshot.extra.size())
        FatalError(ERR_FORMAT, "snapshot");
    // All tables are sized before anything is decoded: a region may refer to an object slot that
    // does not exist until the object table has grown.
    for (const StateTable& t : STATE_TABLES) PrepareTable(world.*t.table, snapshot.*t.saved);
    const Decoder decode(snapshot);

    // The records, through a copy whose references are decoded.
    WorldSnapshot::Table copy;
    for (const StateTable& t : STATE_TABLES) {
        // Decoding overwrites the references, so it works on a copy and the same snapshot can be
        // restored again.
        copy = snapshot.*t.saved;
        EntityTable& table = world.*t.table;
        EachStateRecord(copy, t.kind, [&decode, &table](auto& record, std::int32_t i) {
            EachReference(record, decode);
            void* live = table.items[static_cast<std::size_t>(i)];
            if constexpr (std::is_same_v<std::decay_t<decltype(record)>, View>) {
                // The view may have been given other buffers since the snapshot, so the current
                // pointers and size replace the saved ones before the record is written.
                const View* now = static_cast<const View*>(live);
                record.pixels = now->pixels;
                record.rows = now->rows;
                record.pixelsSize = now->pixelsSize;
            }
            // Record i goes to the address in slot i, the same one the Decoder gives for index i,
            // so the references between restored records agree.
            std::memcpy(live, &record, sizeof record);
        });
    }
    for (std::size_t i = 0; i < snapshot.regionWalls.size(); ++i) {
        void* wall = reinterpret_cast<void*>(snapshot.regionWalls[i]);
        decode(wall);
        world.regionWallArray[i] = static_cast<Wall*>(wall);
    }
    // Checked before the loop, since the entries are written straight into the world's list, which
    // must not be overrun.
    if (snapshot.rte.size() > static_cast<std::size_t>(RTE_LIMIT)) FatalError(ERR_FORMAT, "snapshot");
    for (std::size_t i = 0; i < snapshot.rte.size(); ++i) {
        RteEntry entry = snapshot.rte[i];
        decode(entry.handler);
        decode(entry.entity);
        world.rteList[i] = entry;
    }
    world.rteCount = static_cast<std::int32_t>(snapshot.rte.size());

    // Only the values that hold references pass through this local record, to be decoded without
    // changing the snapshot. Plain values are copied directly.
    World zone;
    zone.skyTexture = snapshot.zone.skyTexture;
    zone.backdropTexture = snapshot.zone.backdropTexture;
    zone.zoneHandler = snapshot.zone.zoneHandler;
    zone.playerView = snapshot.zone.playerView;
    EachZoneReference(zone, decode);
    world.zoneMotion = snapshot.zone.zoneMotion;
    world.skyTexture = zone.skyTexture;
    world.backdropTexture = zone.backdropTexture;
    world.skyPeriod = snapshot.zone.skyPeriod;
    world.skyColumnsPerAngle = snapshot.zone.skyColumnsPerAngle;
    world.zoneHandler = zone.zoneHandler;
    world.playerView = zone.playerView;
    std::memcpy(world.zoneTitle, snapshot.zone.zoneTitle, sizeof world.zoneTitle);
    world.zoneLoaded = snapshot.zone.zoneLoaded;
    world.pickupsFound = snapshot.zone.pickupsFound;
    world.zoneRequest = snapshot.zone.zoneRequest;
    // The shading maps are not part of the snapshot. These level counts describe the maps that the
    // loaded zone already has.
    world.lightLevels = snapshot.zone.lightLevels;
    world.shadesPerLevel = snapshot.zone.shadesPerLevel;
    std::memcpy(world.palette, snapshot.zone.palette, sizeof world.palette);
    std::memcpy(world.skyShade, snapshot.zone.skyShade, sizeof world.skyShade);
    std::size_t i = 0;
    // Matched by position, so the caller must pass the references in the order used when the
    // snapshot was taken. The test near the top compares only their number.
    for (TextureRef* ref : extra) {
        *ref = snapshot.extra[i++];
        EachReference(*ref, decode);
    }
}
