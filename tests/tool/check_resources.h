// The pictures and palette that zones checked in the tests name: a palette, a sky, a flat
// and a wall picture, each of one colour, made byte by byte.
#pragma once
#include "tool/handmade.h"
#include "tool/palette_maker.h"
#include "zavtool/zone_check.h"

// A picture of one colour in the engine's picture format.
inline Bytes HandmadePicture(int width, int height, int shift) {
    Handmade h;
    h.str("PC2").u8(0).i16(height).i16(width).i16(0).i16(0).i16(shift);
    for (int i = 0; i < width * height; ++i) h.u8(1);
    return h.b;
}

inline ArchiveContents CheckResources() {
    ArchiveContents a;
    a.entries["PAL.PAL"] = HandmadePalette(1, 4, TestColours());
    a.entries["SKY.PIC"] = HandmadePicture(256, 128, 7);
    a.entries["FLAT.PIC"] = HandmadePicture(64, 64, 6);
    a.entries["WALL.PIC"] = HandmadePicture(64, 128, 7);
    return a;
}
