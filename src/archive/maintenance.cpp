// Archive maintenance on working copies: nothing is written to an archive file itself; a
// complete new version is renamed over it.
#include "archive/maintenance.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/printable.h"
#include "platform/host.h"

namespace fs = std::filesystem;

namespace {

// Closes a FILE on every way out of a function. The unique_ptr does not call its deleter for a
// null pointer, so a handle holding a failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The notes start empty here; WithNotes puts in those of the change. Success is the
// value-initialized result, which is why the functions below end in an empty pair of braces.
ArchiveResult Fail(ArchiveFault fault, std::string message) { return {fault, std::move(message), {}}; }

// Reads errno, so the callers set it to 0 before the call that may fail; otherwise a value left by
// some earlier call would be reported as the cause. It must also be called before anything else
// that can change errno.
std::string Reason() { return errno ? std::strerror(errno) : "unknown error"; }

// Changes a to z only and leaves every other byte alone, whatever the locale. That is the same
// range ArchiveCompareNames folds, so a name stored in this form and a lookup in any case agree.
std::string UpperCased(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A name or value as messages show it: control bytes and bytes past ASCII escaped, and a
// long one cut, so that no message echoes raw or huge input.
std::string Quoted(const std::string& name) {
    // Counts bytes of the name, not of the output. Each can grow to four characters, so the
    // longest result is 64 * 4 plus two quotes and the dots, 261 characters.
    constexpr std::size_t SHOWN = 64;
    std::string out = "\"";
    for (std::size_t i = 0; i < name.size() && i < SHOWN; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Quotes and backslashes are escaped too, so the end of the name stays unambiguous: the
        // three bytes A"B come out as "A\x22B". The unsigned value from the line above keeps bytes
        // past 0x7F from comparing as negative.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (name.size() > SHOWN) out += "...";
    return out + "\"";
}

// The name as it can be stored, or why it cannot.
const char* EntryNameProblem(const std::string& name) {
    if (name.empty()) return "an entry name cannot be empty";
    // Lookups take the name as a C string and would stop at the zero, so a longer name could pass
    // for the shorter one in front of it.
    if (name.find('\0') != std::string::npos) return "an entry name cannot hold a zero byte";
    // Leaves room for at least one NUL in the stored field. AppendEntry copies the name without a
    // length check of its own and relies on this one.
    if (name.size() > static_cast<std::size_t>(ARCHIVE_NAME_MAX)) return "an entry name has at most 15 characters";
    return nullptr;
}

// A name that, joined to a directory, stays inside it.
// A name that is a file of the target directory, without control bytes (which would reach
// a terminal through every listing of the directory).
bool IsPlainFileName(const std::string& name) {
    // Both kinds of slash are refused on every platform, as are the two directory names, since
    // ArchiveExtractEntries joins the name to its target directory.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               // Without the unsigned cast, bytes past 0x7F would be negative where char is
               // signed, and so be refused as control bytes; as it is, they are allowed.
               return u < 0x20 || u == 0x7F;
           });
}

// A new file beside `target`, named after it with ".tmpP.N" appended (P the process id);
// null when none can be made. The process id keeps working copies that killed runs left
// behind from ever using up the names a later run can take.
std::FILE* CreateWorkingCopy(const std::string& target, std::string& workPath) {
    // For target A.DAT and process 42 the first candidate is A.DAT.tmp42.0. RemoveStaleCopies
    // parses this same form, so the two must change together.
    const std::string prefix = target + ".tmp" + std::to_string(PlatformProcessId()) + ".";
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = prefix + std::to_string(n);
        errno = 0;
        // The x makes the open fail if the file exists, so an existing file is never truncated,
        // and testing for the name and taking it are one step. The + lets ArchiveDeleteEntry read
        // back what was written.
        if (std::FILE* f = std::fopen(candidate.c_str(), "w+bx")) {
            workPath = candidate;
            return f;
        }
        // Only a name already taken is worth another try. Any other error, such as a directory
        // that cannot be written, would repeat for each number, and returning at once leaves errno
        // for the caller's message.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// The file a change replaces: for a symbolic link, the file it names (the link stays).
std::string ChangedFile(const std::string& archive) {
    std::error_code ec;
    // symlink_status looks at the link itself, where status would follow it. Renaming the new
    // version over the link's own name would replace the link and leave the file behind it
    // unchanged.
    if (!fs::is_symlink(fs::symlink_status(archive, ec))) return archive;
    // The weak form also resolves a path whose last parts do not exist yet, so a link to a missing
    // file still gives the name to create. If resolving fails, the path is used as given.
    const fs::path target = fs::weakly_canonical(archive, ec);
    return ec ? archive : target.string();
}

// Removes working copies of `target` ("TARGET.tmpPID.N") that processes which have ended
// left behind, and says so.
void RemoveStaleCopies(const std::string& target, std::vector<std::string>& notes) {
    const fs::path path(target);
    // A bare file name has an empty parent path, which the iterator could not open; it means the
    // current directory.
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".tmp";
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // A name equal to the prefix is skipped as well, so the rest taken below has at least one
        // character.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        // Accepts digits, one dot, digits, and nothing else: "42.0" passes, while ".5", "42." and
        // "4.2.0" do not. At most 18 digits may come before the dot, so the number is below 10^18
        // and the conversion below cannot overflow and throw.
        if (dot == 0 || dot == std::string::npos || dot > 18 || dot + 1 == rest.size() ||
            rest.find_first_not_of("0123456789.") != std::string::npos || rest.find('.', dot + 1) != std::string::npos)
            continue;
        const std::int64_t pid = std::stoll(rest.substr(0, dot));
        // A copy of this process may belong to another update still in progress here, and one of a
        // living process may still be in use; both are left alone.
        if (pid == PlatformProcessId() || PlatformProcessAlive(pid)) continue;
        std::error_code removed;
        if (fs::remove(e.path(), removed))
            notes.push_back("removed " + e.path().string() + ", a working copy left by process " + std::to_string(pid) +
                            ", which has ended");
    }
}

// Locks the directory of the file a change replaces, then clears what killed changes left.
ArchiveResult LockForChange(ArchiveUpdate& update, const std::string& archive) {
    // Everything after this works on the resolved path: the lock, the working copy and the final
    // rename all concern the directory of the real file, not that of a link to it.
    update.path = ChangedFile(archive);
    std::error_code ec;
    const fs::file_status status = fs::status(update.path, ec);
    // Renaming a new version over a device or pipe would replace it with a plain file. A directory
    // is let through, so that ArchiveOpenForUpdate reaches OpenSound, which names it as one.
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
        return Fail(ArchiveFault::REQUEST, archive + " is not a regular file; it is left as it is");
    const fs::path dir = fs::path(update.path).parent_path();
    std::string error;
    if (!update.lock.Acquire(dir.empty() ? "." : dir.string(), ARCHIVE_LOCK_WAIT_MILLIS, &error))
        return Fail(ArchiveFault::REQUEST, "cannot change " + archive + ": " + error);
    // Comes after the lock is taken, so a caller that fails to get the lock has removed nothing
    // and has no notes to report.
    RemoveStaleCopies(update.path, update.notes);
    return {};
}

// The result with the notes the change collected.
ArchiveResult WithNotes(ArchiveResult result, ArchiveUpdate& update) {
    // The change's notes go before any the result already has. They are cleared afterwards so that
    // a second call on the same update cannot report them twice.
    result.notes.insert(result.notes.begin(), update.notes.begin(), update.notes.end());
    update.notes.clear();
    return result;
}

// The working copy keeps the permissions of the file it replaces.
void KeepPermissions(const std::string& original, const std::string& workPath) {
    // Does nothing when there is no original yet, and a failure is not reported: the change goes
    // on with the permissions the new file was created with.
    std::error_code ec;
    const fs::file_status status = fs::status(original, ec);
    if (!ec && fs::exists(status)) fs::permissions(workPath, status.permissions(), ec);
}

// Seeks on every call, which also meets the C rule that a stream open for both must be
// repositioned between a read and a write; ArchiveDeleteEntry alternates the two on one stream. A
// short read counts as failure.
bool ReadAt(std::FILE* f, std::int64_t at, void* buffer, std::size_t n) {
    return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 && (n == 0 || std::fread(buffer, 1, n, f) == n);
}

// A count of 0 succeeds without touching the buffer, which may then be null: ArchiveCommit passes
// the data of an empty vector when the archive has no entries.
bool WriteAt(std::FILE* f, std::int64_t at, const void* buffer, std::size_t n) {
    return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 && (n == 0 || std::fwrite(buffer, 1, n, f) == n);
}

// Opens an archive for reading: a sound header and directory with every entry in the data area.
ArchiveResult OpenSound(const std::string& archive, FileHandle& file, ArchiveHeader& header,
                        std::vector<ArchiveEntry>& directory) {
    errno = 0;
    std::error_code ec;
    if (fs::is_directory(archive, ec)) return Fail(ArchiveFault::REQUEST, archive + " is a directory");
    // Checked before the open, because opening a pipe for reading can block until something writes
    // to it. A missing file passes, so that the open below reports the system's reason.
    if (fs::exists(archive, ec) && !fs::is_regular_file(archive, ec))
        return Fail(ArchiveFault::REQUEST, archive + " is not a regular file");
    file.reset(std::fopen(archive.c_str(), "rb"));
    if (!file) return Fail(ArchiveFault::REQUEST, "cannot open " + archive + ": " + Reason());
    if (const char* problem = ArchiveLoadDirectory(file.get(), header, directory, INT32_MAX))
        return Fail(ArchiveFault::INPUT, archive + " " + problem);
    // Name order, duplicate names, overlaps and gaps are not looked at here; DirectoryProblems
    // does that. Listing and extracting therefore still accept an archive that
    // ArchiveOpenForUpdate refuses.
    for (const ArchiveEntry& entry : directory)
        if (!ArchiveEntryInDataArea(header, entry))
            return Fail(ArchiveFault::INPUT,
                        archive + " has an entry " + Quoted(ArchiveEntryName(entry)) + " outside its data area");
    return {};
}

// Every way in which a loaded directory breaks the format's rules.
std::vector<std::string> DirectoryProblems(const ArchiveHeader& header, const std::vector<ArchiveEntry>& directory) {
    std::vector<std::string> problems;
    // Holds only entries that have bytes and lie inside the area, since the others can neither
    // overlap nor cover anything. The pointers go into the caller's directory, which does not
    // change during the call.
    std::vector<const ArchiveEntry*> inArea;
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const ArchiveEntry& e = directory[i];
        const std::string name = Quoted(ArchiveEntryName(e));
        const std::string which = "entry " + std::to_string(i) + " " + name;
        // Searches the whole field, because a name that fills all of it has no end that a C string
        // function could find.
        if (std::memchr(e.name, '\0', ARCHIVE_NAME_SIZE) == nullptr)
            problems.push_back(which + " has a name without its terminating zero");
        else if (e.name[0] == '\0')
            problems.push_back("entry " + std::to_string(i) + " has an empty name");
        if (i > 0) {
            // Comparing neighbours is enough: in a directory that is in order, equal names are
            // adjacent. ArchiveFindIn needs this order to give right answers.
            const int order = ArchiveCompareNames(directory[i - 1].name, e.name);
            if (order == 0)
                problems.push_back(which + " repeats the name of the entry before it");
            else if (order > 0)
                problems.push_back(which + " is out of name order (after " +
                                   Quoted(ArchiveEntryName(directory[i - 1])) + ")");
        }
        if (!ArchiveEntryInDataArea(header, e))
            problems.push_back(which + " (offset " + std::to_string(e.offset) + ", size " + std::to_string(e.size) +
                               ") lies outside the data area (12 to " + std::to_string(header.directoryOffset) + ")");
        else if (e.size > 0)
            inArea.push_back(&e);
    }
    std::sort(inArea.begin(), inArea.end(),
              [](const ArchiveEntry* a, const ArchiveEntry* b) { return a->offset < b->offset; });
    // Bytes covered by at least one entry, each counted once. Entries at 12 to 20 and 16 to 30 add
    // 8 and then 10, not 14, because the second counts only from where the first ended; with the
    // directory at 30 the area is 18 bytes and there is no gap.
    std::int64_t covered = 0;
    std::int64_t reach = ARCHIVE_HEADER_SIZE;  // end of the data seen so far
    const ArchiveEntry* reacher = nullptr;
    for (const ArchiveEntry* e : inArea) {
        // Added in 64 bits, so that the sum of two 32-bit fields cannot overflow.
        const std::int64_t end = static_cast<std::int64_t>(e->offset) + e->size;
        if (reacher && e->offset < reach)
            problems.push_back("entries " + Quoted(ArchiveEntryName(*reacher)) + " and " +
                               Quoted(ArchiveEntryName(*e)) + " overlap");
        covered += std::max<std::int64_t>(0, end - std::max<std::int64_t>(reach, e->offset));
        // The entry reaching furthest is kept, not the last one seen. With entries at 12 to 100,
        // 20 to 30 and 40 to 50, the third overlaps the first although it is clear of the second,
        // and is reported against the first.
        if (end > reach || !reacher) {
            reach = std::max(reach, end);
            reacher = e;
        }
    }
    const std::int64_t area = static_cast<std::int64_t>(header.directoryOffset) - ARCHIVE_HEADER_SIZE;
    if (covered < area)
        problems.push_back(std::to_string(area - covered) + " bytes of the data area belong to no entry");
    return problems;
}

