// Writing the generated pictures as PNG files in the palette's colours.
#pragma once
#include <array>
#include <string>

#include "artgen/canvas.h"
#include "artgen/colours.h"

namespace artgen {

// Writes the canvas as an RGBA PNG: colour 0 fully transparent, every other index in its
// palette colour (6-bit values widened the way the screen shows them). When withOrigin is
// set, the picture's origin is stored alongside in a text chunk.
void WritePicturePng(const std::string& path, const Canvas& canvas, const std::array<Rgb, 256>& palette,
                     bool withOrigin);

// A preview for looking at the art: the canvas scaled up by a whole factor, transparent
// pixels drawn as a checkerboard.
void WritePreviewPng(const std::string& path, const Canvas& canvas, const std::array<Rgb, 256>& palette, int scale);

}  // namespace artgen
