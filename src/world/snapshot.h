// The world as a value: every record of the tables the simulation steps (points, tracks,
// regions, walls, objects, views), the region wall lists, the tick list and the zone's
// values, copied out and written back. A record's pointer to another record is kept as
// the table and slot it points at, a texture, an animation step and a picture by name, so
// that the value can be written back into another load of the same zone (after the player
// went to another zone and back, every record lives at a new address). Textures, pictures
// and the handler registry are content, not state: they are found again by name.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "world/world.h"

struct WorldSnapshot {
    // One table's records in slot order, live and free (a record taken from the free part
    // keeps what it held), with their references encoded.
    struct Table {
        std::int32_t count = 0;
        std::int32_t capacity = 0;
        std::vector<std::uint8_t> bytes;
    };
    Table points, tracks, regions, walls, objects, views;
    std::vector<std::vector<std::uint8_t>> viewPixels;  // what each view shows (monitors read it)
    std::vector<std::uintptr_t> regionWalls;            // the region wall lists, encoded
    std::vector<RteEntry> rte;                          // the tick list, encoded
    World zone;                                         // the zone's values (tables left empty), encoded
    std::vector<TextureRef> extra;                      // the caller's texture references, encoded
    // What the encoded references name.
    std::vector<std::string> textureNames;
    std::vector<std::string> pictureNames;
    struct Step {
        std::int32_t texture;  // into textureNames
        std::int32_t step;     // into that texture's steps
    };
    std::vector<Step> steps;
    std::vector<const void*> outside;  // pointers to records outside the tables (monitor pictures)
};

// Copies the world, and the caller's own texture references (`extra`), into a value.
WorldSnapshot TakeWorldSnapshot(std::initializer_list<const TextureRef*> extra = {});

// Writes the value back: when the zone it was taken in is not the loaded one, `loadZone`
// loads that zone first. Then every record, the wall lists, the tick list, the zone's
// values and the caller's references (`extra`, in the order given to TakeWorldSnapshot)
// are written back with their references pointing into the tables as they are now. The
// views keep their own pixel buffers (pixels, rows, pixelsSize): the caller makes each
// view ready for its restored size and then fills it with `viewPixels`.
void RestoreWorldSnapshot(const WorldSnapshot& snapshot, void (*loadZone)(const char* name),
                          std::initializer_list<TextureRef*> extra = {});
