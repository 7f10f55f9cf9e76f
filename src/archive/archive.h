// The resource archive reader: one open archive whose entries every loader reads.
#pragma once
#include <cstdint>

// 1 on success, 0 on failure (missing file, bad magic, a directory that does not fit).
std::int32_t ArchiveOpen(const char* fileName);
void ArchiveClose();
// The entry's size in bytes, or 0 when absent. Lookups ignore case.
std::int32_t ArchiveEntrySize(const char* name);
// Bytes placed in destination, unscrambled; 0 when absent or offset not below the size;
// negative when the underlying read fails. Reads stop at the entry's end.
std::int32_t ArchiveRead(const char* name, std::int32_t offset, std::int32_t length, void* destination);
