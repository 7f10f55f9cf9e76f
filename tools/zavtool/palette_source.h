// Palette sources: a TOML file (colours or a swatch, optionally every table), a text list
// of 256 colours, or a PNG swatch of 16 x 16 cells. Tables not given are computed.
#pragma once
#include <string>

#include "zavtool/palette_file.h"

constexpr int DEFAULT_LEVELS = 4;
constexpr int DEFAULT_SHADES = 32;

// levels and shades from the command line override the source's; 0 = not given.
// Errors are ToolError(1) "path:line: message" (2 when a file cannot be read).
PalFile BuildPaletteSource(const std::string& path, int levels, int shades);
// A TOML source listing the colours, the sky shades and every map and the mix table.
std::string DumpPaletteSource(const PalFile& pal);
