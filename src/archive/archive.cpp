// The resource archive: its format, the name order and the reader every loader uses.
#include "archive/archive.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/bytes.h"
#include "base/printable.h"

namespace {

// The reader's state: one archive at a time, program-wide.
std::FILE* archiveFile = nullptr;
ArchiveHeader archiveHeader{};
std::vector<ArchiveEntry> archiveDirectory;
std::string archiveProblem;  // what was wrong with the archive the last open was given

// Add-on archives, in the order given: a name found in a later one wins over an earlier
// one and over the base archive.
struct AddOn {
    // Closed by ForgetAddOns and not by a destructor: taking an AddOn out of the list any other
    // way would leave its file open.
    std::FILE* file;
    ArchiveHeader header;
    std::vector<ArchiveEntry> directory;
};
std::vector<AddOn> addOns;
// Kept apart from archiveProblem, so a refused add-on does not overwrite what the base archive's
// open reported.
std::string addOnProblem;

// Entries held in memory, over every archive.
struct HeldEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
    ArchiveEntry entry;  // its size (no offset: the bytes are not in a file)
};
std::vector<HeldEntry> heldEntries;

// Where a name's bytes are: the archive file and its directory entry, or held bytes.
struct Located {
    // The pointers lead into the vectors above, so a Located holds only until the next open,
    // close, add-on, hold or let-go.
    std::FILE* file = nullptr;
    const ArchiveEntry* entry = nullptr;
    const HeldEntry* held = nullptr;
};

void PutLe32(std::uint8_t* p, std::int32_t value) { WriteU32(p, static_cast<std::uint32_t>(value)); }

// Folds ASCII letters only, whatever the locale: 'A' (65) gives 97. Going through unsigned char
// makes bytes above 127 sort after ASCII even where char is signed. Folding down also puts '_'
// (95) before the letters.
unsigned LowerByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

// Length of a name field that may lack its terminator.
std::size_t NameLength(const char* name) {
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(ARCHIVE_NAME_SIZE) && name[n] != '\0') ++n;
    return n;
}

// When one name is the start of the other, the shorter sorts first: "AB" comes before "abc".
int CompareIgnoringCase(const char* a, std::size_t na, const char* b, std::size_t nb) {
    for (std::size_t i = 0; i < na && i < nb; ++i) {
        const unsigned ca = LowerByte(a[i]);
        const unsigned cb = LowerByte(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (na == nb) return 0;
    return na < nb ? -1 : 1;
}

// The extension runs from the first dot, which it includes: "A.B.TEX" gives ".B.TEX". Without a
// dot it is empty, and such names sort before those that have one.
std::size_t ExtensionStart(const char* name, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] == '.') return i;
    return length;
}

void ForgetAddOns() {
    for (AddOn& a : addOns)
        if (a.file) std::fclose(a.file);
    addOns.clear();
}

// Add-ons and held entries go too, so they must be given after the base archive is opened. The
// problem text stays, and can still be asked for after a close.
void ForgetArchive() {
    ForgetAddOns();
    heldEntries.clear();
    if (archiveFile) std::fclose(archiveFile);
    archiveFile = nullptr;
    archiveHeader = ArchiveHeader{};
    archiveDirectory.clear();
    archiveDirectory.shrink_to_fit();
}

}  // namespace

// Orders by extension first, so "B.PAL" comes before "A.TEX". Either argument may be a directory
// field that fills its whole width without a terminator.
int ArchiveCompareNames(const char* a, const char* b) {
    const std::size_t la = NameLength(a);
    const std::size_t lb = NameLength(b);
    const std::size_t ea = ExtensionStart(a, la);
    const std::size_t eb = ExtensionStart(b, lb);
    const int byExtension = CompareIgnoringCase(a + ea, la - ea, b + eb, lb - eb);
    if (byExtension != 0) return byExtension;
    // The whole names are compared, dot included, so "A-B.TEX" sorts before "A.TEX": '-' is 45 and
    // '.' is 46. A program that writes archives must sort by this same function or lookups will
    // miss entries.
    return CompareIgnoringCase(a, la, b, lb);
}

// Binary search over a directory that must already be in ArchiveCompareNames order. On a miss the
// index is where the name would be inserted, except for a null or too long name, which gives 0
// without a search.
ArchiveLookup ArchiveFindIn(const ArchiveEntry* directory, std::int32_t count, const char* name) {
    if (!name || std::strlen(name) > static_cast<std::size_t>(ARCHIVE_NAME_MAX)) return {false, 0};
    char key[ARCHIVE_NAME_SIZE] = {};
    std::memcpy(key, name, std::strlen(name));
    std::int32_t lo = 0;
    std::int32_t hi = count;
    // The name, if present, lies in [lo, hi). Each pass drops mid or returns it, so the range
    // shrinks until it is empty.
    while (hi - lo > 0) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const int order = ArchiveCompareNames(key, directory[mid].name);
        if (order < 0)
            hi = mid;
        else if (order > 0)
            lo = mid + 1;
        else
            return {true, mid};
    }
    return {false, lo};
}

