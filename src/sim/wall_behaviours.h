// Monitors: a view rendered off screen shown as a texture (walls and ceilings).
#pragma once

#include "world/records.h"

// Fills `monitor` from the buffer of the view at `viewIndex` of the view table and
// returns it, when that view is rendered off screen (screenX or screenY is -1) and its
// buffer lines up with a picture: width 64, 128 or 256 (each view row one picture
// column), and for a flat (`square`) at least as many rows as columns. Returns null
// otherwise, changing nothing.
Picture* MakeMonitorPicture(Picture& monitor, BlockWord viewIndex, bool square);

// The pictures the monitors share (a wall's and a ceiling's): records outside the world's
// tables that the tables point at, which a saved game names by their place in this list.
constexpr int MONITOR_PICTURES = 2;
Picture* MonitorPicture(int index);
Picture* RegionMonitorPicture();  // the ceilings' one (region_behaviours.cpp)
