// Findings as `check` and `build` print them: each at its source line where the source
// map knows the record, else at its entry and record; findings of one text in one entry
// folded into one line with their count and places.
#pragma once
#include <string>
#include <vector>

#include "zavtool/source_map.h"
#include "zavtool/zone_check.h"

// Where the finding is: "zones/hall.toml:133 (region stairs, edge 3)" or "HALL.ZON: wall 7".
std::string FindingPlace(const Finding& f, const ArchiveSourceMap& map, const ArchiveContents& archive);
// The finding's text, its field named as the source wrote it where the source map knows
// the line that named it ("wallTexture \"STONX\" names no texture ...").
std::string FindingText(const Finding& f, const ArchiveSourceMap& map, const ArchiveContents& archive);
// One line a finding text, in the order of first appearance, "warning: " before warnings.
std::vector<std::string> FindingLines(const std::vector<Finding>& findings, const ArchiveSourceMap& map,
                                      const ArchiveContents& archive);
