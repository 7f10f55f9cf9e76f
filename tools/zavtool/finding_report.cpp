/*
 * Turns findings into printable lines, replacing record numbers and field names with the places
 * and names the source gives them. FindingLines drives the work: it asks FindingText for the
 * wording and FindingPlace for the location, then groups equal wordings. Both go through
 * SourcesOf, which uses the source map only while its stored hash matches the entry's present
 * bytes; otherwise the finding's own entry, record and text stand. The map and the archive are
 * only read, and nothing is kept between calls.
 */
#include "zavtool/finding_report.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Limits the places listed in a folded line; the count before them still covers the rest.
constexpr std::size_t PLACES_SHOWN = 8;

// The result points into `map`, so it is good only as long as the map is. Null means no usable
// source: the entry is absent from the map or the archive, or its bytes hash differently.
const EntrySources* SourcesOf(const std::string& entry, const ArchiveSourceMap& map, const ArchiveContents& archive) {
    auto it = map.find(entry);
    if (it == map.end()) return nullptr;
    const Bytes* bytes = archive.Find(entry);
    if (!bytes || EntryHash(*bytes) != it->second.hash) return nullptr;  // built since, elsewhere
    return &it->second;
}

// "middleTexture" as check's messages say it: "middle texture".
std::string FieldWords(const std::string& field) {
    std::string words;
    for (char c : field) {
        if (c >= 'A' && c <= 'Z') {
            words += ' ';
            c = static_cast<char>(c - 'A' + 'a');
        }
        words += c;
    }
    return words;
}

// The source's place for the line that named the finding's field, if the map knows it.
const SourcePlace* FieldPlace(const Finding& f, const EntrySources* s) {
    // Fields are keyed as record, dot, field, so "wall 7" and "middleTexture" look up "wall
    // 7.middleTexture".
    if (!s || f.field.empty() || f.record.empty()) return nullptr;
    auto it = s->places.find(f.record + "." + f.field);
    return it == s->places.end() ? nullptr : &it->second;
}

}  // namespace

std::string FindingPlace(const Finding& f, const ArchiveSourceMap& map, const ArchiveContents& archive) {
    if (!f.record.empty())
        if (const EntrySources* s = SourcesOf(f.entry, map, archive)) {
            // The field's own line is the closer place; the record's is the fallback when the map
            // has no key for the field.
            std::string text = SourcePlaceText(*s, FieldPlace(f, s) ? f.record + "." + f.field : f.record);
            if (!text.empty()) return text;
        }
    return f.record.empty() ? f.entry : f.entry + ": " + f.record;
}

// "overlaps region 1" as "overlaps region closet", where the source names region 1.
std::string NamedRecords(const std::string& text, const EntrySources& s) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // Finds the earliest of the four kinds from `at` on, so that replacements are made from
        // left to right. In "overlaps region 1", best is 9, length 7 and end 17, which makes the
        // record "region 1".
        std::size_t best = std::string::npos, length = 0;
        for (const char* kind : {"region ", "object ", "view ", "point "}) {
            const std::size_t k = text.find(kind, at);
            if (k != std::string::npos && k < best) {
                best = k;
                length = std::char_traits<char>::length(kind);
            }
        }
        if (best == std::string::npos) break;
        std::size_t end = best + length;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // The kind word is copied as it stands; just the number after it may give way to a name.
        out += text.substr(at, best + length - at);
        const std::string record = text.substr(best, end - best);
        auto it = s.places.find(record);
        // Replaces whole references only: at least one digit, a start, space or "(" before the
        // kind, and an end or listed punctuation after the number. "subregion 1" therefore keeps
        // its number.
        if (end > best + length && (best == 0 || text[best - 1] == ' ' || text[best - 1] == '(') &&
            (end == text.size() || text[end] == ' ' || text[end] == ',' || text[end] == ')' || text[end] == ':' ||
             text[end] == ';') &&
            it != s.places.end() && !it->second.name.empty())
            out += it->second.name;
        else
            out += text.substr(best + length, end - best - length);
        at = end;
    }
    return out + text.substr(std::min(at, text.size()));
}

std::string FindingText(const Finding& f, const ArchiveSourceMap& map, const ArchiveContents& archive) {
    const EntrySources* s = SourcesOf(f.entry, map, archive);
    if (!s) return f.text;
    std::string text = NamedRecords(f.text, *s);
    const SourcePlace* p = FieldPlace(f, s);
    const std::string words = FieldWords(f.field);
    // The field's words are swapped only at the very start of the text. With field "wallTexture"
    // the text must begin "wall texture", and those 12 characters are replaced by the source's
    // name.
    if (!p || p->name.empty() || text.rfind(words, 0) != 0) return text;
    return p->name + text.substr(words.size());
}

std::vector<std::string> FindingLines(const std::vector<Finding>& findings, const ArchiveSourceMap& map,
                                      const ArchiveContents& archive) {
    using Key = std::tuple<bool, std::string, std::string>;  // warning, entry, text
    // The map below sorts by key, so first appearance has to be remembered separately.
    std::vector<Key> order;
    std::map<Key, std::vector<std::string>> places;
    for (const Finding& f : findings) {
        // The warning flag is part of the key, so a warning and an error of the same wording stay
        // on separate lines.
        Key key{f.warning, f.entry, FindingText(f, map, archive)};
        auto [it, fresh] = places.try_emplace(key);
        if (fresh) order.push_back(key);
        // Records whose value one source line named are reported once, at that line.
        const std::string place = FindingPlace(f, map, archive);
        if (std::find(it->second.begin(), it->second.end(), place) == it->second.end()) it->second.push_back(place);
    }
    std::vector<std::string> lines;
    for (const Key& key : order) {
        const auto& [warning, entry, text] = key;
        const std::vector<std::string>& at = places[key];
        std::string line = warning ? "warning: " : "";
        // Places are distinct by now, so several findings at one place print as a plain line
        // without a count.
        if (at.size() == 1) {
            line += at[0] + ": " + text;
        } else {
            line += entry + ": " + text + " (" + std::to_string(at.size()) + " times: ";
            for (std::size_t i = 0; i < at.size() && i < PLACES_SHOWN; ++i) line += (i ? "; " : "") + at[i];
            if (at.size() > PLACES_SHOWN) line += "; ...";
            line += ")";
        }
        lines.push_back(line);
    }
    return lines;
}
