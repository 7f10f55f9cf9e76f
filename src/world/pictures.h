// Pictures: found by name, pixels loaded on first draw, cached across zones.
#pragma once
#include <cstdint>

#include "world/records.h"

Picture* FindPicture(const char* name);
void LoadPicturePixels(Picture* picture);
// Frees cached pixel data until at least `budget` bytes were freed or nothing more can be.
void EvictCaches(std::int64_t budget);
