// Texture sources (TOML) to texture files and back: frame sets, steps and actions named
// and referred to by name.
#pragma once
#include <string>

#include "zavtool/texture_file.h"

// Errors are ToolError(1) "path:line: message".
TexFile BuildTextureSource(const std::string& text, const std::string& path);
// A source that builds back to the same bytes.
std::string DumpTextureSource(const TexFile& tex);