// Looks in the base archive alone; Locate is the lookup that also sees held entries and add-ons.
ArchiveLookup ArchiveFind(const char* name) {
    return ArchiveFindIn(archiveDirectory.data(), static_cast<std::int32_t>(archiveDirectory.size()), name);
}

namespace {

struct EntryKind {
    const char* extension;
    // Worded with its article, because ArchiveEntryOversize puts it straight into a sentence.
    const char* what;
    std::int64_t limit;
};
constexpr EntryKind ENTRY_KINDS[] = {
    {".ZON", "a zone", ZONE_SIZE_MAX},
    {".TEX", "a texture", TEX_SIZE_MAX},
    {".PIC", "a picture", PIC_SIZE_MAX},
    {".PAL", "a palette", PAL_SIZE_MAX},
    {".SFX", "a sound effect", SFX_SIZE_MAX},
    {".ZSN", "a zone's sounds", ZSN_SIZE_MAX},
};

// Matches the end of the name, unlike ExtensionStart: "A.B.TEX" is a texture here though it sorts
// under ".B.TEX". The length test comes first because the unsigned subtraction would wrap for a
// shorter name.
const EntryKind* KindOf(const char* name) {
    const std::size_t length = NameLength(name);
    for (const EntryKind& kind : ENTRY_KINDS) {
        const std::size_t n = std::strlen(kind.extension);
        if (length >= n && CompareIgnoringCase(name + length - n, n, kind.extension, n) == 0) return &kind;
    }
    return nullptr;
}

}  // namespace

std::int64_t ArchiveEntrySizeLimit(const char* name) {
    const EntryKind* kind = KindOf(name);
    return kind ? kind->limit : ENTRY_SIZE_MAX;
}

// Returns an empty string when the entry fits, and a size equal to the limit fits. Otherwise the
// text continues "has an entry NAME" in OpenChecked's message. A negative size passes here;
// ArchiveEntryInDataArea refuses it.
std::string ArchiveEntryOversize(const ArchiveEntry& entry) {
    const EntryKind* kind = KindOf(entry.name);
    const std::int64_t limit = kind ? kind->limit : ENTRY_SIZE_MAX;
    if (entry.size <= limit) return "";
    return "of " + std::to_string(entry.size) + " bytes, more than " + (kind ? kind->what : "any entry") +
           " can need (" + std::to_string(limit) + ")";
}

// XOR with one constant byte, so the same call scrambles and restores. The result does not depend
// on position, which lets ArchiveRead decode a piece from the middle of an entry.
void ArchiveScramble(void* buffer, std::int32_t length) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::int32_t i = 0; i < length; ++i) bytes[i] ^= ARCHIVE_KEY;
}

bool ArchiveEntryInDataArea(const ArchiveHeader& header, const ArchiveEntry& entry) {
    if (entry.offset < ARCHIVE_HEADER_SIZE || entry.size < 0) return false;
    // Added in 64 bits: offset 2147483647 plus size 1 would overflow 32. An entry may end exactly
    // where the directory starts.
    return static_cast<std::int64_t>(entry.offset) + entry.size <= header.directoryOffset;
}

void ArchiveEncodeHeader(const ArchiveHeader& header, std::uint8_t out[ARCHIVE_HEADER_SIZE]) {
    std::memcpy(out, header.magic, 4);
    PutLe32(out + ARCHIVE_ENTRY_COUNT, header.entryCount);
    PutLe32(out + ARCHIVE_DIRECTORY_OFFSET, header.directoryOffset);
}

void ArchiveEncodeEntry(const ArchiveEntry& entry, std::uint8_t out[ARCHIVE_ENTRY_SIZE]) {
    // Copies the full field, so bytes after the terminator are written as they stand in the entry.
    std::memcpy(out + ARCHIVE_ENTRY_NAME, entry.name, ARCHIVE_NAME_SIZE);
    PutLe32(out + ARCHIVE_ENTRY_OFFSET, entry.offset);
    PutLe32(out + ARCHIVE_ENTRY_LENGTH, entry.size);
}

