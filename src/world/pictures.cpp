#include "world/pictures.h"

// Provisional: replaced by the picture loader.
Picture* FindPicture(const char*) { return nullptr; }
void LoadPicturePixels(Picture*) {}
void EvictCaches(std::int64_t) {}
