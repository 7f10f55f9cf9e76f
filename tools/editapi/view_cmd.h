// zavtool view and zavtool pick: a zone source drawn, or picked under a pixel, from a
// camera pose through the editor's engine API.
#pragma once
#include <string>

#include "editapi/editapi.h"

namespace CLI {
class App;
}

void AddViewCommands(CLI::App& app);

// "X,Y,Z,ANGLE,PITCH" (Z empty or "floor": the floor under X, Y plus the eye height; PITCH
// may be left out). False with *error when it is not that.
bool ParsePose(const std::string& text, EditPose* pose, std::string* error);
