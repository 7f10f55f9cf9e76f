/*
 * Turns findings into printable lines by grouping those with the same severity, entry and text,
 * then naming where each one occurred. A place is looked up in the source map first and falls back
 * to the entry and record names. The map is believed only while its stored hash matches the
 * entry's bytes in the archive, so stale source lines are not shown.
 */
#include "zavtool/finding_report.h"

#include <map>
#include <tuple>

namespace {

// Limits only the places printed; the count in the line still covers all of them.
constexpr std::size_t PLACES_SHOWN = 8;

const EntrySources* SourcesOf(const std::string& entry, const ArchiveSourceMap& map, const ArchiveContents& archive) {
    auto it = map.find(entry);
    if (it == map.end()) return nullptr;
    const Bytes* bytes = archive.Find(entry);
    if (!bytes || EntryHash(*bytes) != it->second.hash) return nullptr;  // built since, elsewhere
    return &it->second;
}

}  // namespace

std::string FindingPlace(const Finding& f, const ArchiveSourceMap& map, const ArchiveContents& archive) {
    // A finding without a record concerns the whole entry, so no source line is sought.
    if (!f.record.empty())
        if (const EntrySources* s = SourcesOf(f.entry, map, archive)) {
            std::string text = SourcePlaceText(*s, f.record);
            if (!text.empty()) return text;
        }
    return f.record.empty() ? f.entry : f.entry + ": " + f.record;
}

std::vector<std::string> FindingLines(const std::vector<Finding>& findings, const ArchiveSourceMap& map,
                                      const ArchiveContents& archive) {
    using Key = std::tuple<bool, std::string, std::string>;  // warning, entry, text
    // The map below sorts by key, so this list keeps the order of first appearance.
    std::vector<Key> order;
    std::map<Key, std::vector<std::string>> places;
    for (const Finding& f : findings) {
        Key key{f.warning, f.entry, f.text};
        auto [it, fresh] = places.try_emplace(key);
        if (fresh) order.push_back(key);
        it->second.push_back(FindingPlace(f, map, archive));
    }
    std::vector<std::string> lines;
    for (const Key& key : order) {
        const auto& [warning, entry, text] = key;
        const std::vector<std::string>& at = places[key];
        std::string line = warning ? "warning: " : "";
        if (at.size() == 1) {
            line += at[0] + ": " + text;
        } else {
            line += entry + ": " + text + " (" + std::to_string(at.size()) + " times: ";
            // With 10 places the line reads "(10 times: ", eight places parted by "; ", then ";
            // ...)".
            for (std::size_t i = 0; i < at.size() && i < PLACES_SHOWN; ++i) line += (i ? "; " : "") + at[i];
            if (at.size() > PLACES_SHOWN) line += "; ...";
            line += ")";
        }
        lines.push_back(line);
    }
    return lines;
}
