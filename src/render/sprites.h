// Sprites and overlay pictures: objects queued as masked columns, the masked-line
// queue drawn farthest first, and pictures drawn over a finished view.
#pragma once
#include <cstdint>

#include "render/drawlist.h"
#include "world/records.h"

struct RenderContext;

// Takes the next masked-line entry into use. A full queue drops the entries that draw
// nothing, and grows to twice its entries when that leaves little room.
void QueueMaskedLine(RenderContext& rc);
void DrawSprite(RenderContext& rc, VDraw* node);
void DrawQueuedSprites(RenderContext& rc);
// The current picture of ref with its origin at (x, y) in full-screen coordinates,
// scaled to the view (drawn into its buffer, once its picture is complete); shade >= 0
// masked with that shade step of the view's light level, < 0 translucent.
void DrawPictureRef(View* view, TextureRef* ref, std::int32_t x, std::int32_t y, std::int32_t shade);
