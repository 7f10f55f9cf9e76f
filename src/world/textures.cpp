/*
 * Turns named animations into shared Texture entries and moves each record's own reference through
 * them. BindTextureRef looks the name up in world.textureIndex and on a miss adds a table entry,
 * built from the archive's .TEX entry or, if there is none, from a single picture. The steps and
 * frame sets belong to the texture and are shared by its references, while a TextureRef holds just
 * its current step, timer and picture. LoadPicturePixels is first called when MarkTextureDrawn
 * meets a texture stamped -1. ReleaseZoneTextures frees the step blocks, so no reference may be
 * animated after it.
 */
#include "world/textures.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "archive/archive.h"
#include "base/bytes.h"
#include "base/fatal.h"
#include "base/formats.h"
#include "base/wrap.h"
#include "world/frametime.h"
#include "world/memory.h"
#include "world/nameindex.h"
#include "world/pictures.h"

namespace {

static_assert(TEX_DIRECTIONS == TEXTURE_DIRECTIONS && TEX_ACTIONS == TEXTURE_ACTIONS);

// Lets a unique_ptr give a MemAlloc block back through MemFree instead of delete.
struct BufferFree {
    void operator()(void* block) const { MemFree(block); }
};

// One block: the steps, then the frame sets.
void AllocateSteps(Texture* texture, std::int32_t stepCount, std::int32_t frameSetCount) {
    const std::size_t stepBytes = sizeof(TextureStep) * static_cast<std::size_t>(stepCount);
    // The frame sets begin right behind the last step, so they are aligned for any stepCount only
    // if a step's size is a multiple of their alignment.
    static_assert(sizeof(TextureStep) % alignof(FrameSet) == 0);
    auto* block = static_cast<std::uint8_t*>(
        EngineAlloc(static_cast<std::int64_t>(stepBytes + sizeof(FrameSet) * static_cast<std::size_t>(frameSetCount))));
    // The steps pointer is also the start of the block, so freeing it releases the frame sets too.
    texture->steps = reinterpret_cast<TextureStep*>(block);
    texture->frameSets = reinterpret_cast<FrameSet*>(block + stepBytes);
    texture->stepCount = static_cast<std::int16_t>(stepCount);
    texture->frameSetCount = static_cast<std::int16_t>(frameSetCount);
}

// Builds a one-step texture whose step follows itself and serves all actions, with the same
// picture in each direction, so that the animation code needs no special case for still pictures.
void MakeStillTexture(Texture* texture, const char* name) {
    AllocateSteps(texture, 1, 1);
    FrameSet* set = texture->frameSets;
    Picture* picture = FindPicture(name);
    for (int j = 0; j < TEXTURE_DIRECTIONS; ++j) {
        set->mirrored[j] = 0;
        set->pictures[j] = picture;
    }
    TextureStep* step = texture->steps;
    step->frameSet = set;
    step->duration = 0;
    step->next = step;
    for (auto& action : texture->actions) action = step;
}

void LoadTextureEntry(Texture* texture, const char* entry, std::int32_t size) {
    std::unique_ptr<std::uint8_t, BufferFree> buffer(static_cast<std::uint8_t*>(MemAlloc(size)));
    if (!buffer) FatalError(ERR_NO_MEMORY, "TEX buffer");
    const std::uint8_t* data = buffer.get();
    if (ArchiveRead(entry, 0, size, buffer.get()) != size) FatalError(ERR_FORMAT, entry);
    // The size is tested first, so the counts below are read only from a complete header.
    if (size < TEX_HEADER_SIZE || std::memcmp(data, TEX_MAGIC, ENTRY_MAGIC_SIZE) != 0) FatalError(ERR_FORMAT, entry);

    const std::int32_t frameSetCount = ReadU16(data + TEX_FRAME_SET_COUNT);
    const std::int32_t stepCount = ReadU16(data + TEX_STEP_COUNT);
    const std::int64_t stepsAt = TEX_HEADER_SIZE + static_cast<std::int64_t>(TEX_FRAMESET_SIZE) * frameSetCount;
    const std::int64_t actionsAt = stepsAt + static_cast<std::int64_t>(TEX_STEP_SIZE) * stepCount;
    // Texture keeps both counts in 16-bit signed fields, hence the upper limit of 32767. The size
    // must reach past the last action, which covers the frame sets and steps before it.
    if (frameSetCount < 1 || stepCount < 1 || frameSetCount > std::numeric_limits<std::int16_t>::max() ||
        stepCount > std::numeric_limits<std::int16_t>::max() || size < actionsAt + TEX_ACTION_SIZE * TEX_ACTIONS)
        FatalError(ERR_FORMAT, entry);

    // Everything is checked before anything is built.
    for (std::int32_t i = 0; i < frameSetCount; ++i)
        for (int j = 0; j < TEXTURE_DIRECTIONS; ++j)
            if (!NameFieldTerminated(
                    data + TEX_HEADER_SIZE + TEX_FRAMESET_SIZE * i + TEX_FRAMESET_PICTURES + TEX_NAME_FIELD * j,
                    TEX_NAME_FIELD))
                FatalError(ERR_FORMAT, entry);
    for (std::int32_t i = 0; i < stepCount; ++i) {
        const std::uint8_t* record = data + stepsAt + TEX_STEP_SIZE * i;
        if (ReadU16(record + TEX_STEP_FRAME_SET) >= frameSetCount || ReadU16(record + TEX_STEP_NEXT) >= stepCount)
            FatalError(ERR_FORMAT, entry);
    }
    for (int j = 0; j < TEXTURE_ACTIONS; ++j)
        if (ReadU16(data + actionsAt + TEX_ACTION_SIZE * j + TEX_ACTION_FIRST_STEP) >= stepCount)
            FatalError(ERR_FORMAT, entry);

    AllocateSteps(texture, stepCount, frameSetCount);
    for (std::int32_t i = 0; i < frameSetCount; ++i) {
        const std::uint8_t* record = data + TEX_HEADER_SIZE + TEX_FRAMESET_SIZE * i;
        FrameSet* set = &texture->frameSets[i];
        for (int j = 0; j < TEXTURE_DIRECTIONS; ++j) {
            set->mirrored[j] = record[TEX_FRAMESET_MIRRORED + j];
            set->pictures[j] = FindPicture(NameFieldText(record + TEX_FRAMESET_PICTURES + TEX_NAME_FIELD * j));
        }
    }
    for (std::int32_t i = 0; i < stepCount; ++i) {
        const std::uint8_t* record = data + stepsAt + TEX_STEP_SIZE * i;
        TextureStep* step = &texture->steps[i];
        step->frameSet = &texture->frameSets[ReadU16(record + TEX_STEP_FRAME_SET)];
        step->duration = IntToFixed(ReadU16(record + TEX_STEP_DURATION));
        // The next step may not be filled in yet; only its address is taken, so steps can point
        // forwards or back.
        step->next = &texture->steps[ReadU16(record + TEX_STEP_NEXT)];
    }
    for (int j = 0; j < TEXTURE_ACTIONS; ++j)
        texture->actions[j] = &texture->steps[ReadU16(data + actionsAt + TEX_ACTION_SIZE * j + TEX_ACTION_FIRST_STEP)];
}

// timer - tu, held at the lowest value instead of wrapping: a run of zero-length steps
// keeps its timer below zero, so it goes on taking one step per call.
Fixed CountDown(Fixed timer) { return Saturate(static_cast<std::int64_t>(timer) - frameTime.tu); }

}  // namespace

