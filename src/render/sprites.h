// Sprites and overlay pictures: objects queued as masked columns, the masked-line
// queue drawn farthest first, and pictures drawn over a finished view.
#pragma once
#include <cstdint>

#include "render/drawlist.h"
#include "world/records.h"

extern std::int32_t maskedLineCount;  // entries of wlineQueue in use in this view

// Takes the next masked-line entry into use; the 1280th of a view is fatal.
void QueueMaskedLine();
void DrawSprite(VDraw* node);
void DrawQueuedSprites();
// The current picture of ref with its origin at (x, y) in full-screen coordinates,
// scaled to the current view; shade >= 0 masked with that shade step, < 0 translucent.
void DrawPictureRef(TextureRef* ref, std::int32_t x, std::int32_t y, std::int32_t shade);
