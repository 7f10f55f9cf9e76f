// Whole-file reads and writes for zavtool's commands.
#include "zavtool/byte_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host.h"
#include "zavtool/commands.h"

void WriteEntryStart(ByteWriter& w, const char* magic, std::uint8_t headerByte) {
    w.raw(magic, 3);
    w.u8(headerByte);
}

ByteReader ReadEntryStart(const Bytes& bytes, std::size_t minSize, const char* magic, const char* kind,
                          const std::string& entry) {
    if (bytes.size() < std::max<std::size_t>(minSize, 3) || std::memcmp(bytes.data(), magic, 3) != 0)
        throw ToolError(TOOL_PROBLEMS,
                        entry + ": not a " + kind + " (magic \"" + std::string(magic, 3) + "\" missing)");
    return ByteReader(bytes, 3);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(TOOL_USAGE, path + ": cannot open");
    // In blocks, not a character at a time: a build reads every source and cached entry.
    Bytes b;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        b.insert(b.end(), block, block + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw ToolError(TOOL_USAGE, path + ": read error");
    return b;
}

// A file that exists and is not a regular one (a device, a pipe) is written directly:
// nothing may be renamed over it.
static void WriteDirectly(const std::string& path, const void* data, std::size_t size) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw ToolError(TOOL_USAGE, path + ": cannot write: " + std::strerror(errno));
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    const int why = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw ToolError(TOOL_USAGE, path + ": cannot write: " + std::strerror(errno ? errno : why));
}

static void WriteAll(const std::string& path, const void* data, std::size_t size) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        return WriteDirectly(path, data, size);
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    // The name is the process's own and new ("x" refuses an existing file), so that runs
    // writing the same file at once never write through one another's copy.
    std::string temp;
    std::FILE* f = nullptr;
    for (int n = 0; n < 1000 && !f; ++n) {
        temp = path + ".tmp" + std::to_string(PlatformProcessId()) + "." + std::to_string(n);
        errno = 0;
        f = std::fopen(temp.c_str(), "wbx");
        if (!f && errno != EEXIST) break;
    }
    if (!f) throw ToolError(TOOL_USAGE, path + ": cannot write: " + std::strerror(errno ? errno : EEXIST));
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    const int writeErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int why = errno ? errno : writeErrno;
        std::remove(temp.c_str());
        throw ToolError(TOOL_USAGE, path + ": cannot write" + (why ? std::string(": ") + std::strerror(why) : ""));
    }
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) { WriteAll(path, bytes.data(), bytes.size()); }
void WriteFileText(const std::string& path, const std::string& text) { WriteAll(path, text.data(), text.size()); }