// Starts a new, empty archive in a working copy.
ArchiveResult BeginNew(ArchiveUpdate& update, const std::string& fileName) {
    // Sets the directory offset to the end of the header, which means an empty data area.
    // ArchiveOpenForUpdate puts the loaded header and directory in place of these once the data is
    // copied.
    update.header = ArchiveHeader{};
    std::memcpy(update.header.magic, ARCHIVE_MAGIC, 4);
    update.header.entryCount = 0;
    update.header.directoryOffset = ARCHIVE_HEADER_SIZE;
    update.directory.clear();
    update.work = CreateWorkingCopy(fileName, update.workPath);
    if (!update.work)
        return Fail(ArchiveFault::REQUEST, "cannot create a working copy beside " + fileName + ": " + Reason());
    // Done before any archive bytes are written to the copy. If a later step fails, the file stays
    // named in workPath, and ArchiveDiscard, called directly or by the destructor, removes it.
    KeepPermissions(fileName, update.workPath);
    std::uint8_t raw[ARCHIVE_HEADER_SIZE];
    ArchiveEncodeHeader(update.header, raw);
    if (!WriteAt(update.work, 0, raw, sizeof raw))
        return Fail(ArchiveFault::REQUEST, "cannot write " + update.workPath);
    return {};
}

// Appends `size` bytes from `read` (which fills a buffer and returns the count) as a new entry.
template <typename Source>
ArchiveResult AppendEntry(ArchiveUpdate& update, const std::string& givenName, std::int64_t size, Source&& read) {
    if (!update.work) return Fail(ArchiveFault::REQUEST, "no archive is open for change");
    const std::string name = UpperCased(givenName);
    if (const char* problem = EntryNameProblem(name))
        return Fail(ArchiveFault::INPUT, "cannot add " + Quoted(name) + ": " + problem);
    const auto count = static_cast<std::int32_t>(update.directory.size());
    // When the name is absent, the index is the place that keeps the directory in name order. It
    // is used further down, so nothing may change the directory in between.
    const ArchiveLookup at = ArchiveFindIn(update.directory.data(), count, name.c_str());
    if (at.found) return Fail(ArchiveFault::INPUT, update.path + " already holds an entry " + Quoted(name));
    if (count >= ARCHIVE_UPDATE_ENTRIES)
        return Fail(ArchiveFault::INPUT, update.path + " is full: it holds 8192 entries");
    // Counts the data and the directory with its new entry, since ArchiveCommit writes both and
    // the format's offsets are 32-bit.
    const std::int64_t end = static_cast<std::int64_t>(update.header.directoryOffset) + size +
                             static_cast<std::int64_t>(count + 1) * ARCHIVE_ENTRY_SIZE;
    if (size < 0 || end > INT32_MAX)
        return Fail(ArchiveFault::INPUT, "adding " + Quoted(name) + " would make " + update.path + " larger than 2 GB");
    // The new data goes where the directory would start. The working copy has no directory until
    // ArchiveCommit writes one, so no entry is overwritten.
    if (std::fseek(update.work, update.header.directoryOffset, SEEK_SET) != 0)
        return Fail(ArchiveFault::REQUEST, "cannot write " + update.workPath);
    std::uint8_t buffer[ARCHIVE_COPY_CHUNK];
    for (std::int64_t left = size; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, ARCHIVE_COPY_CHUNK));
        if (read(buffer, n) != n) return Fail(ArchiveFault::REQUEST, "cannot read all of " + givenName);
        // Scrambled a chunk at a time here but undone in one call by ReadArchiveFile. The two
        // agree only while the result does not depend on how an entry is split into calls.
        ArchiveScramble(buffer, static_cast<std::int32_t>(n));
        if (std::fwrite(buffer, 1, n, update.work) != n)
            return Fail(ArchiveFault::REQUEST, "cannot write " + update.workPath);
        left -= static_cast<std::int64_t>(n);
    }
    // Starts all zero, so the bytes after the copied name are the padding the format asks for.
    // Header and directory change only from here on: after a failed read or write above they still
    // describe the old contents, and the extra bytes lie past the data area.
    ArchiveEntry entry{};
    std::memcpy(entry.name, name.data(), name.size());
    entry.offset = update.header.directoryOffset;
    entry.size = static_cast<std::int32_t>(size);
    update.directory.insert(update.directory.begin() + at.index, entry);
    update.header.entryCount += 1;
    // With the directory at 12, a 100-byte entry gets offset 12 and moves the directory to 112,
    // where the next entry will begin. An empty entry leaves it where it is.
    update.header.directoryOffset += entry.size;
    return {};
}

}  // namespace

