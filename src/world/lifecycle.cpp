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

template <typename T>
void Allocate(T*& buffer, std::int64_t entries, bool zeroed) {
    const std::int64_t size = entries * static_cast<std::int64_t>(sizeof(T));
    buffer = static_cast<T*>(zeroed ? MemAllocZeroed(size) : MemAlloc(size));
    if (!buffer) FatalError(ERR_NO_MEMORY);
}

template <typename T>
void Release(T*& buffer) {
    MemFree(buffer);
    buffer = nullptr;
}

void ResetTables() {
    TableReset(textures, sizeof(Texture));
    TableReset(pictures, sizeof(Picture));
    TableReset(points, sizeof(Point));
    TableReset(tracks, sizeof(Track));
    TableReset(regions, sizeof(Region));
    TableReset(walls, sizeof(Wall));
    TableReset(objects, sizeof(Object));
    TableReset(views, sizeof(View));
    TableReset(handlers, sizeof(Handler));
    ForgetPictures();
}

}  // namespace

void InitEngineMemory() {
    ResetTables();
    chunkCount = 0;
    rteCount = 0;
    Allocate(sineTable, SINE_ENTRIES, false);
    Allocate(cosineTable, SINE_ENTRIES, false);
    Allocate(atanTable, ATAN_ENTRIES, false);
    Allocate(rteList, RTE_LIMIT, true);
    nothingToEvict = 1;
    SetPurgeHook(EvictCaches);  // the picture caches give memory back when it runs out
}

void UnloadZone() {
    // Only a zone that was told it started hears that it ends; a load that failed
    // part-way leaves records that no behaviour has seen.
    if (zoneLoaded) {
        zoneLoaded = false;
        BroadcastMessage(MSG_DONE);
    }
    for (std::int32_t i = 0; i < views.count; ++i) {
        View* view = views.at<View>(i);
        Release(view->pixels);
        Release(view->rows);
    }
    ReleaseZoneTextures();
    ReleaseZonePictures();
    ReleasePalette();
    ReleaseZoneWallArray();
    ForgetZoneReferences();
    textures.count = 0;
    points.count = 0;
    tracks.count = 0;
    regions.count = 0;
    walls.count = 0;
    objects.count = 0;
    views.count = 0;
    rteCount = 0;
}

void FreeEngineMemory() {
    UnloadZone();
    ReleasePicturePixels();
    ReleaseChunks();
    ResetTables();
    Release(sineTable);
    Release(cosineTable);
    Release(atanTable);
    Release(rteList);
    rteCount = 0;
}

void DeleteObject(Object* object) {
    for (std::int32_t i = objects.count - 1; i >= 0; --i) {
        if (objects.at<Object>(i) == object) {
            RteRemove(object);
            UnlinkObject(object);
            TableRemoveAt(objects, i);
            return;
        }
    }
}
