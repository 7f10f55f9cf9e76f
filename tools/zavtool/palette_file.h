// A palette entry (".PAL", magic "PL3"): 256 colours, the sky's map per light level,
// L x N shading maps and the 256 x 256 mix table.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "zavtool/byte_io.h"

// The header's size, offsets, the table sizes and the magic: base/formats.h.

struct PalFile {
    std::uint8_t headerByte = 0;
    std::uint16_t levels = 1;                                         // L
    std::uint16_t shades = 1;                                         // N
    std::array<std::uint8_t, PAL_SKY_SHADE - PAL_COLOURS> colours{};  // 6-bit red, green, blue
    std::array<std::uint8_t, PAL_MAX_LEVELS> skyShade{};
    Bytes maps;  // L x N x 256, level by level
    Bytes mix;   // 65536: [s * 256 + d]
    const std::uint8_t* map(int level, int shade) const {
        return maps.data() +
               (static_cast<std::size_t>(level) * shades + static_cast<std::size_t>(shade)) * PAL_MAP_SIZE;
    }
};

Bytes WritePalFile(const PalFile& pal);
// ToolError(1) naming `entry` for a wrong magic, a level count outside 1..32 or an
// entry too short for its tables.
PalFile ReadPalFile(const Bytes& bytes, const std::string& entry);
