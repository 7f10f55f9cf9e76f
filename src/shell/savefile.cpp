// The saved game's chunked file.
#include "shell/savefile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/bytestream.h"
#include "base/checksum.h"

namespace {

constexpr ChunkId END_ID = {'E', 'N', 'D', ' '};

// The array of 5 is a four-letter literal with its terminator, which is dropped; a shorter or
// longer literal does not compile.
ChunkId IdOf(const char (&id)[5]) { return {id[0], id[1], id[2], id[3]}; }

// The head's texts: a u16 length, then the bytes.
void PutText(ByteSink& w, const std::string& s) {
    // The length field is a u16, so longer text is cut to 65535 bytes; the same n then drives both
    // writes, which keeps the prefix and the bytes in step.
    const std::size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
    w.u16(static_cast<std::uint16_t>(n));
    w.raw(s.data(), n);
}

// Leaves *s as it was when the length or the text runs past the end of the bytes.
bool GetText(ByteSource& r, std::string* s) {
    const std::span<const std::uint8_t> text = r.take(r.u16());
    if (!r.ok()) return false;
    s->assign(text.begin(), text.end());
    return true;
}

std::string HexHash(std::uint64_t h) {
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

}  // namespace

const SaveChunk* SaveFile::Find(const char (&id)[5]) const {
    const ChunkId wanted = IdOf(id);
    for (const SaveChunk& chunk : chunks)
        if (chunk.id == wanted) return &chunk;
    return nullptr;
}

void SaveFile::Add(const char (&id)[5], std::vector<std::uint8_t> data) {
    chunks.push_back(SaveChunk{IdOf(id), std::move(data)});
}

std::vector<std::uint8_t> EncodeSave(const SaveFile& save) {
    ByteSink w;
    w.raw(SAVE_MAGIC, sizeof SAVE_MAGIC);
    w.u32(save.format);
    PutText(w, save.engineVersion);
    w.u16(static_cast<std::uint16_t>(save.archives.size()));
    for (const SaveArchive& archive : save.archives) {
        PutText(w, archive.name);
        w.u64(archive.size);
        w.u64(archive.hash);
    }
    for (const SaveChunk& chunk : save.chunks) {
        w.raw(chunk.id.data(), 4);
        w.u32(static_cast<std::uint32_t>(chunk.data.size()));
        w.raw(chunk.data.data(), chunk.data.size());
    }
    // Taken before the "END " id is appended, since DecodeSave sums the bytes up to that id;
    // moving it below the next line would make each save fail its check.
    const std::uint32_t crc = Crc32(w.out.data(), w.out.size());
    w.raw(END_ID.data(), 4);
    w.u32(4);
    w.u32(crc);
    // w.out is a member, not a local, so without the move the return would copy the whole save.
    return std::move(w.out);
}

// Builds the result in a local and moves it to *save after the last check, so a refused file
// leaves *save untouched.
bool DecodeSave(std::span<const std::uint8_t> bytes, SaveFile* save, std::string* error) {
    auto fail = [&](const char* why) {
        *error = why;
        return false;
    };
    if (bytes.size() < sizeof SAVE_MAGIC || std::memcmp(bytes.data(), SAVE_MAGIC, sizeof SAVE_MAGIC) != 0)
        return fail("is not a saved game");
    ByteSource r(bytes, sizeof SAVE_MAGIC);
    SaveFile out;
    out.format = r.u32();
    if (!r.ok()) return fail("is cut short");
    if (out.format > SAVE_FORMAT || out.format == 0) {
        *error = "is of a newer format (" + std::to_string(out.format) + ") than this engine reads (" +
                 std::to_string(SAVE_FORMAT) + ")";
        return false;
    }
    if (!GetText(r, &out.engineVersion)) return fail("is cut short");
    const std::uint16_t archiveCount = r.u16();
    // A damaged count cannot keep the loop going past the data: it stops at the first failed read,
    // and the check below it reports the file as cut short.
    for (std::uint16_t i = 0; r.ok() && i < archiveCount; ++i) {
        SaveArchive archive;
        if (!GetText(r, &archive.name)) break;
        archive.size = r.u64();
        archive.hash = r.u64();
        out.archives.push_back(std::move(archive));
    }
    if (!r.ok()) return fail("is cut short");
    for (;;) {
        // Kept because the checksum in the end record covers just the bytes before that record's
        // id.
        const std::size_t chunkStart = r.position();
        ChunkId id;
        r.raw(id.data(), 4);
        const std::uint32_t length = r.u32();
        const std::span<const std::uint8_t> payload = r.take(length);
        // Must come before the id is looked at, as a failed read leaves nothing to compare. It
        // also ends the loop for a file without an end record: each turn uses at least 8 bytes, so
        // the data runs out.
        if (!r.ok()) return fail("is cut short");
        if (id == END_ID) {
            if (length != 4) return fail("is damaged");
            ByteSource end(payload);
            if (end.u32() != Crc32(bytes.data(), chunkStart)) return fail("is damaged (its checksum does not match)");
            if (!r.AtEnd()) return fail("is damaged (bytes follow its end)");
            *save = std::move(out);
            return true;
        }
        out.chunks.push_back(SaveChunk{id, std::vector<std::uint8_t>(payload.begin(), payload.end())});
    }
}

std::uint64_t ContentHash(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
    return Fnv1a64(bytes.data(), bytes.size(), hash);
}

// Hashes in blocks of 64 KiB, passing each result into the next call, so large archives need not
// fit in memory. *size and *hash are set only on success.
bool HashFileContents(const std::string& path, std::uint64_t* size, std::uint64_t* hash) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t h = FNV64_START, n = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        h = Fnv1a64(buffer.data(), got, h);
        n += got;
        // A short read means the end of the file or an error; ferror below tells the two apart.
        if (got < buffer.size()) break;
    }
    if (std::ferror(file.get())) return false;
    *size = n;
    *hash = h;
    return true;
}

// Compares by position, size and hash. Names serve only for the message, so an archive that was
// moved or renamed still matches, while the same add-ons in another order do not.
std::string CompareArchives(const std::vector<SaveArchive>& saved, const std::vector<SaveArchive>& running) {
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const SaveArchive& s = saved[i];
        if (i >= running.size()) return "was made with the add-on " + s.name + ", which this run does not open";
        const SaveArchive& r = running[i];
        if (s.size != r.size || s.hash != r.hash)
            return "was made with other contents of " + r.name + " (saved " + HexHash(s.hash) + ", now " +
                   HexHash(r.hash) + ")";
    }
    // The archives they share have matched by now, so the one at saved.size() is the first extra.
    if (running.size() > saved.size())
        return "was made without the add-on " + running[saved.size()].name + ", which this run opens";
    return "";
}
