/*
 * Words a hint for a mistyped name from the known names nearest to it, or gives an empty text when
 * none is near. Each known name is measured by edit distance, and at most three are named, nearest
 * first.
 */
#include "zavtool/did_you_mean.h"

#include <algorithm>
#include <cctype>
#include <utility>

std::string DidYouMean(const std::string& name, const std::vector<std::string>& known) {
    // Edit distance, ignoring case; near means at most a third of the longer name.
    auto distance = [](const std::string& a, const std::string& b) {
        // One row of the distance table is enough: diagonal keeps the value that the previous step
        // overwrote.
        std::vector<std::size_t> row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                const std::size_t up = row[j];
                const bool same = std::toupper(static_cast<unsigned char>(a[i - 1])) ==
                                  std::toupper(static_cast<unsigned char>(b[j - 1]));
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
                diagonal = up;
            }
        }
        return row[b.size()];
    };
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& k : known) {
        const std::size_t d = distance(name, k);
        // Two names of 3 letters may differ by 1 edit, names of 12 by 4. The minimum of 1 still
        // allows a slip in a shorter name.
        const std::size_t limit = std::max<std::size_t>(1, std::max(name.size(), k.size()) / 3);
        if (d <= limit) near.push_back({d, k});
    }
    // Equal distances fall back to the name's order, and repeats become neighbours for unique to
    // drop.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    if (near.empty()) return "";
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < near.size() && i < 3; ++i)
        text += (i ? i + 1 == std::min<std::size_t>(near.size(), 3) ? " or " : ", " : "") + near[i].second;
    return text + "?)";
}

