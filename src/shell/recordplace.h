// The source line of a zone record, for the line zav prints before a fatal error that
// names no record of its own. The engine reads no source maps: a program that links the
// data tool's library sets the finder.
#pragma once
#include <string>
#include <vector>

// Where record `record` ("object 3") of entry `entry` ("ZAV.ZON") was written, looked up
// beside the archives (the last first); "" when no map knows it.
using RecordPlaceFinder = std::string (*)(const std::vector<std::string>& archives, const std::string& entry,
                                          const std::string& record);
void SetRecordPlaceFinder(RecordPlaceFinder finder);
std::string FindRecordPlace(const std::vector<std::string>& archives, const std::string& entry,
                            const std::string& record);
// The data tool library's finder (its source maps); only a program that links that
// library may name it (zav's main does).
std::string SourcePlaceOfRecord(const std::vector<std::string>& archives, const std::string& entry,
                                const std::string& record);

// The line before the fatal message for an error about a record: "ZAV.ZON: object 3 at
// (900, 900) height 0 lies in no region (zones/zav.toml:40 (object guard))".
std::string RecordLine(const std::string& record, const std::vector<std::string>& archives);
