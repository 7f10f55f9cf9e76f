// The data tool's promise for every file kind it edits as text: a source that builds gives
// bytes that read back to the same bytes, and the dump of any file it accepts builds back
// to the same bytes. The source and file targets of each kind share these two checks.
#pragma once
#include <cstdint>
#include <string>

#include "scratch_archive.h"
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"

template <typename File>
struct FileKind {
    File (*build)(const std::string& text, const std::string& path);
    std::string (*dump)(const File& file);
    Bytes (*write)(const File& file);
    File (*read)(const Bytes& bytes, const std::string& entry);
};

// Input problems end with ToolError and status 1; anything else escaping is a fault.
// The refusal's message is kept for the report of a step that had to succeed.
inline std::string lastRefusal;
template <typename File>
bool Accepts(File& out, auto&& step) {
    try {
        out = step();
        return true;
    } catch (const ToolError& e) {
        if (e.status != TOOL_PROBLEMS) FuzzFail("an input problem reported with a status other than 1");
        lastRefusal = e.what();
        return false;
    }
}

[[noreturn]] inline void FuzzFailRefused(const char* what) {
    std::fprintf(stderr, "refused with: %s\n", lastRefusal.c_str());
    FuzzFail(what);
}

// The input is source text.
template <typename File>
void SourceRoundTrip(const FileKind<File>& kind, const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    File built;
    if (!Accepts(built, [&] { return kind.build(text, "fuzz.toml"); })) return;
    const Bytes bytes = kind.write(built);
    File back;
    if (!Accepts(back, [&] { return kind.read(bytes, "FUZZ"); })) FuzzFailRefused("built bytes are not read back");
    if (kind.write(back) != bytes) FuzzFail("built bytes read back differently");
    File again;
    if (!Accepts(again, [&] { return kind.build(kind.dump(back), "dump.toml"); }))
        FuzzFailRefused("a dump does not build");
    if (kind.write(again) != bytes) FuzzFail("a dump builds to other bytes");
}

// The input is a stored file; bytes after the file's end are allowed and ignored.
template <typename File>
void FileRoundTrip(const FileKind<File>& kind, const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    File file;
    if (!Accepts(file, [&] { return kind.read(bytes, "FUZZ"); })) return;
    const Bytes written = kind.write(file);
    if (written.size() > bytes.size() || !std::equal(written.begin(), written.end(), bytes.begin()))
        FuzzFail("a file accepted is written back differently");
    File again;
    if (!Accepts(again, [&] { return kind.build(kind.dump(file), "dump.toml"); }))
        FuzzFailRefused("a dump does not build");
    if (kind.write(again) != written) FuzzFail("a dump builds to other bytes");
}