// Stops at the first NUL or at the end of the field, so an unterminated name is not read past.
// Bytes outside printable ASCII become question marks, so the result can differ from the stored
// name and need not find the entry again.
std::string ArchiveEntryName(const ArchiveEntry& entry) {
    std::string name;
    for (int i = 0; i < ARCHIVE_NAME_SIZE && entry.name[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(entry.name[i]);
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return name;
}

// Makes every early return in the functions below an abandoned change: the working copy goes and
// the lock is released, with the original file as it was.
ArchiveUpdate::~ArchiveUpdate() { ArchiveDiscard(*this); }

// May be called more than once, and is, since the destructor follows an explicit call; each field
// is reset so the next call finds nothing to do. The path and the notes are kept on purpose: error
// messages and WithNotes use them after this has run.
void ArchiveDiscard(ArchiveUpdate& update) {
    if (update.work) std::fclose(update.work);
    update.work = nullptr;
    if (!update.workPath.empty()) {
        std::error_code ec;
        fs::remove(update.workPath, ec);
    }
    update.workPath.clear();
    update.directory.clear();
    update.lock.Release();
}

// Takes the lock, checks the archive, then copies its data area into a working copy that
// ArchiveAddFile, ArchiveDeleteEntry and ArchiveCommit act on. Every failure after the lock
// discards the update, so the lock is not held by an update that never opened.
ArchiveResult ArchiveOpenForUpdate(ArchiveUpdate& update, const std::string& archive) {
    // Ends whatever change this object still had open, dropping its uncommitted work and its lock
    // before a new one is taken.
    ArchiveDiscard(update);
    update.notes.clear();
    if (ArchiveResult r = LockForChange(update, archive); !r.ok()) return r;
    const std::string fileName = update.path;
    std::error_code ec;
    const bool exists = fs::exists(fileName, ec);
    if (exists && !fs::is_regular_file(fileName, ec) && !fs::is_directory(fileName, ec)) {
        ArchiveDiscard(update);
        return Fail(ArchiveFault::REQUEST, archive + " is not a regular file");
    }
    // A missing file and one of zero length both start as a new, empty archive.
    // ArchiveDeleteEntries, which must not create one, tests for the file first.
    if (!exists || (!fs::is_directory(fileName, ec) && fs::file_size(fileName, ec) == 0)) {
        ArchiveResult r = BeginNew(update, fileName);
        if (!r.ok()) ArchiveDiscard(update);
        return r;
    }
    FileHandle original;
    ArchiveHeader header{};
    std::vector<ArchiveEntry> directory;
    if (ArchiveResult r = OpenSound(fileName, original, header, directory); !r.ok()) {
        ArchiveDiscard(update);
        return r;
    }
    if (header.entryCount > ARCHIVE_UPDATE_ENTRIES) {
        ArchiveDiscard(update);
        return Fail(ArchiveFault::INPUT, fileName + " holds more than 8192 entries and cannot be changed");
    }
    // Later steps rely on what this checks: AppendEntry searches by name order, and
    // ArchiveDeleteEntry shifts data and offsets on the assumption that no two entries share
    // bytes.
    const std::vector<std::string> problems = DirectoryProblems(header, directory);
    if (!problems.empty()) {
        ArchiveDiscard(update);
        return Fail(ArchiveFault::INPUT, fileName + " is damaged and is left as it is: " + problems.front());
    }
    if (ArchiveResult r = BeginNew(update, fileName); !r.ok()) {
        ArchiveDiscard(update);
        return r;
    }
    // The working copy starts with the archive's data area; the directory is written at the end.
    std::uint8_t buffer[ARCHIVE_COPY_CHUNK];
    // Bytes are copied as stored, still scrambled, and at their old offsets, so the loaded
    // directory fits the copy unchanged.
    for (std::int64_t at = ARCHIVE_HEADER_SIZE; at < header.directoryOffset;) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(header.directoryOffset - at, ARCHIVE_COPY_CHUNK));
        if (!ReadAt(original.get(), at, buffer, n)) {
            ArchiveDiscard(update);
            return Fail(ArchiveFault::REQUEST, "cannot read " + fileName);
        }
        if (!WriteAt(update.work, at, buffer, n)) {
            ArchiveDiscard(update);
            return Fail(ArchiveFault::REQUEST, "cannot write " + update.workPath);
        }
        at += static_cast<std::int64_t>(n);
    }
    // Must follow BeginNew, which resets both to an empty archive. The original is closed on
    // return, before ArchiveCommit renames over it.
    update.header = header;
    update.directory = std::move(directory);
    return {};
}

