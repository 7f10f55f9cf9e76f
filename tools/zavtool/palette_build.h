// The tables computed from a palette's colours: shading maps (map 0 brightest, darker with
// the map number, each light level its own curve, colour 0 kept), the sky's map per level,
// and the mix table (the colour nearest the blend; row 0 leaves the pixel as it was).
#pragma once
#include "zavtool/palette_file.h"

// Fill pal.maps for pal.levels x pal.shades from pal.colours.
void ComputeShadingMaps(PalFile& pal);
void ComputeSkyShade(PalFile& pal);
void ComputeMixTable(PalFile& pal);
// Brightness of map `shade` at light level `level`, 65536 = unchanged.
std::uint32_t ShadeFactor(int level, int shade, int shades);
