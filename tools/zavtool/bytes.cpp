// Whole-file reads and writes for zavtool's commands.
#include "zavtool/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "zavtool/commands.h"

void WriteEntryStart(ByteWriter& w, const char* magic, std::uint8_t headerByte) {
    w.raw(magic, 3);
    w.u8(headerByte);
}

// The size is tested against at least 3 before memcmp, so a minSize below 3 cannot make it read
// past a short entry. The reader returned has skipped the magic.
ByteReader ReadEntryStart(const Bytes& bytes, std::size_t minSize, const char* magic, const char* kind,
                          const std::string& entry) {
    if (bytes.size() < std::max<std::size_t>(minSize, 3) || std::memcmp(bytes.data(), magic, 3) != 0)
        throw ToolError(TOOL_PROBLEMS, entry + ": not a " + kind + " (magic \"" + std::string(magic, 3) + "\" missing)");
    return ByteReader(bytes, 3);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(TOOL_USAGE, path + ": cannot open");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError(TOOL_USAGE, path + ": read error");
    return b;
}

static void WriteAll(const std::string& path, const void* data, std::size_t size) {
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw ToolError(TOOL_USAGE, path + ": cannot write");
    // Empty content skips fwrite, as the data pointer of an empty vector may be null.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a failed write; buffered bytes
    // that fail to reach the disk at closing also count as a failure.
    ok = (std::fclose(f) == 0) && ok;
    // The rename is tried only when the write succeeded.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw ToolError(TOOL_USAGE, path + ": cannot write");
    }
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) { WriteAll(path, bytes.data(), bytes.size()); }
void WriteFileText(const std::string& path, const std::string& text) { WriteAll(path, text.data(), text.size()); }
