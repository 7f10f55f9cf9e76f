// Archive maintenance: creating archives and adding, deleting, listing, extracting and
// verifying their entries. Every change is made on a working copy beside the archive and
// renamed into place only when complete, so an interrupted change leaves the old archive whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "platform/host.h"

// An archive being changed holds at most this many entries.
constexpr std::int32_t ARCHIVE_UPDATE_ENTRIES = 8192;
// Data is copied at most this many bytes at a time.
constexpr std::int32_t ARCHIVE_COPY_CHUNK = 2048;

// What went wrong: INPUT, an archive or file that is malformed or does not hold what was
// asked (zavtool status 1); REQUEST, a request that cannot be carried out: a missing file,
// a refused name, a failed read or write (status 2).
enum class ArchiveFault { NONE, INPUT, REQUEST };

struct ArchiveResult {
    ArchiveFault fault = ArchiveFault::NONE;
    std::string message;
    std::vector<std::string> notes;  // what was done besides, for the user (stale copies removed)
    bool ok() const { return fault == ArchiveFault::NONE; }
};

// One entry's name and unscrambled bytes.
struct ArchiveMember {
    std::string name;
    std::vector<std::uint8_t> data;
};

// How long a change waits for another process's change of the same directory to end.
constexpr std::int32_t ARCHIVE_LOCK_WAIT_MILLIS = 120000;

// An archive under change. Its working copy is removed unless ArchiveCommit renamed it
// into place; the archive itself is never written to. From the reading of the old archive
// to the renaming of the new one the archive's directory is locked, so that changes by
// several processes follow each other instead of losing one another's entries.
struct ArchiveUpdate {
    std::string path;      // the archive (the file a symbolic link names, for a link)
    std::string workPath;  // the working copy, in the archive's directory
    std::FILE* work = nullptr;
    PlatformDirectoryLock lock;
    std::vector<std::string> notes;
    ArchiveHeader header{};
    std::vector<ArchiveEntry> directory;  // in name order

    ArchiveUpdate() = default;
    ArchiveUpdate(const ArchiveUpdate&) = delete;
    ArchiveUpdate& operator=(const ArchiveUpdate&) = delete;
    ~ArchiveUpdate();
};

// Starts a change of an existing archive, or of a new, empty one when the file is missing
// or empty. Refuses a file that is not a sound archive.
ArchiveResult ArchiveOpenForUpdate(ArchiveUpdate& update, const std::string& fileName);
// Adds a file as an entry named after its base name, upper-cased.
ArchiveResult ArchiveAddFile(ArchiveUpdate& update, const std::string& fileName);
// Adds bytes as an entry of the given name (upper-cased).
ArchiveResult ArchiveAddData(ArchiveUpdate& update, const std::string& name, const std::vector<std::uint8_t>& data);
// Removes an entry and its data; the data after it moves down.
ArchiveResult ArchiveDeleteEntry(ArchiveUpdate& update, const std::string& name);
// Writes the header and directory into the working copy, cuts it there and renames it over
// the archive. The update is finished either way.
ArchiveResult ArchiveCommit(ArchiveUpdate& update);
// Abandons the change: the working copy is removed, the archive stays as it was.
void ArchiveDiscard(ArchiveUpdate& update);

// ---- Whole operations on archive files ----

// A new, empty archive; refused when the file exists.
ArchiveResult ArchiveCreateFile(const std::string& archive);
// Adds the files (all or none).
ArchiveResult ArchiveAddFiles(const std::string& archive, const std::vector<std::string>& files);
// Deletes the entries (all or none).
ArchiveResult ArchiveDeleteEntries(const std::string& archive, const std::vector<std::string>& names);
// The directory, in directory order.
ArchiveResult ArchiveListFile(const std::string& archive, std::vector<ArchiveEntry>& directory);
// Writes each entry to a file of its upper-cased name in targetDirectory, replacing any
// file there. Names that are not plain file names are refused.
ArchiveResult ArchiveExtractEntries(const std::string& archive, const std::vector<std::string>& names,
                                    const std::string& targetDirectory);
// Checks the magic, the entry count, that the directory lies within the file and is in name
// order, that every entry lies within the data area, that no two overlap and that together
// they cover the data area. Each problem found is one line in `problems`; the result fails
// only when the file cannot be read.
ArchiveResult ArchiveVerifyFile(const std::string& archive, std::vector<std::string>& problems);

// Writes a whole archive holding these members, data in the order given, replacing any file
// of that name in one step.
ArchiveResult WriteArchiveFile(const std::string& archive, const std::vector<ArchiveMember>& members);
// Reads every entry of an archive, in directory order.
ArchiveResult ReadArchiveFile(const std::string& archive, std::vector<ArchiveMember>& members);

// An entry's name as text, for display: at most 16 characters, unprintable bytes as '?'.
std::string ArchiveEntryName(const ArchiveEntry& entry);
