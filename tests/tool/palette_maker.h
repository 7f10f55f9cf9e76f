// Palette entries made by hand for the tests: the colours given, every table filled with
// a recognisable pattern.
#pragma once
#include <array>

#include "tool/handmade.h"

// 256 different 6-bit colours, colour 0 black.
inline std::array<std::uint8_t, 768> TestColours() {
    std::array<std::uint8_t, 768> c{};
    for (int i = 1; i < 256; ++i) {
        c[3 * i] = static_cast<std::uint8_t>(i % 64);
        c[3 * i + 1] = static_cast<std::uint8_t>((i / 64) * 16 + i % 7);
        c[3 * i + 2] = static_cast<std::uint8_t>((i * 5) % 64);
    }
    return c;
}

inline std::vector<std::uint8_t> HandmadePalette(unsigned levels, unsigned shades,
                                                 const std::array<std::uint8_t, 768>& colours) {
    Handmade h;
    h.str("PL3").u8(0x33).u16(levels).u16(shades);
    for (std::uint8_t v : colours) h.u8(v);
    for (int k = 0; k < 32; ++k) h.u8(k < static_cast<int>(levels) ? k % shades : 0);
    for (unsigned m = 0; m < levels * shades; ++m)
        for (int c = 0; c < 256; ++c) h.u8((c * 7 + m) & 0xFF);
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) h.u8((s ^ d) & 0xFF);
    return h.b;
}
