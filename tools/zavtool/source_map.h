// The source map: for every zone entry `zavtool build` wrote, where each of its records
// came from. It is a text file beside the archive (ARCHIVE.srcmap), so that the
// archive's own entries stay as they are; `check` reads it to name source lines, and
// ignores the part of an entry whose bytes are no longer the ones it was made for.
#pragma once
#include <map>
#include <string>

#include "zavtool/byte_io.h"
#include "zavtool/zone_source.h"

struct EntrySources {
    std::string file;  // the source, as the build was given it
    std::string hash;  // of the entry's bytes
    ZoneSourceMap places;
};
using ArchiveSourceMap = std::map<std::string, EntrySources>;  // by entry name

std::string SourceMapPath(const std::string& archive);
std::string EntryHash(const Bytes& bytes);
// Writes the map (removes a stale one when `map` is empty); failures are not errors.
void WriteSourceMap(const std::string& archive, const ArchiveSourceMap& map);
// The map beside `archive`, or an empty one.
ArchiveSourceMap ReadSourceMap(const std::string& archive);

// "zones/hall.toml:133 (region stairs, edge 3)", "zones/hall.toml:40 (object player)";
// "" when the map does not know the record.
std::string SourcePlaceText(const EntrySources& sources, const std::string& record);
