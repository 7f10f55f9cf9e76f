// zavtool map X.ZON [--archive ARCHIVE] -o map.png
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/maintenance.h"
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/finding_report.h"
#include "zavtool/source_map.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_map.h"
#include "zavtool/zone_source.h"

namespace {

// The length test keeps the subtraction from wrapping below zero; a name that is nothing but
// ".toml" does not count.
bool EndsWithToml(const std::string& s) { return s.size() > 5 && LowerCase(s.substr(s.size() - 5)) == ".toml"; }

// The zone to draw, with what check needs to look at it: the archive's entries (with the
// zone among them) and the source map that names its records.
struct MapZone {
    ZoneFile zone;
    std::string entry;
    ArchiveContents contents;
    ArchiveSourceMap sources;
};

// The zone from a file, a zone source, or (with an archive) an entry of that name.
MapZone LoadMapZone(const std::string& zone, const std::string& archive) {
    MapZone m;
    if (!archive.empty()) {
        std::vector<ArchiveMember> members;
        ArchiveResult r = ReadArchiveFile(archive, members);
        if (!r.ok()) throw ToolError(r.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, r.message);
        for (ArchiveMember& member : members) m.contents.entries[UpperCase(member.name)] = std::move(member.data);
        m.sources = ReadSourceMap(archive);
    }
    std::FILE* f = std::fopen(zone.c_str(), "rb");
    if (f) {
        std::fclose(f);
        Bytes b = ReadFileBytes(zone);
        std::string base = zone.substr(zone.find_last_of('/') + 1);
        base = base.substr(0, base.find('.'));
        m.entry = UpperCase(base) + ".ZON";
        if (EndsWithToml(zone)) {
            EntrySources s;
            s.file = zone;
            m.zone = BuildZoneSource(std::string(b.begin(), b.end()), zone, &s.places);
            const Bytes built = WriteZoneFile(m.zone);
            s.hash = EntryHash(built);
            m.contents.entries[m.entry] = built;
            m.sources[m.entry] = std::move(s);
        } else {
            m.zone = ReadZoneFile(b, zone);
            m.contents.entries[m.entry] = b;
        }
        m.contents.NoteSources(m.sources);
        return m;
    }
    if (archive.empty()) throw ToolError(TOOL_USAGE, zone + ": cannot open");
    m.entry = UpperCase(zone.find('.') == std::string::npos ? zone + ".ZON" : zone);
    const Bytes* bytes = m.contents.Find(m.entry);
    if (!bytes) throw ToolError(TOOL_USAGE, archive + ": no entry " + m.entry);
    m.zone = ReadZoneFile(*bytes, m.entry);
    m.contents.NoteSources(m.sources);
    return m;
}

// The names the source map gives the zone's records, where it is the map of these bytes.
std::map<std::string, std::string> RecordNames(const MapZone& m) {
    std::map<std::string, std::string> names;
    auto it = m.sources.find(m.entry);
    const Bytes* bytes = m.contents.Find(m.entry);
    if (it == m.sources.end() || !bytes || EntryHash(*bytes) != it->second.hash) return names;
    for (const auto& [record, place] : it->second.places)
        if (!place.name.empty() && record.find('.') == std::string::npos) names[record] = place.name;
    return names;
}

// Check's findings for the zone, each as check prints it. Without an archive the names it
// refers to cannot be looked up, and what depends on them is left out.
std::vector<MapProblem> ZoneProblems(const MapZone& m, bool withArchive) {
    std::vector<Finding> findings;
    CheckZone(m.entry, m.zone, m.contents, RegisteredHandlerNames(), findings);
    std::vector<MapProblem> problems;
    for (const Finding& f : findings) {
        if (f.refused && !withArchive) continue;
        MapProblem p;
        p.record = f.record;
        p.warning = f.warning;
        p.text = (f.warning ? "warning: " : "") + FindingPlace(f, m.sources, m.contents) + ": " + FindingText(f, m.sources, m.contents);
        p.placed = f.placed;
        p.x = f.x;
        p.y = f.y;
        problems.push_back(p);
    }
    return problems;
}

}  // namespace

void AddMapCommand(CLI::App& app) {
    static std::string zone, archive, output;
    static bool labels = false, check = false;
    CLI::App* map = app.add_subcommand("map", "Draw a zone from above as a PNG, with a legend");
    map->add_option("zone", zone, "zone file (X.ZON), zone source (.toml), or an entry of --archive")->required();
    map->add_option("--archive", archive, "archive to take the zone from when it is not a file");
    map->add_option("-o,--output", output, "PNG file to write")->required();
    map->add_flag("--labels", labels,
                  "write every region's, point's and object's name from the source (else R7, P3, O2) and every "
                  "wall's index, as check names them");
    map->add_flag("--check", check, "draw check's problems in red at their places, numbered, and list them");
    map->callback([] {
        const MapZone m = LoadMapZone(zone, archive);
        MapNotes notes;
        notes.names = RecordNames(m);
        if (check) notes.problems = ZoneProblems(m, !archive.empty());
        WriteFileBytes(output, DrawZoneMap(m.zone, labels || check, notes));
        if (check) {
            std::vector<std::string> lines;
            for (const MapProblem& p : notes.problems)
                if (std::find(lines.begin(), lines.end(), p.text) == lines.end()) lines.push_back(p.text);
            for (const std::string& line : lines) std::printf("%s\n", line.c_str());
            std::printf("%s: %zu finding(s) drawn\n", output.c_str(), lines.size());
        }
    });
}
