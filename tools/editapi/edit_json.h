// The editor API's answers as JSON, as the page's module and `zavtool pick` give them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "editapi/editapi.h"

std::string JsonString(const std::string& s);
// {"kind":"wall","region":3,"regionName":"hall",...,"depth":96.5}
std::string PickJson(const EditPick& pick);
// [{"line":12,"name":"hall","message":"...","level":"error"},...]
std::string ProblemsJson(const std::vector<EditProblem>& problems);
// {"ok":true,"problems":[...],"ms":3.2}
std::string BuildJson(const EditBuild& build);
// {"x":..,"y":..,"z":..,"angle":..,"pitch":..}, z null when none; "null" for no pose.
std::string PoseJson(const std::optional<EditPose>& pose);
// [{"name":"STONE","width":64,"height":64,"still":false},...]
std::string TexturesJson(const std::vector<EditTexture>& textures);
