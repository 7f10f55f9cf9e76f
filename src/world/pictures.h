// Pictures: found by name, pixels loaded on first draw, cached across zones.
// Pictures enter the picture table only through FindPicture.
#pragma once
#include <cstdint>

#include "world/records.h"

constexpr std::int16_t PICTURE_MAX_HEIGHT_SHIFT = 8;

// "NO_NAME" gives null; otherwise the cached picture or a new one with its header read
// (pixels not loaded). A missing entry is ERR_OPEN, a malformed one ERR_FORMAT.
Picture* FindPicture(const char* name);
// Loads the pixels if needed and adds one use; null is ignored.
void LoadPicturePixels(Picture* picture);
// Frees cached pixel data until at least `budget` bytes were freed or nothing more can be.
void EvictCaches(std::int64_t budget);

// Zone change: pictures with loaded pixels stay cached with no uses; the others go.
void ReleaseZonePictures();
// Between zones (no uses): drops the cached picture of that name, so that the next zone
// reads it from the archive again (live reload, after its entry changed).
void ForgetCachedPicture(const char* name);
// Shut-down: releases every picture's pixels.
void ReleasePicturePixels();
// Forgets every picture (the table itself is reset by the caller).
void ForgetPictures();
