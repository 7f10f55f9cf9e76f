// Zone sources (TOML) to zone files and back. Records are named and refer to each other
// by name; a region may be given as an outline of corners, from which its points and
// walls are derived (an edge shared by two outlines becomes one two-sided wall).
#pragma once
#include <map>
#include <string>

#include "sound/zonesounds.h"
#include "zavtool/source_reader.h"
#include "zavtool/zone_file.h"

// Where one record of a built zone comes from: the line of its table (for a wall made
// from an outline: of the edge change, or else of the corner the edge starts at), its
// name, and for such a wall the region and the edge index.
struct SourcePlace {
    long line = 0;
    std::string name;
    std::string region;
    int edge = -1;
};
// The places of a zone's records, keyed as check names records ("wall 7", "trailer").
using ZoneSourceMap = std::map<std::string, SourcePlace>;

// Builds the zone a source describes; errors are ToolError(1) "path:line: message".
// With `places`, also says where each record comes from; with `sounds`, gives the
// effects its `sound` keys name (built into the zone's ".ZSN", never into the zone).
ZoneFile BuildZoneSource(const std::string& text, const std::string& path, ZoneSourceMap* places = nullptr,
                         std::vector<ZoneSound>* sounds = nullptr);
// A source that names every record and writes every field explicitly: it builds back to
// the same zone for any zone ReadZoneFile accepts.
std::string DumpZoneSource(const ZoneFile& zone);

// Flag names of the zone's record kinds.
extern const FlagName POINT_FLAG_NAMES[3];
extern const FlagName REGION_FLAG_NAMES[3];
extern const FlagName WALL_FLAG_NAMES[5];
extern const FlagName OBJECT_FLAG_NAMES[9];