ArchiveResult ArchiveAddFile(ArchiveUpdate& update, const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        return Fail(ArchiveFault::REQUEST, "cannot add " + fileName + ": not a file");
    errno = 0;
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file) return Fail(ArchiveFault::REQUEST, "cannot open " + fileName + ": " + Reason());
    // Taken once; AppendEntry then reads exactly this many bytes. A file that shrinks meanwhile
    // fails the add, and bytes added to its end after this point are left out.
    const std::uintmax_t size = fs::file_size(fileName, ec);
    if (ec) return Fail(ArchiveFault::REQUEST, "cannot read " + fileName);
    // Files of the kernel's pseudo file systems say they are empty and yet hold bytes.
    if (size == 0 && std::fgetc(file.get()) != EOF)
        return Fail(ArchiveFault::REQUEST, "cannot add " + fileName + ": not a regular file (its size is not known)");
    // Only the last part of the path becomes the entry name, so two files of the same name from
    // different directories collide, and the second is refused.
    const std::string name = fs::path(fileName).filename().string();
    return AppendEntry(update, name, static_cast<std::int64_t>(std::min<std::uintmax_t>(size, INT64_MAX)),
                       [&](std::uint8_t* buffer, std::size_t n) { return std::fread(buffer, 1, n, file.get()); });
}

