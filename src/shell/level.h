// The level set-up: a zone loaded and wired to the renderer and the simulation, which the
// world's zone reader does not include. Every zone load goes through here (start-up, the
// zone keys, the tools and tests).
#pragma once
#include <cstdint>

// Unloads the current zone, then loads the named zone entry ("ZAV.ZON"): its records read
// (world), each object placed in the region that holds it (the region search, sim), each
// view placed on the screen and made ready to be drawn (render), the zone marked loaded
// and MSG_INIT broadcast.
// Every failure is fatal; a malformed entry ends with ERR_FORMAT and its name.
void LoadZone(const char* name);
// How many zones have been loaded in the process (a new count: a new zone, or the same again).
std::int64_t ZoneLoads();
