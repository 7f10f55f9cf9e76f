// Scratch files for the fuzz targets: every target hands the engine its input through a
// real file, because the archive reader opens files by name. Files live in
// $ZAV_FUZZ_SCRATCH (fuzz/run and fuzz/replay make one and remove it at the end), else in
// /dev/shm when it exists (no disk traffic), named after the process so that parallel
// workers never meet. The backdrop archive, the largest, is removed from the directory as
// soon as it is open and read through the process's descriptor, so that not even a worker
// that crashes or is killed leaves it behind.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"

// Ends the run with a report that the fuzzer records as a crash.
[[noreturn]] inline void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline std::string ScratchPath(const char* tag) {
    const char* scratch = std::getenv("ZAV_FUZZ_SCRATCH");
    const char* dir = scratch && *scratch             ? scratch
                      : access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                      : std::getenv("TMPDIR")         ? std::getenv("TMPDIR")
                                                      : "/tmp";
    return std::string(dir) + "/zav-fuzz-" + std::to_string(getpid()) + "-" + tag;
}

// Removes the process's scratch files when it ends normally.
struct ScratchFile {
    std::string path;
    explicit ScratchFile(const char* tag) : path(ScratchPath(tag)) {}
    ~ScratchFile() { unlink(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};

inline void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) FuzzFail("cannot create a scratch file");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) FuzzFail("cannot write a scratch file");
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

// The archive the loader targets run against: every entry of a backdrop archive (the demo's
// ZAV.DAT), plus entries that hold the fuzzer's input and replace backdrop entries of the
// same names (several names may share the one copy of the input). The backdrop's data is written once; each input rewrites only the file's tail
// (the fuzzed entry's data, the directory and the header).
class ScratchArchive {
public:
    // Reads the backdrop: $ZAV_FUZZ_DAT, or ZAV.DAT beside the executable. Ends the process
    // with a message when there is none, since every input would be wasted.
    void Init() {
        std::string source;
        if (const char* env = std::getenv("ZAV_FUZZ_DAT")) {
            source = env;
        } else {
            char exe[4096];
            const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
            if (n > 0) {
                exe[n] = '\0';
                source = exe;
                source = source.substr(0, source.rfind('/') + 1) + "ZAV.DAT";
            }
        }
        std::FILE* in = std::fopen(source.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "no backdrop archive: build ZAV.DAT or set ZAV_FUZZ_DAT (tried \"%s\")\n",
                         source.c_str());
            std::exit(2);
        }
        ArchiveHeader header{};
        const char* fault = ArchiveLoadDirectory(in, header, directory_, 8192);
        std::fclose(in);
        if (fault || ArchiveOpen(source.c_str()) != 1) {
            std::fprintf(stderr, "backdrop archive \"%s\" is unusable\n", source.c_str());
            std::exit(2);
        }
        // Rewrite the backdrop's data compactly, in directory order.
        std::vector<std::uint8_t> data;
        std::int32_t offset = ARCHIVE_HEADER_SIZE;
        for (ArchiveEntry& entry : directory_) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
            if (entry.size > 0 && ArchiveRead(entry.name, 0, entry.size, bytes.data()) != entry.size) {
                std::fprintf(stderr, "backdrop entry %.16s cannot be read\n", entry.name);
                std::exit(2);
            }
            ArchiveScramble(bytes.data(), entry.size);
            data.insert(data.end(), bytes.begin(), bytes.end());
            entry.offset = offset;
            offset += entry.size;
        }
        ArchiveClose();
        dataEnd_ = offset;
        const std::string created = ScratchPath("backdrop.dat");
        fd_ = open(created.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd_ < 0) FuzzFail("cannot create the scratch archive");
        unlink(created.c_str());
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        PutAt(ARCHIVE_HEADER_SIZE, data.data(), data.size());
    }

    // Writes the archive with `name` holding the given bytes, then opens it with ArchiveOpen.
    void OpenWith(const char* name, const std::uint8_t* bytes, std::size_t size) {
        OpenWith(std::vector<std::string>{name}, bytes, size);
    }
    void OpenWith(const std::vector<std::string>& names, const std::uint8_t* bytes, std::size_t size) {
        ArchiveClose();
        if (ftruncate(fd_, dataEnd_) != 0) FuzzFail("cannot cut the scratch archive");
        std::vector<std::uint8_t> scrambled(bytes, bytes + size);
        ScrambleQuickly(scrambled.data(), scrambled.size());
        PutAt(dataEnd_, scrambled.data(), size);

        // The backdrop's directory is in name order already: drop what is replaced, then
        // put each new entry at its place.
        std::vector<ArchiveEntry> entries = directory_;
        for (const std::string& name : names) {
            const ArchiveLookup found =
                ArchiveFindIn(entries.data(), static_cast<std::int32_t>(entries.size()), name.c_str());
            ArchiveEntry added{};
            std::strncpy(added.name, name.c_str(), ARCHIVE_NAME_MAX);
            added.offset = dataEnd_;
            added.size = static_cast<std::int32_t>(size);
            if (found.found)
                entries[static_cast<std::size_t>(found.index)] = added;
            else
                entries.insert(entries.begin() + found.index, added);
        }

        ArchiveHeader header{};
        std::memcpy(header.magic, ARCHIVE_MAGIC, 4);
        header.entryCount = static_cast<std::int32_t>(entries.size());
        header.directoryOffset = dataEnd_ + static_cast<std::int32_t>(size);
        std::vector<std::uint8_t> tail(entries.size() * ARCHIVE_ENTRY_SIZE);
        for (std::size_t i = 0; i < entries.size(); ++i)
            ArchiveEncodeEntry(entries[i], tail.data() + i * ARCHIVE_ENTRY_SIZE);
        PutAt(header.directoryOffset, tail.data(), tail.size());
        std::uint8_t head[ARCHIVE_HEADER_SIZE];
        ArchiveEncodeHeader(header, head);
        PutAt(0, head, sizeof head);
        if (ArchiveOpen(path_.c_str()) != 1) FuzzFail("the scratch archive does not open");
    }

    // The backdrop's entry names that end with the extension (".PIC"), in directory order.
    std::vector<std::string> NamesEnding(const char* extension) const {
        std::vector<std::string> names;
        const std::size_t n = std::strlen(extension);
        for (const ArchiveEntry& entry : directory_) {
            const std::string name(entry.name, strnlen(entry.name, ARCHIVE_NAME_SIZE));
            if (name.size() >= n && name.compare(name.size() - n, n, extension) == 0) names.push_back(name);
        }
        return names;
    }

private:
    // The archive's XOR, left out of the fuzzer's coverage: it costs a comparison per byte
    // and finds nothing.
    __attribute__((no_sanitize("coverage"))) static void ScrambleQuickly(std::uint8_t* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) bytes[i] ^= ARCHIVE_KEY;
    }

    void PutAt(std::int64_t offset, const std::uint8_t* bytes, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, bytes + done, size - done, offset + static_cast<std::int64_t>(done));
            if (n <= 0) FuzzFail("cannot write the scratch archive");
            done += static_cast<std::size_t>(n);
        }
    }

    std::string path_;  // the open, already unlinked file, by its descriptor
    int fd_ = -1;
    std::int32_t dataEnd_ = ARCHIVE_HEADER_SIZE;
    std::vector<ArchiveEntry> directory_;
};
