// Whole files read and written safely.
#include "shell/files.h"

#include <cstdio>
#include <filesystem>
#include <memory>

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error,
                         bool makeDirectory) {
    if (makeDirectory) {
        // The error code is not looked at: when the directory cannot be made, the open below fails
        // and reports it.
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    const std::string work = path + ".part";
    std::FILE* file = std::fopen(work.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + work;
        return false;
    }
    // Each later step stands before the && so that it runs even after a failure: the stream is
    // closed in every case, and before the rename.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(work.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(work.c_str());
        *error = "cannot write " + path;
    }
    return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error,
                   std::uint64_t limit) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        *error = "cannot be opened";
        return false;
    }
    bytes->clear();
    std::uint8_t buffer[1 << 15];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        // Checked before the append, so the result never grows past the limit; a file of exactly
        // `limit` bytes is accepted. On failure the bytes read so far stay in the caller's vector.
        if (bytes->size() + got > limit) {
            *error = "is too large for a saved game";
            return false;
        }
        bytes->insert(bytes->end(), buffer, buffer + got);
        // A short read means the end of the file or an error; ferror below tells them apart.
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        *error = "cannot be read";
        return false;
    }
    return true;
}
