// The player's pose: where it stands, its heading and its view's pitch; kept over a
// reload and set from the command line (-warp X Y ANGLE [HEIGHT [PITCH]]).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/records.h"

struct PlayerPose {
    bool known = false;
    Fixed x = 0, y = 0, z = 0;
    Angle angle = 0, angleOffset = 0;
    std::int16_t pitch = 0;
};

// The player's pose now (known is false when the zone has no player).
PlayerPose CurrentPose();
// Puts the player there when a region holds the place; false (and nothing changed) when none does.
bool MovePlayer(const PlayerPose& pose);
// The region at (x, y) whose floor, raised by the height, lies in it: the lowest such
// (stacked regions), or null.
Region* LowestRegionAt(Fixed x, Fixed y, Fixed height);
// -warp's numbers: X Y ANGLE in whole units and degrees, then the height above the floor
// of the region at (X, Y) (the lowest one whose floor and ceiling hold that height) and
// the view's pitch (-127 to 128). False with *error when the place is in no region.
bool WarpPlayer(const std::vector<std::int32_t>& numbers, std::string* error);
