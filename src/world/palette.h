// The zone's palette with its shading maps (one group per light level) and mix table.
#pragma once
#include <cstdint>

#include "world/world.h"

// Reads name + ".PAL".
void LoadPalette(const char* name);
// Zone change: releases the maps and mix table (colours and header values stay).
void ReleasePalette();
