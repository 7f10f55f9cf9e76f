// The rules of the data model, checked on stored files: every problem a zone, texture,
// picture or palette of an archive has, each with its entry and record.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zavtool/byte_io.h"
#include "zavtool/did_you_mean.h"
#include "zavtool/source_map.h"
#include "zavtool/zone_file.h"

struct Finding {
    Finding() = default;
    Finding(bool isWarning, std::string entryName, std::string recordName, std::string message, bool isRefused = false)
        : warning(isWarning), entry(std::move(entryName)), record(std::move(recordName)), text(std::move(message)),
          refused(isRefused) {}
    bool warning = false;
    std::string entry;   // "DOOR3.ZON"
    std::string record;  // "wall 7", "" for the entry as a whole
    std::string text;
    bool refused = false;  // the engine's loader refuses the zone for it (build refuses it too)
    // The zone field the finding is about, as a source writes it ("middleTexture"); a
    // source map may know the line that named its value.
    std::string field;
    // A place on the map the finding is at, besides its record (a ring's break, an overlap).
    bool placed = false;
    long x = 0, y = 0;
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


// Whether the built-in behaviour of that name ticks (takes an entry of the tick list).
bool BehaviourTicks(const std::string& name);

// The rules for one zone entry, with the resources it names looked up in `archive`.
void CheckZone(const std::string& entry, const ZoneFile& zone, const ArchiveContents& archive,
               const HandlerNames& handlers, std::vector<Finding>& findings);
// The rules for the archive's textures, pictures, palettes and MATH.DAT, and the warnings
// for entries behaviours and keys bind on their own.
void CheckResources(const ArchiveContents& archive, std::vector<Finding>& findings);
