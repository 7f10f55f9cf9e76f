// Provisional; the sprite and overlay drawing replaces this file.
#include "render/sprites.h"

std::int32_t maskedLineCount;
void QueueMaskedLine() {}
void DrawSprite(VDraw*) {}
void DrawQueuedSprites() {}
void DrawPictureRef(TextureRef*, std::int32_t, std::int32_t, std::int32_t) {}
