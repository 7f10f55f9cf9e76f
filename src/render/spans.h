// The inner drawing loops: textured columns and flat spans through a shading map,
// and the masked and translucent column loops of see-through pictures.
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
    std::uint32_t packedStart;  // packed texture coordinates at view column 0
    std::uint32_t packedStep;   // packed change per column
    std::uint16_t startColumn;
    std::uint16_t count;
    std::int16_t shift;         // k: the flat is 2^k texels square
    Region* region;             // the region the row was last set up for
};

// `count` pixels downward from dest: shade[source[row]], the row wrapping with mask.
void DrawColumn(const ColumnDraw& draw);
// `count` pixels rightward from dest, starting startColumn steps from packedStart.
void DrawSpan(const SpanDraw& span);
// As DrawColumn, but texel 0 leaves the pixel unchanged.
void DrawMaskedColumn(const ColumnDraw& draw);
// As DrawColumn, but every pixel becomes shade[texel * 256 + old pixel] (shade is the mix table).
void DrawTranslucentColumn(const ColumnDraw& draw);

// Two Fixed texture coordinates packed for a 2^k square flat: the high half holds V's
// top bits, the low half U's, so one addition advances both.
std::uint32_t PackTextureCoordinates(Fixed u, Fixed v, std::int32_t k);
// The texel index a packed value selects: (V mod 2^k) x 2^k + (U mod 2^k).
std::uint32_t PackedTexelIndex(std::uint32_t packed, std::int32_t k);
