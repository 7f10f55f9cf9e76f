/*
 * Caches pictures by name, reads their pixels when asked and frees pixels when memory runs short.
 * FindPicture creates a record from the header alone, and LoadPicturePixels later fills in the
 * pixels and counts a use. That count decides what EvictCaches, ReleaseZonePictures and
 * ForgetCachedPicture may drop. Each removal of a single record goes through NameIndexRemoveAt, so
 * the table and the name index stay in step.
 */
#include "world/pictures.h"

#include <cstdio>
#include <cstring>

#include "archive/archive.h"
#include "base/bytes.h"
#include "base/fatal.h"
#include "base/formats.h"
#include "world/frametime.h"
#include "world/memory.h"
#include "world/nameindex.h"

namespace {

struct EntryName {
    // Holds 9 name characters, the 4 of the suffix and a terminator: 14 of the 18 bytes.
    char text[NAME_FIELD + 8];
};

EntryName PictureEntry(const char* name) {
    EntryName entry{};
    std::snprintf(entry.text, sizeof entry.text, "%.*s.PIC", NAME_FIELD - 1, name);
    return entry;
}

void ReleasePixels(Picture* picture) {
    MemFree(picture->pixels);
    picture->pixels = nullptr;
}

std::int64_t PixelBytes(const Picture* picture) { return static_cast<std::int64_t>(picture->width) * picture->height; }

}  // namespace

Picture* FindPicture(const char* name) {
    if (IsNoName(name)) return nullptr;
    if (Picture* cached = NameIndexFind<Picture>(world.pictureIndex, world.pictures, name)) return cached;

    const EntryName entry = PictureEntry(name);
    std::uint8_t header[PIC_HEADER_SIZE];
    const std::int32_t got = ArchiveRead(entry.text, 0, PIC_HEADER_SIZE, header);
    if (got <= 0) FatalError(ERR_OPEN, entry.text);
    if (got < PIC_HEADER_SIZE || std::memcmp(header, PIC_MAGIC, ENTRY_MAGIC_SIZE) != 0)
        FatalError(ERR_FORMAT, entry.text);

    // The header is checked in a local record first, so a malformed entry never takes a slot in
    // the table.
    Picture probe{};
    probe.height = ReadI16(header + PIC_HEIGHT);
    probe.width = ReadI16(header + PIC_WIDTH);
    probe.originY = ReadI16(header + PIC_ORIGIN_Y);
    probe.originX = ReadI16(header + PIC_ORIGIN_X);
    probe.heightShift = ReadI16(header + PIC_HEIGHT_SHIFT);
    // The entry must hold every pixel it announces, and the row mask must fit the
    // renderers' wrap (at most 256 rows).
    if (probe.height <= 0 || probe.width <= 0 || probe.heightShift < 0 ||
        probe.heightShift > PICTURE_MAX_HEIGHT_SHIFT ||
        ArchiveEntrySize(entry.text) - PIC_HEADER_SIZE < PixelBytes(&probe))
        FatalError(ERR_FORMAT, entry.text);

    auto* picture = static_cast<Picture*>(TableNewEntry(world.pictures));
    *picture = probe;
    std::strncpy(picture->name, name, NAME_FIELD - 1);
    picture->name[NAME_FIELD - 1] = '\0';
    // A new entry is the last one, so its slot is the count less one.
    NameIndexAdd(world.pictureIndex, picture->name, world.pictures.count - 1);
    return picture;
}

void LoadPicturePixels(Picture* picture) {
    if (!picture) return;
    if (!picture->pixels) {
        const std::int64_t size = PixelBytes(picture);
        // This allocation may run EvictCaches. The picture's pixels are still null at that point,
        // so the eviction passes over its record instead of removing it.
        auto* pixels = static_cast<std::uint8_t*>(EngineAlloc(size));
        const EntryName entry = PictureEntry(picture->name);
        if (ArchiveRead(entry.text, PIC_HEADER_SIZE, static_cast<std::int32_t>(size), pixels) < size) {
            MemFree(pixels);
            FatalError(ERR_FORMAT, entry.text);
        }
        picture->pixels = pixels;
    }
    // Counted on every call, whether or not the pixels had to be read.
    ++picture->useCount;
}

