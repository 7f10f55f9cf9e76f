// Engine memory over the run: the fixed buffers of start-up, the teardown of a zone,
// and the release of everything at exit.

#include "base/fatal.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/pictures.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

// Overwrites the pointer without freeing it, so the buffer must not own a block at this point.
// Failure is fatal, and callers need no check.
template <typename T>
void Allocate(T*& buffer, std::int64_t entries, bool zeroed) {
    const std::int64_t size = entries * static_cast<std::int64_t>(sizeof(T));
    buffer = static_cast<T*>(zeroed ? MemAllocZeroed(size) : MemAlloc(size));
    if (!buffer) FatalError(ERR_NO_MEMORY);
}

// Clearing the pointer makes a second release harmless, because freeing null does nothing.
template <typename T>
void Release(T*& buffer) {
    MemFree(buffer);
    buffer = nullptr;
}

void ResetTables() {
    TableReset(world.textures, sizeof(Texture));
    TableReset(world.pictures, sizeof(Picture));
    TableReset(world.points, sizeof(Point));
    TableReset(world.tracks, sizeof(Track));
    TableReset(world.regions, sizeof(Region));
    TableReset(world.walls, sizeof(Wall));
    TableReset(world.objects, sizeof(Object));
    TableReset(world.views, sizeof(View));
    TableReset(world.handlers, sizeof(Handler));
    ForgetPictures();
}

}  // namespace

void InitEngineMemory() {
    ResetTables();
    world.chunkCount = 0;
    world.rteCount = 0;
    Allocate(sineTable, SINE_ENTRIES, false);
    Allocate(cosineTable, SINE_ENTRIES, false);
    Allocate(atanTable, ATAN_ENTRIES, false);
    Allocate(world.rteList, RTE_LIMIT, true);
    world.nothingToEvict = 1;
    SetPurgeHook(EvictCaches);  // the picture caches give memory back when it runs out
}

void UnloadZone() {
    // Only a zone that was told it started hears that it ends; a load that failed
    // part-way leaves records that no behaviour has seen.
    if (world.zoneLoaded) {
        world.zoneLoaded = false;
        BroadcastMessage(MSG_DONE);
    }
    for (std::int32_t i = 0; i < world.views.count; ++i) {
        View* view = world.views.at<View>(i);
        Release(view->pixels);
        Release(view->rows);
    }
    ReleaseZoneTextures();
    ReleaseZonePictures();
    ReleasePalette();
    ReleaseZoneWallArray();
    ForgetZoneReferences();
    world.textures.count = 0;
    world.points.count = 0;
    world.tracks.count = 0;
    world.regions.count = 0;
    world.walls.count = 0;
    world.objects.count = 0;
    world.views.count = 0;
    world.rteCount = 0;
}

void FreeEngineMemory() {
    UnloadZone();
    ReleasePicturePixels();
    ReleaseChunks();
    ResetTables();
    Release(sineTable);
    Release(cosineTable);
    Release(atanTable);
    Release(world.rteList);
    world.rteCount = 0;
}

void DeleteObject(Object* object) {
    for (std::int32_t i = world.objects.count - 1; i >= 0; --i) {
        if (world.objects.at<Object>(i) == object) {
            RteRemove(object);
            UnlinkObject(object);
            TableRemoveAt(world.objects, i);
            return;
        }
    }
}
