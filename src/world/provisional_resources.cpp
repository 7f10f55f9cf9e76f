// Provisional definitions; the resource loaders replace this file.
#include "sim/messages.h"
#include "sim/regionsearch.h"
#include "world/handlers.h"
#include "world/palette.h"
#include "world/textures.h"

std::uint16_t lightLevels;
std::uint16_t shadesPerLevel;
std::uint8_t palette[768];
std::uint8_t skyShade[32];
std::uint8_t* levelMaps[32];
std::uint8_t* mixTable;
std::uint8_t* shadingBlock;
// Leaves the palette globals at their static zeros: no light levels, and null map and mix table
// pointers.
void LoadPalette(const char*) {}

// Clears the three pointers whatever the name, so the reference means "draw nothing"; timer and
// mirrored keep their old values.
void BindTextureRef(TextureRef* ref, const char*) { ref->texture = nullptr; ref->step = nullptr; ref->picture = nullptr; }
void AnimateTextureRef(TextureRef*) {}
void StartTextureSequence(TextureRef*, std::int32_t) {}
void LoadTexturePictures(TextureRef*) {}
void MarkTextureDrawn(TextureRef*) {}

RteEntry* rteList;
std::int32_t rteCount;
void RegisterHandler(const char*, HandlerFunction, std::uint32_t) {}
// No name binds here, so records get a null handler.
Handler* BindHandler(const char*, void*) { return nullptr; }
void RteAdd(Handler*, void*) {}
void RteRemove(void*) {}

void SendMessage(Handler*, void*, std::uint32_t, void*) {}
void TriggerTag(std::int32_t) {}
void BroadcastMessage(std::uint32_t) {}
void LinkObject(Object*, Region*) {}
void UnlinkObject(Object*) {}
void RegisterBehaviours() {}

Region* FindRegionAt(Fixed, Fixed, Fixed, std::int32_t) { return nullptr; }
// Returns null at once and leaves the cursor untouched, so a loop over a region's walls ends
// before its first wall.
Wall* NextRegionWall(Region*, std::int32_t&) { return nullptr; }

void InitEngineMemory() {}
void FreeEngineMemory() {}
void UnloadZone() {}
void DeleteObject(Object*) {}
