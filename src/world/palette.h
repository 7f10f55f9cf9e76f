// The zone's palette with its shading maps (one group per light level) and mix table.
#pragma once
#include <cstdint>

extern std::uint16_t lightLevels;     // L, 1 to 32
extern std::uint16_t shadesPerLevel;  // N, maps per level
extern std::uint8_t palette[768];     // 256 x (red, green, blue), 6-bit
extern std::uint8_t skyShade[32];     // map number used for the sky per level
extern std::uint8_t* levelMaps[32];   // first map of each level; 256-byte aligned
extern std::uint8_t* mixTable;        // 256 x 256: [s * 256 + d] = s drawn over d
extern std::uint8_t* shadingBlock;    // the block holding maps and mix table (released by UnloadZone)

// Reads name + ".PAL".
void LoadPalette(const char* name);
// Zone change: releases the maps and mix table (colours and header values stay).
void ReleasePalette();
