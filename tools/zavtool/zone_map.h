// A top-down picture of a zone for level designers: regions shaded by floor height, walls
// by kind, objects with their heading, views, tags, tracks and a legend.
#pragma once
#include "zavtool/byte_io.h"
#include "zavtool/zone_file.h"

// The map as PNG bytes; with `labels`, every region and wall also carries its index (as
// `check` names them).
Bytes DrawZoneMap(const ZoneFile& zone, bool labels = false);
