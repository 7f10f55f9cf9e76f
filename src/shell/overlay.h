// The shell's overlays (the menu, the pause line, the automap) drawn over the screen after
// the world's picture is done and its hash taken, and taken off again once the screen has
// been shown, so that the world's picture, every frame hash and every later frame stay as
// they are without them. Coordinates are those of the 320 x 200 layout (its 4:3 part on a
// widened screen); on a larger screen each unit is N x N pixels. Colours are found in the
// palette on the screen.
#pragma once
#include <cstdint>
#include <string_view>

enum class OverlayColour : std::uint8_t { Dark, Dim, Bright, Accent, Warning, Green, Grey };

// Keeps the screen as it is (once per frame, before the first overlay is drawn).
void BeginOverlay();
bool OverlayActive();
// Puts back the screen kept by BeginOverlay (after the screen has been shown).
void EndOverlay();
// Forgets the kept screen without putting it back (a new run: the last one ended with its
// overlays on the screen it showed).
void DropOverlay();

void OverlayBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, OverlayColour colour);
// Every other pixel of the box darkened to `colour`: the world stays visible behind it.
void OverlayShade(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, OverlayColour colour);
// Text in the 8 x 8 upper half of the console font's cells scaled to 8 x 8 layout units.
void OverlayText(std::int32_t x, std::int32_t y, std::string_view text, OverlayColour colour);
std::int32_t OverlayTextWidth(std::string_view text);
// A picture of w x h pixels in its own palette (768 bytes, 6-bit), a layout unit a pixel,
// its colours the nearest of the screen's palette.
void OverlayPicture(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::uint8_t* pixels,
                    const std::uint8_t* palette);
// A line in screen pixels (for the automap, drawn at the screen's own resolution).
void OverlayLinePixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, OverlayColour colour);
std::uint8_t OverlayPaletteIndex(OverlayColour colour);
