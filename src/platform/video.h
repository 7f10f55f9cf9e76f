// The 320 x 200 indexed screen, its palette, and the text console mode.
#pragma once
#include <cstdint>

#include "world/records.h"

struct ScreenInfo {
    std::int32_t width;
    std::uint8_t* pixels;
    std::int32_t height;
};
extern ScreenInfo Screen;
extern std::int32_t graphicsMode;

void SetGraphicsMode();
void SetTextMode();
std::int32_t ScreenWidth();
std::int32_t ScreenHeight();
// 768 bytes: 256 x (red, green, blue), 6-bit values.
void SetPalette(const std::uint8_t* palette);
void PaintBackdrop();
void DrawBackdropPicture(const std::uint8_t* pixels);
void ClearScreen();
void BlitView(const View* view);