// Marks the pictures that a texture of the current zone refers to but nobody uses
// (use count 0) with a use count of -1, so that the first phase frees their pixels but
// keeps their records: the textures' references stay valid.
static void MarkBoundPictures(std::int16_t from, std::int16_t to) {
    for (std::int32_t t = 0; t < world.textures.count; ++t) {
        const Texture* texture = world.textures.at<Texture>(t);
        if (!texture->frameSets) continue;
        // A picture may sit in several slots, but after its first change the count no longer
        // equals `from`, so further visits leave it alone.
        for (std::int32_t i = 0; i < texture->frameSetCount; ++i)
            for (Picture* picture : texture->frameSets[i].pictures)
                if (picture && picture->useCount == from) picture->useCount = to;
    }
}

// Works from cheap to costly and stops once the budget is used up. With 100000 bytes asked for and
// pictures of 64000, the first leaves 36000 and the second -28000, which ends the search. If both
// phases fall short, nothingToEvict makes later calls return at once while it is set.
void EvictCaches(std::int64_t budget) {
    if (world.nothingToEvict) return;

    // Phase 1: pixels nobody uses.
    MarkBoundPictures(0, -1);
    bool covered = false;
    for (std::int32_t i = 0; i < world.pictures.count && !covered;) {
        Picture* picture = world.pictures.at<Picture>(i);
        if (picture->useCount > 0 || !picture->pixels) {
            ++i;
            continue;
        }
        budget -= PixelBytes(picture);
        ReleasePixels(picture);
        // Zero here means that no texture refers to the picture, so its record can go too. The
        // removal moves the last record into slot i. A count of -1 keeps the record.
        if (picture->useCount == 0)
            NameIndexRemoveAt<Picture>(world.pictureIndex, world.pictures, i);  // examine the same index again
        else
            ++i;
        covered = budget <= 0;
    }
    // Must run before the early return, or the bound pictures would keep a count of -1.
    MarkBoundPictures(-1, 0);
    if (covered) return;

    // Phase 2: textures not drawn for more than 100 frames.
    for (std::int32_t t = 0; t < world.textures.count; ++t) {
        Texture* texture = world.textures.at<Texture>(t);
        // A texture last drawn at frame 500 is kept at frame 600 and becomes eligible at 601. A
        // negative stamp means its uses were already given back.
        if (texture->lastDrawn < 0 || frameTime.framesDrawn - texture->lastDrawn <= 100) continue;
        for (std::int32_t i = 0; i < texture->frameSetCount; ++i) {
            for (Picture* picture : texture->frameSets[i].pictures) {
                if (!picture) continue;
                // One use is given back for each slot, so a picture in two slots loses two. The
                // pixels go only when the count reaches zero, so uses held by other textures keep
                // them.
                if (picture->useCount > 0) --picture->useCount;
                if (picture->useCount == 0 && picture->pixels) {
                    budget -= PixelBytes(picture);
                    ReleasePixels(picture);
                }
            }
        }
        // Keeps a later eviction from giving the same uses back twice. The budget is tested only
        // after this, so a texture is never left half released.
        texture->lastDrawn = -1;
        if (budget <= 0) return;
    }
    world.nothingToEvict = 1;
}

void ReleaseZonePictures() {
    // The index moves on only when a record stays, since a removal puts another record in the same
    // slot.
    for (std::int32_t i = 0; i < world.pictures.count;) {
        Picture* picture = world.pictures.at<Picture>(i);
        if (picture->pixels) {
            picture->useCount = 0;
            ++i;
        } else {
            NameIndexRemoveAt<Picture>(world.pictureIndex, world.pictures, i);
        }
    }
}

void ForgetCachedPicture(const char* name) {
    for (std::int32_t i = 0; i < world.pictures.count; ++i) {
        Picture* picture = world.pictures.at<Picture>(i);
        // A picture still in use is passed over, so its pixels are not freed under whoever counts
        // on them.
        if (picture->useCount != 0 || std::strncmp(picture->name, name, NAME_FIELD) != 0) continue;
        ReleasePixels(picture);
        NameIndexRemoveAt<Picture>(world.pictureIndex, world.pictures, i);
        return;
    }
}

void ReleasePicturePixels() {
    for (std::int32_t i = 0; i < world.pictures.count; ++i) ReleasePixels(world.pictures.at<Picture>(i));
}

void ForgetPictures() { NameIndexClear(world.pictureIndex); }