void BindTextureRef(TextureRef* ref, const char* name) {
    // The cleared step makes AnimateTextureRef start action 0 and set the timer. With no name the
    // reference stays empty, and the functions below return at once for it.
    ref->texture = nullptr;
    ref->step = nullptr;
    ref->picture = nullptr;
    if (IsNoName(name)) return;
    if (Texture* shared = NameIndexFind<Texture>(world.textureIndex, world.textures, name)) {
        ref->texture = shared;
        AnimateTextureRef(ref);
        return;
    }

    auto* texture = static_cast<Texture*>(TableNewEntry(world.textures));
    std::memset(texture, 0, sizeof *texture);
    std::strncpy(texture->name, name, NAME_FIELD - 1);
    // A stamp of -1 means the pictures are not counted as loaded; MarkTextureDrawn tests for it.
    texture->lastDrawn = -1;
    const std::int32_t slot = world.textures.count - 1;

    char entry[NAME_FIELD + 8];
    std::snprintf(entry, sizeof entry, "%s.TEX", texture->name);
    const std::int32_t size = ArchiveEntrySize(entry);
    if (size <= 0)
        MakeStillTexture(texture, texture->name);
    else
        LoadTextureEntry(texture, entry, size);
    NameIndexAdd(world.textureIndex, texture->name, slot);  // only once it is complete

    texture->lastDrawn = -1;
    ref->texture = texture;
    AnimateTextureRef(ref);
}

// Takes at most one step per call and carries the overshoot into the next step. With durations of
// 10 and frames of 4, the timer starts at 6 and falls to 2 and -2; the next call changes step and
// leaves -2 + 10 - 4 = 4.
void AnimateTextureRef(TextureRef* ref) {
    if (!ref->texture) return;
    if (!ref->step) {
        ref->step = ref->texture->actions[0];
        ref->timer = CountDown(ref->step->duration);
        ref->picture = ref->step->frameSet->pictures[0];
        return;
    }
    if (ref->timer <= 0) {
        ref->step = ref->step->next;
        // Durations of 32768 TU or more read as negative; the sum saturates instead of wrapping.
        ref->timer = Saturate(static_cast<std::int64_t>(ref->timer) + ref->step->duration);
        ref->picture = ref->step->frameSet->pictures[0];
    }
    ref->timer = CountDown(ref->timer);
}

// Sets the timer afresh, dropping what was left of the old step. A number out of range leaves the
// running sequence alone.
void StartTextureSequence(TextureRef* ref, std::int32_t n) {
    if (!ref->texture || n < 0 || n >= TEXTURE_ACTIONS) return;
    ref->step = ref->texture->actions[n];
    ref->timer = CountDown(ref->step->duration);
    ref->picture = ref->step->frameSet->pictures[0];
}

void LoadTexturePictures(TextureRef* ref) {
    const Texture* texture = ref->texture;
    if (!texture) return;
    for (std::int32_t i = 0; i < texture->frameSetCount; ++i)
        for (Picture* picture : texture->frameSets[i].pictures) LoadPicturePixels(picture);
}

void MarkTextureDrawn(TextureRef* ref) {
    if (!ref->texture) return;
    // This test must precede the stamp, which would hide that the pictures still need loading. The
    // stamp sits on the shared texture, so drawing through one reference counts for the others.
    if (ref->texture->lastDrawn == -1) LoadTexturePictures(ref);
    ref->texture->lastDrawn = frameTime.framesDrawn;
}

void ReleaseZoneTextures() {
    for (std::int32_t i = 0; i < world.textures.count; ++i) {
        Texture* texture = world.textures.at<Texture>(i);
        MemFree(texture->steps);
        texture->steps = nullptr;
        texture->frameSets = nullptr;
        texture->frameSetCount = 0;
        texture->stepCount = 0;
        for (auto& action : texture->actions) action = nullptr;
    }
    // The index holds slot numbers; kept, it would lead a later binding to an entry without steps.
    NameIndexClear(world.textureIndex);
}
