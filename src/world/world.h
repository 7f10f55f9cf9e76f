// The world's state as one value with one owner: the entity tables and their order, the
// chunks their records are carved from, the tick list, the loaded zone's values and the
// palette. Everything a zone load builds and the simulation steps lives here; what exists
// once per process and never changes in play (the maths tables) stays with its module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "world/records.h"

// A table of records of one kind, carved 32 at a time from zeroed chunks.
// items[0 .. count-1] are live; items[count .. capacity-1] are free for reuse.
// Removal swaps, so the order of live elements is not stable. The pointer array
// grows past 2048 entries; the shared chunk list keeps its limit of 2048 chunks.
struct EntityTable {
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t elementSize;
    std::vector<void*> items;

    template <typename T>
    T* at(std::int32_t i) const {
        return static_cast<T*>(items[static_cast<std::size_t>(i)]);
    }
};

constexpr std::int32_t TABLE_CHUNK = 32;
constexpr std::int32_t CHUNK_LIST_LIMIT = 2048;

constexpr int RTE_LIMIT = 2048;

// One entry of the tick list.
struct RteEntry {
    Handler* handler;
    void* entity;  // null for the zone handler
};

// Constant-time lookup by name for the texture and picture tables (world/nameindex.h).
struct NameIndex {
    std::unordered_map<std::string, std::int32_t> slots;
};

// The zone's motion values, used by movement: forward, side and turn are decelerations
// applied against the motion; vertical is both the fall acceleration and the speed a fall
// starts with.
using ZoneMotion = MotionVector;

struct World {
    // ---- the nine tables (world/memory.h) ----
    EntityTable textures;
    EntityTable pictures;
    EntityTable points;
    EntityTable tracks;
    EntityTable regions;
    EntityTable walls;
    EntityTable objects;
    EntityTable views;
    EntityTable handlers;  // the behaviours registered at start-up
    void* chunkList[CHUNK_LIST_LIMIT];
    std::int32_t chunkCount;
    std::uint8_t nothingToEvict = 1;
    NameIndex textureIndex;
    NameIndex pictureIndex;

    // ---- the tick list (world/handlers.h) ----
    RteEntry* rteList;  // RTE_LIMIT entries (a fixed buffer of InitEngineMemory)
    std::int32_t rteCount;

    // ---- the loaded zone (world/zone.h) ----
    ZoneMotion zoneMotion;
    TextureRef skyTexture;
    TextureRef backdropTexture;
    std::int32_t skyPeriod;
    Fixed skyColumnsPerAngle;
    Handler* zoneHandler;
    View* playerView;
    char zoneTitle[24];
    // The entry name of the zone LoadZone was last asked for ("DOOR3.ZON").
    char loadedZoneEntry[64];
    // The region wall lists: two wall pointers per wall, sliced among the regions.
    Wall** regionWallArray;
    std::int32_t regionWallFill;
    // True from the end of LoadZone (just before MSG_INIT) until UnloadZone sends MSG_DONE;
    // set by the level set-up.
    bool zoneLoaded;
    // The zone's goal and the way out (the game's own behaviours, sim/game_behaviours.cpp):
    // the pickups collected since the zone was loaded, and the zone an exit asks for by its
    // number (NumberedZoneEntry; 0: none; FINISH_REQUEST: the finish), which the frame
    // function acts on after the tick.
    std::int32_t pickupsFound;
    std::int32_t zoneRequest;

    // ---- the palette with its shading maps (world/palette.h) ----
    std::uint16_t lightLevels;     // L, 1 to 32
    std::uint16_t shadesPerLevel;  // N, maps per level
    std::uint8_t palette[768];     // 256 x (red, green, blue), 6-bit
    std::uint8_t skyShade[32];     // map number used for the sky per level
    std::uint8_t* levelMaps[32];   // first map of each level; 256-byte aligned
    std::uint8_t* mixTable;        // 256 x 256: [s * 256 + d] = s drawn over d
    std::uint8_t* shadingBlock;    // the block holding maps and mix table (released by UnloadZone)
};

// The one world of the process.
extern World world;