// Returns null on success, else a phrase to follow the archive's name. The file stays open and the
// header may be partly filled on failure: cleaning up is the caller's part. Entries are copied
// unchecked; OpenChecked tests them.
const char* ArchiveLoadDirectory(std::FILE* file, ArchiveHeader& header, std::vector<ArchiveEntry>& directory,
                                 std::int32_t maxEntries) {
    directory.clear();
    header = ArchiveHeader{};
    if (std::fseek(file, 0, SEEK_END) != 0) return "cannot be positioned";
    const long fileSize = std::ftell(file);
    if (fileSize < 0 || std::fseek(file, 0, SEEK_SET) != 0) return "cannot be positioned";
    std::uint8_t raw[ARCHIVE_HEADER_SIZE];
    if (std::fread(raw, 1, sizeof raw, file) != sizeof raw) return "is too short for an archive header";
    std::memcpy(header.magic, raw, 4);
    header.entryCount = ReadI32(raw + ARCHIVE_ENTRY_COUNT);
    header.directoryOffset = ReadI32(raw + ARCHIVE_DIRECTORY_OFFSET);
    if (std::memcmp(header.magic, ARCHIVE_MAGIC, 4) != 0) return "does not start with the archive magic DT1";
    if (header.entryCount < 0 || header.entryCount > maxEntries) return "has an impossible entry count";
    if (header.directoryOffset < ARCHIVE_HEADER_SIZE) return "has a directory inside its header";
    // Worked out in 64 bits and held against the file size before the buffer is allocated, so a
    // huge entry count in a small file is refused without asking for its memory.
    const std::int64_t directoryEnd = static_cast<std::int64_t>(header.directoryOffset) +
                                      static_cast<std::int64_t>(header.entryCount) * ARCHIVE_ENTRY_SIZE;
    if (directoryEnd > fileSize) return "has a directory that runs past the end of the file";
    if (std::fseek(file, header.directoryOffset, SEEK_SET) != 0) return "cannot be positioned";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header.entryCount) * ARCHIVE_ENTRY_SIZE);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return "cannot be read";
    directory.resize(static_cast<std::size_t>(header.entryCount));
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * ARCHIVE_ENTRY_SIZE;
        std::memcpy(directory[i].name, p + ARCHIVE_ENTRY_NAME, ARCHIVE_NAME_SIZE);
        directory[i].offset = ReadI32(p + ARCHIVE_ENTRY_OFFSET);
        directory[i].size = ReadI32(p + ARCHIVE_ENTRY_LENGTH);
    }
    if (std::fseek(file, ARCHIVE_HEADER_SIZE, SEEK_SET) != 0) return "cannot be positioned";
    return nullptr;
}

namespace {

// Opens an archive file and checks it as every archive is checked: a regular file, a
// directory within the file, every entry within the data area. The file is null on
// failure, with `problem` saying why; an archive out of name order opens with a problem.
std::FILE* OpenChecked(const char* fileName, ArchiveHeader& header, std::vector<ArchiveEntry>& directory,
                       std::string& problem) {
    problem.clear();
    directory.clear();
    // Only a regular file: a FIFO or a device would block or never end.
    std::error_code ec;
    // The error code form does not throw. A missing file passes this test and is reported by
    // fopen, which can say why.
    const std::filesystem::file_status status = std::filesystem::status(fileName, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        problem = std::filesystem::is_directory(status) ? "is a directory" : "is not a regular file";
        return nullptr;
    }
    // The C standard does not require fopen to set errno, so a stale value must not be reported as
    // the reason.
    errno = 0;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        problem = std::string("cannot be opened: ") + (errno ? std::strerror(errno) : "unknown error");
        return nullptr;
    }
    auto refuse = [&](const std::string& why) -> std::FILE* {
        problem = why;
        std::fclose(file);
        header = ArchiveHeader{};
        directory.clear();
        return nullptr;
    };
    if (const char* p = ArchiveLoadDirectory(file, header, directory, INT32_MAX)) return refuse(p);
    for (const ArchiveEntry& entry : directory) {
        const std::string name = PrintableText(std::string_view(entry.name, strnlen(entry.name, ARCHIVE_NAME_SIZE)));
        // Tested before the size limit, which would let a negative size through.
        if (!ArchiveEntryInDataArea(header, entry))
            return refuse("has an entry " + name + " that lies outside its data area");
        // Loaders read entries whole: one larger than its kind can need is refused unread.
        if (const std::string oversize = ArchiveEntryOversize(entry); !oversize.empty())
            return refuse("has an entry " + name + " " + oversize);
    }
    // Out of order, lookups miss entries that are there: the archive opens, but says so.
    for (std::size_t i = 1; i < directory.size(); ++i)
        if (ArchiveCompareNames(directory[i - 1].name, directory[i].name) >= 0) {
            // Equal neighbours count as out of order too. The number is the zero-based index of
            // the later entry: "B.TEX", "A.TEX" reports entry 1. Since the file is still returned,
            // callers must judge success by the file and not by the problem text.
            problem =
                "has a directory out of name order (at entry " + std::to_string(i) + "): entries may not be found";
            break;
        }
    return file;
}

