// The rules of the data model, checked on stored files: every problem a zone, texture,
// picture or palette of an archive has, each with its entry and record.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "zavtool/byte_io.h"
#include "zavtool/source_map.h"
#include "zavtool/zone_file.h"

struct Finding {
    bool warning = false;
    std::string entry;   // "DOOR3.ZON"
    std::string record;  // "wall 7", "" for the entry as a whole
    std::string text;
    bool refused = false;  // the engine refuses to load the zone for it (a name it cannot find)
};

// An archive's entries by upper-case name.
struct ArchiveContents {
    std::map<std::string, Bytes> entries;
    // The source file of an entry, where a source map knows it ("content/pictures/x.png").
    std::map<std::string, std::string> sourceFiles;
    const Bytes* Find(const std::string& name) const;
    // Takes the source files of the map's entries whose bytes are still these.
    void NoteSources(const ArchiveSourceMap& map);
    std::string SourceOf(const std::string& name) const;
};

// Registered behaviour names (their first letter names the record kind they drive).
using HandlerNames = std::vector<std::string>;
// The engine's registered behaviours, read from a registry set up for the purpose when
// the engine has none running.
HandlerNames RegisteredHandlerNames();

// Up to three of `known` nearest to `name` (ignoring case), as " (did you mean STONE?)",
// or "" when none is near.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& known);

// Whether the built-in behaviour of that name ticks (takes an entry of the tick list).
bool BehaviourTicks(const std::string& name);

// The rules for one zone entry, with the resources it names looked up in `archive`.
void CheckZone(const std::string& entry, const ZoneFile& zone, const ArchiveContents& archive,
               const HandlerNames& handlers, std::vector<Finding>& findings);
// The rules for the archive's textures, pictures, palettes and MATH.DAT, and the warnings
// for entries behaviours and keys bind on their own.
void CheckResources(const ArchiveContents& archive, std::vector<Finding>& findings);
