// The resource archive reader: one open archive whose entries every loader reads.
#pragma once
#include <cstdint>

// 1 on success, 0 on failure (missing file, bad magic, a directory that does not fit).
std::int32_t ArchiveOpen(const char* fileName);
// What was wrong with the archive the last ArchiveOpen was given ("is too short for an
// archive header", "cannot be opened: ..."), or null. Set also when the archive opened but
// its directory is out of name order. The engine prints it; the reader never does.
const char* ArchiveOpenProblem();
// Opens an add-on archive over the open one (checked as ArchiveOpen checks): from then
// on its entries replace those of the same name and add new ones, a later add-on winning
// over an earlier. 1 on success, 0 on failure (ArchiveAddOnProblem says why). ArchiveOpen
// and ArchiveClose drop the add-ons.
std::int32_t ArchiveAddOn(const char* fileName);
const char* ArchiveAddOnProblem();
// An entry held in memory over the archives (a zone built and not written, the editor's):
// its name then reads these bytes, whatever the archives hold, until it is let go.
// ArchiveOpen and ArchiveClose let every held entry go.
void ArchiveHoldEntry(const char* name, const std::uint8_t* bytes, std::int32_t size);
void ArchiveLetGoEntry(const char* name);
// Closes the archive and its add-ons.
void ArchiveClose();
// The entry's size in bytes, or 0 when absent. Lookups ignore case.
std::int32_t ArchiveEntrySize(const char* name);
// Bytes placed in destination, unscrambled; 0 when absent or offset not below the size;
// negative when the underlying read fails. Reads stop at the entry's end.
std::int32_t ArchiveRead(const char* name, std::int32_t offset, std::int32_t length, void* destination);

// ---- The file format (base/formats.h), shared with the maintenance operations ----
#include <cstdio>
#include <string>
#include <vector>

#include "base/formats.h"

struct ArchiveHeader {
    char magic[4];
    std::int32_t entryCount;
    std::int32_t directoryOffset;  // also the end of the data area
};

struct ArchiveEntry {
    char name[ARCHIVE_NAME_SIZE];  // upper case, NUL-padded
    std::int32_t offset;           // file offset of the first data byte
    std::int32_t size;
};

// A lookup's answer: the entry's index when found, otherwise the insertion position
// (the number of entries that sort before the name).
struct ArchiveLookup {
    bool found;
    std::int32_t index;
};

// Looks a name up in the open archive's directory.
ArchiveLookup ArchiveFind(const char* name);
// The same search over any directory in name order.
ArchiveLookup ArchiveFindIn(const ArchiveEntry* directory, std::int32_t count, const char* name);
// The directory's name order: extension first (from the first '.'), then the whole name,
// both ignoring the case of A-Z. Negative, zero or positive. Reads at most 16 bytes of each.
int ArchiveCompareNames(const char* a, const char* b);
// The most bytes an entry of the name's kind can need: by its extension .ZON, .TEX, .PIC or
// .PAL (ignoring case), ENTRY_SIZE_MAX for any other (base/formats.h).
std::int64_t ArchiveEntrySizeLimit(const char* name);
// Empty when the entry is within its kind's limit; otherwise the rest of a sentence that
// says so after the entry's name ("of 2147483000 bytes, more than a zone can need (...)").
std::string ArchiveEntryOversize(const ArchiveEntry& entry);
// XORs length bytes with the key: scrambles and unscrambles.
void ArchiveScramble(void* buffer, std::int32_t length);
// True when the entry's bytes lie within the data area [12, directoryOffset).
bool ArchiveEntryInDataArea(const ArchiveHeader& header, const ArchiveEntry& entry);

// Reads and checks the header and directory of an archive file: the magic, an entry count
// from 0 to maxEntries, and a directory that lies within the file. Leaves the file at
// offset 12. Returns null on success, otherwise what is wrong.
const char* ArchiveLoadDirectory(std::FILE* file, ArchiveHeader& header, std::vector<ArchiveEntry>& directory,
                                 std::int32_t maxEntries);
// The stored little-endian forms.
void ArchiveEncodeHeader(const ArchiveHeader& header, std::uint8_t out[ARCHIVE_HEADER_SIZE]);
void ArchiveEncodeEntry(const ArchiveEntry& entry, std::uint8_t out[ARCHIVE_ENTRY_SIZE]);
