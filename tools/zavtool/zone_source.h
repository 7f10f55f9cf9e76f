// Zone sources (TOML) to zone files and back. Records are named and refer to each other
// by name; a region may be given as an outline of corners, from which its points and
// walls are derived (an edge shared by two outlines becomes one two-sided wall).
#pragma once
#include <string>

#include "zavtool/source_reader.h"
#include "zavtool/zone_file.h"

// Builds the zone a source describes; errors are ToolError(1) "path:line: message".
ZoneFile BuildZoneSource(const std::string& text, const std::string& path);
// A source that names every record and writes every field explicitly: it builds back to
// the same zone for any zone ReadZoneFile accepts.
std::string DumpZoneSource(const ZoneFile& zone);

// Flag names of the zone's record kinds.
extern const FlagName POINT_FLAG_NAMES[3];
extern const FlagName REGION_FLAG_NAMES[3];
extern const FlagName WALL_FLAG_NAMES[5];
extern const FlagName OBJECT_FLAG_NAMES[9];