// The newest add-on that has the name, else the base archive.
Located Locate(const char* name) {
    // Held entries win over every archive. At most one can match, because ArchiveHoldEntry drops
    // the old one first.
    for (const HeldEntry& h : heldEntries)
        if (ArchiveCompareNames(h.name.c_str(), name) == 0) return {nullptr, &h.entry, &h};
    for (auto a = addOns.rbegin(); a != addOns.rend(); ++a) {
        const ArchiveLookup found =
            ArchiveFindIn(a->directory.data(), static_cast<std::int32_t>(a->directory.size()), name);
        if (found.found) return {a->file, &a->directory[static_cast<std::size_t>(found.index)]};
    }
    const ArchiveLookup found = ArchiveFind(name);
    if (found.found) return {archiveFile, &archiveDirectory[static_cast<std::size_t>(found.index)]};
    return {};
}

}  // namespace

// Whatever was open is dropped first, even if the new file is null or refused. A return of 1 can
// still come with a problem text, for a directory out of order.
std::int32_t ArchiveOpen(const char* fileName) {
    ForgetArchive();
    archiveProblem.clear();
    if (!fileName) return 0;
    archiveFile = OpenChecked(fileName, archiveHeader, archiveDirectory, archiveProblem);
    return archiveFile ? 1 : 0;
}

// A refused add-on leaves the base archive and the earlier add-ons as they were.
std::int32_t ArchiveAddOn(const char* fileName) {
    addOnProblem.clear();
    if (!fileName) return 0;
    AddOn a{};
    a.file = OpenChecked(fileName, a.header, a.directory, addOnProblem);
    if (!a.file) return 0;
    addOns.push_back(std::move(a));
    return 1;
}

const char* ArchiveAddOnProblem() { return addOnProblem.empty() ? nullptr : addOnProblem.c_str(); }

const char* ArchiveOpenProblem() { return archiveProblem.empty() ? nullptr : archiveProblem.c_str(); }

void ArchiveClose() { ForgetArchive(); }

// Copies the bytes and replaces an entry held under the same name. Neither argument may point into
// that old entry, which is erased before the copy. Bad arguments are ignored without a report.
void ArchiveHoldEntry(const char* name, const std::uint8_t* bytes, std::int32_t size) {
    if (!name || size < 0 || (size > 0 && !bytes)) return;
    ArchiveLetGoEntry(name);
    HeldEntry h;
    h.name = name;
    h.bytes.assign(bytes, bytes + size);
    h.entry = ArchiveEntry{};
    std::snprintf(h.entry.name, sizeof h.entry.name, "%.*s", ARCHIVE_NAME_SIZE - 1, name);
    h.entry.size = size;
    heldEntries.push_back(std::move(h));
}

void ArchiveLetGoEntry(const char* name) {
    if (!name) return;
    std::erase_if(heldEntries, [name](const HeldEntry& h) { return ArchiveCompareNames(h.name.c_str(), name) == 0; });
}

// A return of 0 means either a missing entry or an empty one.
std::int32_t ArchiveEntrySize(const char* name) {
    const Located at = Locate(name);
    return at.entry ? at.entry->size : 0;
}

// Returns the number of bytes delivered, 0 when there is nothing to read or an argument is bad,
// and -1 when the file fails before giving a byte.
std::int32_t ArchiveRead(const char* name, std::int32_t offset, std::int32_t length, void* destination) {
    const Located at = Locate(name);
    if (!at.entry || !destination || offset < 0 || length <= 0) return 0;
    const ArchiveEntry& entry = *at.entry;
    std::FILE* file = at.file;
    if (entry.size <= offset) return 0;
    // Cuts the read at the entry's end: size 10, offset 8 and length 5 give 2. Subtracting avoids
    // the overflow that offset + length could have.
    if (entry.size - offset < length) length = entry.size - offset;
    if (at.held) {
        // Held bytes are stored plain, so they must not go through ArchiveScramble.
        std::memcpy(destination, at.held->bytes.data() + offset, static_cast<std::size_t>(length));
        return length;
    }
    if (std::fseek(file, static_cast<long>(entry.offset) + offset, SEEK_SET) != 0) return -1;
    const std::size_t n = std::fread(destination, 1, static_cast<std::size_t>(length), file);
    if (n == 0 && std::ferror(file)) {
        std::clearerr(file);
        return -1;
    }
    std::clearerr(file);
    // Only the n bytes that arrived are decoded; the rest of the destination is left alone.
    ArchiveScramble(destination, static_cast<std::int32_t>(n));
    return static_cast<std::int32_t>(n);
}
