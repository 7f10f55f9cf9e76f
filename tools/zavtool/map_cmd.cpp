// zavtool map X.ZON [--archive ARCHIVE] -o map.png
#include <string>
#include <vector>

#include "archive/maintenance.h"
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_map.h"
#include "zavtool/zone_source.h"

namespace {

bool EndsWithToml(const std::string& s) { return s.size() > 5 && LowerCase(s.substr(s.size() - 5)) == ".toml"; }

// The zone from a file, a zone source, or (with an archive) an entry of that name.
ZoneFile LoadMapZone(const std::string& zone, const std::string& archive) {
    std::FILE* f = std::fopen(zone.c_str(), "rb");
    if (f) {
        std::fclose(f);
        Bytes b = ReadFileBytes(zone);
        if (EndsWithToml(zone)) return BuildZoneSource(std::string(b.begin(), b.end()), zone);
        return ReadZoneFile(b, zone);
    }
    if (archive.empty()) throw ToolError(TOOL_USAGE, zone + ": cannot open");
    std::vector<ArchiveMember> members;
    ArchiveResult r = ReadArchiveFile(archive, members);
    if (!r.ok()) throw ToolError(r.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, r.message);
    std::string name = UpperCase(zone.find('.') == std::string::npos ? zone + ".ZON" : zone);
    for (const ArchiveMember& m : members)
        if (UpperCase(m.name) == name) return ReadZoneFile(m.data, name);
    throw ToolError(TOOL_USAGE, archive + ": no entry " + name);
}

}  // namespace

void AddMapCommand(CLI::App& app) {
    static std::string zone, archive, output;
    static bool labels = false;
    CLI::App* map = app.add_subcommand("map", "Draw a zone from above as a PNG, with a legend");
    map->add_option("zone", zone, "zone file (X.ZON), zone source (.toml), or an entry of --archive")->required();
    map->add_option("--archive", archive, "archive to take the zone from when it is not a file");
    map->add_option("-o,--output", output, "PNG file to write")->required();
    map->add_flag("--labels", labels,
                  "write every region's (R7), wall's, point's (P3) and object's (O2) index, as check names them");
    map->callback([] { WriteFileBytes(output, DrawZoneMap(LoadMapZone(zone, archive), labels)); });
}
