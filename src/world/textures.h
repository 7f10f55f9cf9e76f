// Textures: small animations of frame sets, bound to records through TextureRef.
#pragma once
#include <cstdint>

#include "world/records.h"

// Points the reference at the named texture (loading it if needed) and starts action 0.
void BindTextureRef(TextureRef* ref, const char* name);
// Advances the reference by one frame's time (tu).
void AnimateTextureRef(TextureRef* ref);
// Switches the reference to action n (0..15) from its first step.
void StartTextureSequence(TextureRef* ref, std::int32_t n);
// Loads the pixels of every picture of every frame set, one use per occurrence.
void LoadTexturePictures(TextureRef* ref);
// The renderer's protocol for a texture it draws: load its pictures if they are not
// counted as loaded, then stamp it with framesDrawn.
void MarkTextureDrawn(TextureRef* ref);
// Zone change: releases every texture's step and frame-set block and forgets the names
// (the caller empties the table).
void ReleaseZoneTextures();
