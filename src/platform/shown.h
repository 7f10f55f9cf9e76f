// What a window or a page shows: the screen in the current palette, or the text console
// drawn with the bitmap font, as 32-bit pixels in the packing the display wants.
#pragma once
#include <cstdint>
#include <vector>

// One pixel word from 8-bit red, green and blue.
using PixelPacker = std::uint32_t (*)(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The current palette's 256 colours, packed.
void PackPalette(PixelPacker pack, std::uint32_t out[256]);
// The screen (in graphics mode) or the console, at its own size, packed into `out`; w and
// h are set to that size.
void ComposeShown(PixelPacker pack, std::vector<std::uint32_t>& out, int& w, int& h);
