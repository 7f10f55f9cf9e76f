// zavtool check ARCHIVE [ZONE...]: every zone loaded as the engine loads it, and every
// rule of the data model checked, all problems reported at once.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/maintenance.h"
#include "base/fatal.h"
#include "base/printable.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/finding_report.h"
#include "zavtool/sound_source.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_file.h"

namespace {

// Strips spaces and newlines from both ends, and only those: a tab stays. A string of nothing else
// gives npos for the start and comes back empty.
std::string Trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \n"), b = s.find_last_not_of(" \n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The engine started as the program starts it, on the archive, for loading zones.
class EngineSession {
public:
    EngineSession(const std::string& archive, const std::vector<std::string>& addOns, std::vector<Finding>& findings)
        : scope_(Parts(archive, addOns, findings)) {}

    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    HandlerNames Handlers() const {
        HandlerNames names;
        for (std::int32_t i = 0; i < world.handlers.count; ++i) names.push_back(world.handlers.at<Handler>(i)->name);
        return names;
    }
    // The engine's verdict on one zone: empty when it loads. `bound` is set when what
    // stopped it is an entry a behaviour binds on its own (only a warning).
    std::string Load(const std::string& zone, bool& bound) {
        bound = false;
        try {
            LoadZone(zone.c_str());
            UnloadZone();
        } catch (const FatalErrorException& e) {
            for (const char* name : {"GUN", "HELP", "ZAV", "SHOOT"})
                for (const char* ext : {".PIC", ".TEX"})
                    bound = bound || UpperCase(e.name()) == std::string(name) + ext;
            return Trimmed(e.message());
        }
        return "";
    }

private:
    // The archive and its add-ons (their problems are findings), the engine with its maths
    // tables (a table that does not load is a finding) and a 320 x 200 view system.
    static EngineParts Parts(const std::string& archive, const std::vector<std::string>& addOns,
                             std::vector<Finding>& findings) {
        EngineParts parts;
        // They were read above, so they open; what the game would warn about is a problem
        // here (a directory out of name order: lookups miss entries that are there).
        parts.openArchive = [archive, addOns, &findings] {
            ArchiveOpen(archive.c_str());
            if (const char* problem = ArchiveOpenProblem())
                findings.push_back({false, archive, "", std::string("the archive ") + problem});
            for (const std::string& a : addOns) {
                ArchiveAddOn(a.c_str());
                if (const char* problem = ArchiveAddOnProblem())
                    findings.push_back({false, a, "", std::string("the add-on ") + problem});
            }
        };
        parts.mathTablesFailed = [&findings](const FatalErrorException& e) {
            findings.push_back({false, "MATH.DAT", "", "engine: " + Trimmed(e.message())});
        };
        parts.viewWidth = 320;
        parts.viewHeight = 200;
        return parts;
    }

    EngineScope scope_;
};

}  // namespace

void AddCheckCommand(CLI::App& app) {
    static std::string archivePath;
    static std::vector<std::string> zones;
    static std::vector<std::string> addOns;
    CLI::App* check =
        app.add_subcommand("check", "Load every zone as the engine does and report every problem of the archive");
    check->add_option("archive", archivePath, "archive (ZAV.DAT)")->required();
    check->add_option("zones", zones, "zones to check (default: every .ZON entry)");
    check->add_option("--file", addOns, "an add-on archive over it, as zav -file reads it (may repeat; the last wins)")
        ->allow_extra_args(false);  // one archive a --file: what follows is a zone
    check->callback([] {
        std::vector<ArchiveMember> members;
        ArchiveResult read = ReadArchiveFile(archivePath, members);
        if (!read.ok()) throw ToolError(read.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, read.message);
        ArchiveContents contents;
        for (ArchiveMember& m : members) contents.entries[UpperCase(m.name)] = std::move(m.data);
        ArchiveSourceMap sourceMap = ReadSourceMap(archivePath);
        // Add-ons replace entries of the same name and add new ones, the last one winning.
        for (const std::string& addOn : addOns) {
            std::vector<ArchiveMember> more;
            ArchiveResult r = ReadArchiveFile(addOn, more);
            if (!r.ok()) throw ToolError(r.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, r.message);
            for (ArchiveMember& m : more) contents.entries[UpperCase(m.name)] = std::move(m.data);
            for (auto& [entry, sources] : ReadSourceMap(addOn)) sourceMap[entry] = sources;
        }
        contents.NoteSources(sourceMap);

        std::vector<Finding> findings;
        CheckResources(contents, findings);
        for (const auto& [name, bytes] : contents.entries) {
            EffectParams params{};
            std::string error;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".SFX" &&
                !ParseEffectEntry(bytes.data(), bytes.size(), &params, &error))
                findings.push_back({false, name, "", error});
        }
        EngineSession engine(archivePath, addOns, findings);
        HandlerNames known = engine.Handlers();

        std::vector<std::string> names;
        for (const std::string& z : zones)
            names.push_back(UpperCase(z.find('.') == std::string::npos ? z + ".ZON" : z));
        if (zones.empty())
            for (const auto& [name, bytes] : contents.entries)
                if (name.size() > 4 && name.substr(name.size() - 4) == ".ZON") names.push_back(name);

        for (const std::string& name : names) {
            const Bytes* bytes = contents.Find(name);
            if (!bytes) {
                findings.push_back({false, name, "", "no such entry"});
                continue;
            }
            try {
                std::size_t extra = 0;
                ZoneFile z = ReadZoneFile(*bytes, name, &extra);
                if (extra) findings.push_back({true, name, "", std::to_string(extra) + " bytes after the trailer"});
                CheckZone(name, z, contents, known, findings);
                CheckZoneSounds(name, z, contents, findings);
            } catch (const ToolError& e) {
                findings.push_back({false, name, "", e.what()});
                continue;
            }
            bool bound = false;
            std::string verdict = engine.Load(name, bound);
            if (!verdict.empty())
                findings.push_back({bound, name, "",
                                    "the engine stops loading it: " + verdict +
                                        (bound ? " (an entry a behaviour binds on its own)" : "")});
        }

        int problems = 0, warnings = 0;
        for (const Finding& f : findings) (f.warning ? warnings : problems)++;
        for (const std::string& line : FindingLines(findings, sourceMap, contents))
            std::printf("%s\n", PrintableText(line).c_str());
        std::printf("%zu zone(s) checked: %d problem(s), %d warning(s)\n", names.size(), problems, warnings);
        toolStatus = problems ? TOOL_PROBLEMS : TOOL_OK;
    });
}
