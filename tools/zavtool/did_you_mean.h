// Suggestions for a misspelt name.
#pragma once
#include <string>
#include <vector>

// Up to three of `known` nearest to `name` (ignoring case), as " (did you mean STONE?)",
// or "" when none is near.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& known);