ArchiveResult ArchiveAddData(ArchiveUpdate& update, const std::string& name, const std::vector<std::uint8_t>& data) {
    // Position of the next chunk. AppendEntry asks for no more than the given size in total, so
    // the copy stays inside the vector, and for empty data it does not call the reader at all.
    std::size_t at = 0;
    return AppendEntry(update, name, static_cast<std::int64_t>(data.size()), [&](std::uint8_t* buffer, std::size_t n) {
        std::memcpy(buffer, data.data() + at, n);
        at += n;
        return n;
    });
}

ArchiveResult ArchiveDeleteEntry(ArchiveUpdate& update, const std::string& name) {
    if (!update.work) return Fail(ArchiveFault::REQUEST, "no archive is open for change");
    const ArchiveLookup found =
        ArchiveFindIn(update.directory.data(), static_cast<std::int32_t>(update.directory.size()), name.c_str());
    // The lookup stops at a zero byte, so without the second test a name with one inside would
    // delete the entry named by the part in front of it.
    if (!found.found || name.find('\0') != std::string::npos)
        return Fail(ArchiveFault::INPUT, update.path + " holds no entry " + Quoted(UpperCased(name)));
    // Copied out now, because the directory entry is erased before both values are used for the
    // last time.
    const std::int32_t start = update.directory[static_cast<std::size_t>(found.index)].offset;
    const std::int32_t size = update.directory[static_cast<std::size_t>(found.index)].size;
    // The data after the entry moves down over it, lowest addresses first; it stays scrambled.
    std::uint8_t buffer[ARCHIVE_COPY_CHUNK];
    // Going upwards, a chunk is written only over bytes that were already moved or belong to the
    // removed entry. Deleting an entry at 12 of size 10 with data up to 42 moves bytes 22 to 41
    // down to 12, after which the directory starts at 32.
    for (std::int64_t from = static_cast<std::int64_t>(start) + size; from < update.header.directoryOffset;) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(update.header.directoryOffset - from, ARCHIVE_COPY_CHUNK));
        if (!ReadAt(update.work, from, buffer, n) || !WriteAt(update.work, from - size, buffer, n)) {
            ArchiveDiscard(update);  // the working copy is no longer consistent
            return Fail(ArchiveFault::REQUEST, "cannot move the data of " + update.path);
        }
        from += static_cast<std::int64_t>(n);
    }
    update.header.directoryOffset -= size;
    update.header.entryCount -= 1;
    update.directory.erase(update.directory.begin() + found.index);
    // Entries after the removed bytes move down with their data; an empty entry that lay
    // within them (the only kind that can, in a sound archive) stays where they began.
    const std::int64_t end = static_cast<std::int64_t>(start) + size;
    // With the entry at 12 of size 10 removed, one at 22 moves to 12. An empty entry at 15 lay
    // inside the removed bytes; taking off the full size would put it at 5, inside the header, so
    // it goes to 12 instead.
    for (ArchiveEntry& entry : update.directory)
        if (entry.offset >= end)
            entry.offset -= size;
        else if (entry.offset > start)
            entry.offset = start;
    return {};
}

