// The inner drawing loops: textured columns and flat spans through a shading map.
#pragma once
#include <cstdint>

#include "world/records.h"

struct ColumnDraw {
    const std::uint8_t* source;  // first texel of the picture column
    const std::uint8_t* shade;   // shading map (or the mix table for translucent queued columns)
    std::uint8_t* dest;          // top destination pixel
    Fixed v;                     // picture row at the first pixel
    Fixed vStep;                 // picture rows per destination pixel
    std::uint16_t stride;        // bytes to the pixel below
    std::uint16_t count;         // pixels
    std::uint16_t mask;          // row mask: picture height - 1
    std::int16_t translucent;    // masked-line queue only: nonzero selects the translucent loop
};

struct SpanDraw {
    const std::uint8_t* texture;
    const std::uint8_t* shade;
    std::uint8_t* dest;
    std::uint32_t packedStart;
    std::uint32_t packedStep;
    std::uint16_t startColumn;
    std::uint16_t count;
    std::int16_t shift;
    Region* region;
};

void DrawColumn(const ColumnDraw& draw);
void DrawSpan(const SpanDraw& span);
