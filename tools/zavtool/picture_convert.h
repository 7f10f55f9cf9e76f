// Pictures to and from PNG: quantised to the palette on import (colour 0 for
// transparency only), indexed PNG with the origin in a text chunk on export.
#pragma once
#include <optional>
#include <string>

#include "zavtool/colour_match.h"
#include "zavtool/picture_file.h"
#include "zavtool/png_indexed.h"

struct PicturePlacement {
    std::optional<long> originX, originY, heightShift;
};

// `given` overrides the PNG's text chunk, which overrides the defaults (origin 0, 0 and
// the smallest heightShift that covers the height). ToolError(1) naming `name` on bad input.
PicFile ImportPicture(const PngImage& png, const Colours& palette, const PicturePlacement& given,
                      const std::string& name);
// An indexed PNG in the palette's colours that imports back to the same picture.
Bytes ExportPicture(const PicFile& pic, const Colours& palette, const std::string& name);
