// A picture entry (".PIC", magic "PC2"): a header and the pixels column by column.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zavtool/byte_io.h"

// The header's size, offsets and the magic: base/formats.h.

struct PicFile {
    std::uint8_t headerByte = 0;
    std::int16_t height = 0, width = 0, originY = 0, originX = 0, heightShift = 0;
    Bytes pixels;  // width x height, column c row r at c * height + r
};

Bytes WritePicFile(const PicFile& pic);
// ToolError(1) naming `entry` for a wrong magic, a negative size or missing pixels.
PicFile ReadPicFile(const Bytes& bytes, const std::string& entry);
// The smallest k with 2^k >= height.
std::int16_t HeightShiftFor(int height);
