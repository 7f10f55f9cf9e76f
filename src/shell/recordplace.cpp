/*
 * Adds to a record's error text the place where the record was written, found by a lookup function
 * the program may install beforehand; with none installed the text comes back unchanged.
 */
#include "shell/recordplace.h"

namespace {

RecordPlaceFinder finder = nullptr;

}  // namespace

void SetRecordPlaceFinder(RecordPlaceFinder f) { finder = f; }

std::string FindRecordPlace(const std::vector<std::string>& archives, const std::string& entry,
                            const std::string& record) {
    return finder ? finder(archives, entry, record) : "";
}

std::string RecordLine(const std::string& record, const std::vector<std::string>& archives) {
    // "ENTRY: kind index rest": the record is the two words after the entry.
    const std::size_t colon = record.find(": ");
    if (colon == std::string::npos) return record;
    const std::string entry = record.substr(0, colon);
    const std::size_t kindEnd = record.find(' ', colon + 2);
    std::string key;
    if (kindEnd != std::string::npos) {
        std::size_t indexEnd = kindEnd + 1;
        while (indexEnd < record.size() && record[indexEnd] >= '0' && record[indexEnd] <= '9') ++indexEnd;
        // For "ZAV.ZON: object 3 at (900, 900)" the colon is at 7, the kind ends at 15 and the
        // digits at 17, so the key is "object 3".
        key = record.substr(colon + 2, indexEnd - colon - 2);
        if (indexEnd == kindEnd + 1) key = record.substr(colon + 2, kindEnd - colon - 2);  // "trailer"
    }
    const std::string place = key.empty() ? "" : FindRecordPlace(archives, entry, key);
    return place.empty() ? record : record + " (" + place + ")";
}