// Finishes the working copy and renames it over the archive as the last step, so a failure before
// that leaves the old archive untouched. Success or failure, the update is closed afterwards and
// must be opened again for another change.
ArchiveResult ArchiveCommit(ArchiveUpdate& update) {
    if (!update.work) return Fail(ArchiveFault::REQUEST, "no archive is open for change");
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(update.directory.size()) * ARCHIVE_ENTRY_SIZE);
    for (std::size_t i = 0; i < update.directory.size(); ++i)
        ArchiveEncodeEntry(update.directory[i], raw.data() + i * ARCHIVE_ENTRY_SIZE);
    std::uint8_t header[ARCHIVE_HEADER_SIZE];
    update.header.entryCount = static_cast<std::int32_t>(update.directory.size());
    ArchiveEncodeHeader(update.header, header);
    bool good = WriteAt(update.work, 0, header, sizeof header) &&
                WriteAt(update.work, update.header.directoryOffset, raw.data(), raw.size()) &&
                std::fflush(update.work) == 0;
    // The close comes first in the condition so that it happens even after a failed write. Its
    // result counts, since buffered bytes may fail to reach the file only now.
    good = std::fclose(update.work) == 0 && good;
    // The stream is gone, and ArchiveDiscard would otherwise close it a second time.
    update.work = nullptr;
    std::error_code ec;
    // A deletion leaves stale bytes past the new directory: cut them off.
    if (good)
        fs::resize_file(update.workPath, static_cast<std::uintmax_t>(update.header.directoryOffset) + raw.size(), ec);
    // Both names are in the same directory, so the rename stays on one file system. It is skipped
    // if cutting the file failed.
    if (good && !ec) fs::rename(update.workPath, update.path, ec);
    if (!good || ec) {
        const std::string why = ec ? ec.message() : "write failed";
        ArchiveDiscard(update);
        return Fail(ArchiveFault::REQUEST, "cannot write " + update.path + ": " + why);
    }
    // The working copy now has the archive's name, so ArchiveDiscard must find no file to remove;
    // it only clears the directory and releases the lock.
    update.workPath.clear();
    ArchiveDiscard(update);
    return {};
}

