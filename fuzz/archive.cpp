// The archive reader against any file: header, directory, lookups and reads.
// The input is the whole archive file.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "scratch_archive.h"

namespace {

std::string NameOf(const ArchiveEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, ARCHIVE_NAME_SIZE));
}

// A read must never report more than it was asked for or more than the entry holds.
void CheckRead(const char* name, std::int32_t size, std::int32_t offset, std::int32_t length) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length));  // exact size: ASan sees any overrun
    const std::int32_t n = ArchiveRead(name, offset, length, buffer.data());
    if (n > length) FuzzFail("read more than asked");
    if (offset >= size && n != 0) FuzzFail("read at or past the end returned bytes");
    if (offset < size && n > size - offset) FuzzFail("read past the entry's end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile file("archive.dat");
    WriteScratchFile(file.path, data, size);

    // The checker the maintenance operations use, with their entry limit.
    if (std::FILE* in = std::fopen(file.path.c_str(), "rb")) {
        ArchiveHeader header{};
        std::vector<ArchiveEntry> directory;
        const char* fault = ArchiveLoadDirectory(in, header, directory, 8192);
        if (!fault && static_cast<std::int32_t>(directory.size()) != header.entryCount) FuzzFail("directory size");
        std::fclose(in);
    }

    std::vector<ArchiveEntry> directory;
    if (std::FILE* in = std::fopen(file.path.c_str(), "rb")) {
        ArchiveHeader header{};
        if (ArchiveLoadDirectory(in, header, directory, INT32_MAX) != nullptr) directory.clear();
        std::fclose(in);
    }

    const bool opened = ArchiveOpen(file.path.c_str()) == 1;
    if (!opened) {
        // A failed open leaves nothing behind.
        for (const ArchiveEntry& entry : directory) {
            const std::string name = NameOf(entry);
            if (ArchiveEntrySize(name.c_str()) != 0) FuzzFail("entry visible after a failed open");
            std::uint8_t byte;
            if (ArchiveRead(name.c_str(), 0, 1, &byte) != 0) FuzzFail("read after a failed open");
        }
        ArchiveClose();
        return 0;
    }

    std::size_t looked = 0;
    for (const ArchiveEntry& entry : directory) {
        if (++looked > 64) break;
        std::string name = NameOf(entry);
        const std::int32_t entrySize = ArchiveEntrySize(name.c_str());
        if (entrySize < 0) FuzzFail("negative entry size");
        // Lookups ignore case.
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ArchiveEntrySize(lower.c_str()) != entrySize) FuzzFail("case changes the lookup");
        const std::int32_t capped = entrySize < 4096 ? entrySize : 4096;
        const std::int32_t offsets[] = {0, entrySize / 2, entrySize > 0 ? entrySize - 1 : 0, entrySize};
        for (std::int32_t offset : offsets) CheckRead(name.c_str(), entrySize, offset, capped > 0 ? capped : 1);
        CheckRead(name.c_str(), entrySize, -1, 8);
    }
    // Names the input itself spells, whatever their length.
    if (size > 0) {
        std::string probe(reinterpret_cast<const char*>(data), size < 20 ? size : 20);
        probe = probe.substr(0, strnlen(probe.c_str(), probe.size()));
        if (ArchiveEntrySize(probe.c_str()) < 0) FuzzFail("negative size for a probe");
        CheckRead(probe.c_str(), ArchiveEntrySize(probe.c_str()), 0, 16);
    }
    ArchiveClose();
    return 0;
}
