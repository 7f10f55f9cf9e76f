// A top-down picture of a zone for level designers: regions shaded by floor height, walls
// by kind, objects with their heading, views, tags, tracks and a legend.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "zavtool/byte_io.h"
#include "zavtool/zone_file.h"

// A problem to draw in red: at its record ("wall 7", "region 3", "object 2", "point 5")
// and, where it has one, at its place on the map.
struct MapProblem {
    std::string record;
    std::string text;  // the line check prints for it
    bool warning = false;
    bool placed = false;
    long x = 0, y = 0;
};

struct MapNotes {
    // Names of records as the source map knows them, by record ("region 3" -> "stairs").
    std::map<std::string, std::string> names;
    std::vector<MapProblem> problems;
};

// The map as PNG bytes; with `labels`, every region, wall, point and object also carries
// its name (from `notes`) or else its index, as `check` names them. Problems are drawn in
// red, numbered, and listed under the map.
Bytes DrawZoneMap(const ZoneFile& zone, bool labels = false, const MapNotes& notes = {});