ArchiveResult ArchiveCreateFile(const std::string& archive) {
    ArchiveUpdate update;
    if (ArchiveResult r = LockForChange(update, archive); !r.ok()) return r;
    std::error_code ec;
    // Tested under the lock, so that two runs creating the same archive cannot both find it
    // missing. A link counts as existing even when its target does not.
    if (fs::exists(fs::symlink_status(archive, ec)))
        return WithNotes(Fail(ArchiveFault::REQUEST, archive + " already exists; it is left as it is"), update);
    if (ArchiveResult r = BeginNew(update, update.path); !r.ok()) return WithNotes(r, update);
    return WithNotes(ArchiveCommit(update), update);
}

// All or nothing: the first file that cannot be added abandons the change, and those added before
// it do not reach the archive. A missing archive is created.
ArchiveResult ArchiveAddFiles(const std::string& archive, const std::vector<std::string>& files) {
    ArchiveUpdate update;
    if (ArchiveResult r = ArchiveOpenForUpdate(update, archive); !r.ok()) return WithNotes(r, update);
    for (const std::string& file : files)
        if (ArchiveResult r = ArchiveAddFile(update, file); !r.ok()) return WithNotes(r, update);
    return WithNotes(ArchiveCommit(update), update);
}

ArchiveResult ArchiveDeleteEntries(const std::string& archive, const std::vector<std::string>& names) {
    ArchiveUpdate update;
    std::error_code ec;
    // ArchiveOpenForUpdate would take a missing file for a new archive, and the caller would hear
    // of a missing entry instead of a missing file.
    if (!fs::exists(archive, ec)) return Fail(ArchiveFault::REQUEST, "cannot open " + archive + ": no such file");
    if (ArchiveResult r = ArchiveOpenForUpdate(update, archive); !r.ok()) return WithNotes(r, update);
    std::vector<std::string> done;  // a name given twice is deleted once
    for (const std::string& name : names) {
        const std::string upper = UpperCased(name);
        // Compared in upper case, so "a.tex" and "A.TEX" count as one. Without this the second
        // would fail as not found and abandon the whole change.
        if (std::find(done.begin(), done.end(), upper) != done.end()) continue;
        if (ArchiveResult r = ArchiveDeleteEntry(update, name); !r.ok()) return WithNotes(r, update);
        done.push_back(upper);
    }
    return WithNotes(ArchiveCommit(update), update);
}

// Gives the directory in its stored order. After a failure it may still hold entries, since it is
// filled before they are checked, so the result has to be looked at first.
ArchiveResult ArchiveListFile(const std::string& archive, std::vector<ArchiveEntry>& directory) {
    FileHandle file;
    ArchiveHeader header{};
    return OpenSound(archive, file, header, directory);
}

