/*
 * Keeps a text file beside an archive that tells which source line each record came from, and
 * turns a record's name back into a place to show. The file has a header line, then for each entry
 * a line of its own followed by its record lines, so the order of lines is what ties a record to
 * its entry. The stored hash ties an entry to its bytes: a place is looked up only while the
 * archive's member still has that hash. A missing or damaged map leads to an empty answer, not an
 * error.
 */
#include "zavtool/source_map.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "archive/maintenance.h"
#include "shell/recordplace.h"
#include "zavtool/entry_name.h"

namespace {

constexpr const char* HEADER = "zavtool source map 1";

// Empty fields are kept, so a record with no name or region still splits into five. ReadSourceMap
// relies on that count: four fields make an entry line, five a record line, even for a record
// called "entry".
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::string::size_type at = 0;
    for (;;) {
        auto tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return f;
        at = tab + 1;
    }
}

// Tabs and line ends cannot occur in the fields: names and paths with them are cut there.
std::string Clean(std::string s) {
    // Each such character becomes one space, so a field cannot add a column or a line to the map.
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

std::string SourceMapPath(const std::string& archive) { return archive + ".srcmap"; }

// 64-bit FNV-1a in 16 hex digits, then a dash and the byte count; an empty entry gives
// "cbf29ce484222325-0".
std::string EntryHash(const Bytes& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    char text[32];
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(h), bytes.size());
    return text;
}

void WriteSourceMap(const std::string& archive, const ArchiveSourceMap& map) {
    const std::string path = SourceMapPath(archive);
    std::error_code ec;
    if (map.empty()) {
        std::filesystem::remove(path, ec);
        return;
    }
    std::ostringstream o;
    o << HEADER << "\n";
    for (const auto& [entry, sources] : map) {
        o << "entry\t" << Clean(entry) << "\t" << sources.hash << "\t" << Clean(sources.file) << "\n";
        for (const auto& [record, p] : sources.places)
            o << Clean(record) << "\t" << p.line << "\t" << Clean(p.name) << "\t" << Clean(p.region) << "\t" << p.edge
              << "\n";
    }
    // The text takes the map's name only by the rename. The inner block closes the stream first,
    // since some hosts refuse to rename an open file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << o.str();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

ArchiveSourceMap ReadSourceMap(const std::string& archive) {
    ArchiveSourceMap map;
    std::ifstream in(SourceMapPath(archive), std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != HEADER) return map;
    // Points into the map, whose elements stay in place as more are added. While it is null, a
    // record line has no entry to belong to and counts as damage.
    EntrySources* current = nullptr;
    while (std::getline(in, line)) {
        std::vector<std::string> f = Fields(line);
        if (f.size() == 4 && f[0] == "entry") {
            current = &map[f[1]];
            current->hash = f[2];
            current->file = f[3];
        } else if (f.size() == 5 && current) {
            SourcePlace p;
            try {
                p.line = std::stol(f[1]);
                p.edge = std::stoi(f[4]);
            } catch (const std::exception&) {
                return {};  // a damaged map names no places rather than wrong ones
            }
            p.name = f[2];
            p.region = f[3];
            current->places[f[0]] = p;
        } else {
            return {};
        }
    }
    return map;
}

std::string SourcePlaceText(const EntrySources& sources, const std::string& record) {
    auto it = sources.places.find(record);
    if (it == sources.places.end()) return "";
    const SourcePlace& p = it->second;
    std::string text = sources.file + ":" + std::to_string(p.line);
    // Field records are told by their dot and handled first. The region is shown as stored here,
    // while the edge form below puts the word "region" before it.
    if (const auto dot = record.find('.'); dot != std::string::npos) {
        // The key that named a field: "(region hall, wallTexture)", "(wall 5, middleTexture)".
        const std::string owner = p.region.empty() ? record.substr(0, dot) : p.region;
        return text + " (" + owner + ", " + p.name + ")";
    }
    if (p.edge >= 0) return text + " (region " + p.region + ", edge " + std::to_string(p.edge) + ")";
    // This name has no space to split at, so the general form below would use the whole of it as
    // the kind.
    if (record == "trailer") return text + " ([zone])";
    // "object 4" named player gives "(object player)"; without a name it gives "(object 4)".
    std::string kind = record.substr(0, record.find(' '));
    return text + " (" + kind + " " + (p.name.empty() ? record.substr(record.find(' ') + 1) : p.name) + ")";
}

std::string SourcePlaceOfRecord(const std::vector<std::string>& archives, const std::string& entry,
                                const std::string& record) {
    for (auto a = archives.rbegin(); a != archives.rend(); ++a) {
        std::vector<ArchiveMember> members;
        if (!ReadArchiveFile(*a, members).ok()) continue;
        const ArchiveMember* member = nullptr;
        // Names are compared without regard to case, and the last match in an archive is the one
        // used.
        for (const ArchiveMember& m : members)
            if (UpperCase(m.name) == UpperCase(entry)) member = &m;
        if (!member) continue;  // a later archive's entry wins: look in the one that has it
        const ArchiveSourceMap map = ReadSourceMap(*a);
        auto it = map.find(UpperCase(entry));
        // The search ends here even without a usable map: an earlier archive's entry is not the
        // one in force, so its lines would mislead.
        if (it == map.end() || it->second.hash != EntryHash(member->data)) return "";
        return SourcePlaceText(it->second, record);
    }
    return "";
}
