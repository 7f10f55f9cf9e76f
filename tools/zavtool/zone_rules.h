// Rules of a zone's shape and of its triggers, each group in a file of its own.
#pragma once
#include <string>
#include <vector>

#include "zavtool/zone_check.h"
#include "zavtool/zone_file.h"

// Regions that overlap, regions whose walls do not close, two walls on one edge.
void CheckRegionShapes(const std::string& entry, const ZoneFile& zone, std::vector<Finding>& findings);
// Behaviours that wait for a trigger without a tag, tags nothing sends or nothing
// answers, doors and lifts of speed 0.
void CheckTriggers(const std::string& entry, const ZoneFile& zone, std::vector<Finding>& findings);
// Gates and exits that wait for a goal in a zone without pickups, exits to zones the
// archive lacks.
void CheckGame(const std::string& entry, const ZoneFile& zone, const ArchiveContents& archive,
               std::vector<Finding>& findings);