ArchiveResult ArchiveExtractEntries(const std::string& archive, const std::vector<std::string>& names,
                                    const std::string& targetDirectory) {
    // All the names are checked before anything is opened or written, so one bad name refuses the
    // whole request.
    for (const std::string& name : names)
        if (!IsPlainFileName(name))
            return Fail(ArchiveFault::REQUEST, "refusing to extract " + Quoted(name) + ": not a plain file name");
    // Plain files go only into a plain directory of the user's (never into /dev).
    if (std::string why; !PlatformIsPlainUserDirectory(targetDirectory, &why))
        return Fail(ArchiveFault::REQUEST, "refusing to extract into " + PrintableText(targetDirectory) + ": " + why);
    FileHandle file;
    ArchiveHeader header{};
    std::vector<ArchiveEntry> directory;
    if (ArchiveResult r = OpenSound(archive, file, header, directory); !r.ok()) return r;
    for (const std::string& given : names) {
        const std::string name = UpperCased(given);
        const ArchiveLookup found =
            ArchiveFindIn(directory.data(), static_cast<std::int32_t>(directory.size()), name.c_str());
        if (!found.found) return Fail(ArchiveFault::INPUT, archive + " holds no entry " + Quoted(name));
        const ArchiveEntry& entry = directory[static_cast<std::size_t>(found.index)];
        // The file gets the upper-case name, however the caller wrote it.
        const std::string target = (fs::path(targetDirectory) / name).string();
        std::string workPath;
        // Written under a temporary name and renamed when complete, so an existing file of that
        // name is replaced whole or not at all. Entries extracted before a later failure stay in
        // the directory.
        FileHandle out(CreateWorkingCopy(target, workPath));
        if (!out) return Fail(ArchiveFault::REQUEST, "cannot create " + target + ": " + Reason());
        bool good = true;
        std::uint8_t buffer[ARCHIVE_COPY_CHUNK];
        // An empty entry skips the loop and gives an empty file.
        for (std::int64_t done = 0; good && done < entry.size;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(entry.size - done, ARCHIVE_COPY_CHUNK));
            good = ReadAt(file.get(), entry.offset + done, buffer, n);
            ArchiveScramble(buffer, static_cast<std::int32_t>(n));
            good = good && std::fwrite(buffer, 1, n, out.get()) == n;
            done += static_cast<std::int64_t>(n);
        }
        // release hands the stream over so that the handle does not close it again. Closing by
        // hand gives the result, which shows whether the last buffered bytes were written.
        good = std::fclose(out.release()) == 0 && good;
        std::error_code ec;
        if (good) fs::rename(workPath, target, ec);
        if (!good || ec) {
            fs::remove(workPath, ec);
            return Fail(ArchiveFault::REQUEST, "cannot write " + target);
        }
    }
    return {};
}

// Returns success for a damaged archive too: the damage is in the problem list, and a failure
// means only that the file could not be examined. It loads the directory itself because OpenSound
// would stop at the first entry outside the data area.
ArchiveResult ArchiveVerifyFile(const std::string& archive, std::vector<std::string>& problems) {
    problems.clear();
    errno = 0;
    std::error_code ec;
    if (fs::is_directory(archive, ec)) return Fail(ArchiveFault::REQUEST, archive + " is a directory");
    FileHandle file(std::fopen(archive.c_str(), "rb"));
    if (!file) return Fail(ArchiveFault::REQUEST, "cannot open " + archive + ": " + Reason());
    ArchiveHeader header{};
    std::vector<ArchiveEntry> directory;
    if (const char* problem = ArchiveLoadDirectory(file.get(), header, directory, INT32_MAX)) {
        problems.push_back(std::string("the file ") + problem);
        return {};
    }
    problems = DirectoryProblems(header, directory);
    return {};
}

// Builds the archive from the members alone. An existing file is not read and its entries are not
// kept, so this also replaces a damaged archive, keeping only its permissions.
ArchiveResult WriteArchiveFile(const std::string& archive, const std::vector<ArchiveMember>& members) {
    ArchiveUpdate update;
    if (ArchiveResult r = LockForChange(update, archive); !r.ok()) return r;
    if (ArchiveResult r = BeginNew(update, update.path); !r.ok()) return WithNotes(r, update);
    for (const ArchiveMember& member : members)
        if (ArchiveResult r = ArchiveAddData(update, member.name, member.data); !r.ok()) return WithNotes(r, update);
    return WithNotes(ArchiveCommit(update), update);
}

// Gives the entries unscrambled and in directory order, the form WriteArchiveFile takes. If a read
// fails, the members read before it remain in the list.
ArchiveResult ReadArchiveFile(const std::string& archive, std::vector<ArchiveMember>& members) {
    members.clear();
    FileHandle file;
    ArchiveHeader header{};
    std::vector<ArchiveEntry> directory;
    if (ArchiveResult r = OpenSound(archive, file, header, directory); !r.ok()) return r;
    // Every entry is read whole: one larger than its kind can need is refused before any is read.
    for (const ArchiveEntry& entry : directory)
        if (const std::string oversize = ArchiveEntryOversize(entry); !oversize.empty())
            return Fail(ArchiveFault::INPUT,
                        archive + " has an entry " + Quoted(ArchiveEntryName(entry)) + " " + oversize);
    for (const ArchiveEntry& entry : directory) {
        ArchiveMember member{ArchiveEntryName(entry), std::vector<std::uint8_t>(static_cast<std::size_t>(entry.size))};
        if (!member.data.empty() && !ReadAt(file.get(), entry.offset, member.data.data(), member.data.size()))
            return Fail(ArchiveFault::REQUEST, "cannot read " + archive);
        ArchiveScramble(member.data.data(), entry.size);
        members.push_back(std::move(member));
    }
    return {};
}
