// Provisional reader with no entries; replaced by the archive implementation.
#include "archive/archive.h"

std::int32_t ArchiveOpen(const char*) { return 0; }
void ArchiveClose() {}
std::int32_t ArchiveEntrySize(const char*) { return 0; }
std::int32_t ArchiveRead(const char*, std::int32_t, std::int32_t, void*) { return 0; }
