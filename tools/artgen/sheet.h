// A contact sheet of screenshots: `pictures` (PNG files of any size) in a grid of
// `columns`, each in a cell as large as the largest, written to `out` as a PNG.
#pragma once
#include <string>
#include <vector>

namespace artgen {

bool WriteContactSheet(const std::string& out, int columns, const std::vector<std::string>& pictures);

}  // namespace artgen
