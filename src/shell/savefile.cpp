// The saved game's chunked file.
#include "shell/savefile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "base/checksum.h"

namespace {

constexpr ChunkId END_ID = {'E', 'N', 'D', ' '};
constexpr std::size_t CHUNK_HEAD = 8;

ChunkId IdOf(const char (&id)[5]) { return {id[0], id[1], id[2], id[3]}; }

struct Writer {
    std::vector<std::uint8_t> out;
    void u16(std::uint16_t v) {
        std::uint8_t b[2];
        WriteU16(b, v);
        out.insert(out.end(), b, b + 2);
    }
    void u32(std::uint32_t v) {
        std::uint8_t b[4];
        WriteU32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void text(const std::string& s) {
        const std::size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
        u16(static_cast<std::uint16_t>(n));
        raw(s.data(), n);
    }
};

// Reads forward through the bytes; every read checks that the bytes are there.
struct Reader {
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    bool Has(std::size_t n) const { return n <= in.size() - at; }
    bool u16(std::uint16_t* v) {
        if (!Has(2)) return false;
        *v = ReadU16(in.data() + at);
        at += 2;
        return true;
    }
    bool u32(std::uint32_t* v) {
        if (!Has(4)) return false;
        *v = ReadU32(in.data() + at);
        at += 4;
        return true;
    }
    bool u64(std::uint64_t* v) {
        std::uint32_t lo = 0, hi = 0;
        if (!u32(&lo) || !u32(&hi)) return false;
        *v = lo | (std::uint64_t{hi} << 32);
        return true;
    }
    bool text(std::string* s) {
        std::uint16_t n = 0;
        if (!u16(&n) || !Has(n)) return false;
        s->assign(reinterpret_cast<const char*>(in.data() + at), n);
        at += n;
        return true;
    }
};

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
    Writer w;
    w.raw(SAVE_MAGIC, sizeof SAVE_MAGIC);
    w.u32(save.format);
    w.text(save.engineVersion);
    w.u16(static_cast<std::uint16_t>(save.archives.size()));
    for (const SaveArchive& archive : save.archives) {
        w.text(archive.name);
        w.u64(archive.size);
        w.u64(archive.hash);
    }
    for (const SaveChunk& chunk : save.chunks) {
        w.raw(chunk.id.data(), 4);
        w.u32(static_cast<std::uint32_t>(chunk.data.size()));
        w.raw(chunk.data.data(), chunk.data.size());
    }
    const std::uint32_t crc = Crc32(w.out.data(), w.out.size());
    w.raw(END_ID.data(), 4);
    w.u32(4);
    w.u32(crc);
    return w.out;
}

bool DecodeSave(std::span<const std::uint8_t> bytes, SaveFile* save, std::string* error) {
    auto fail = [&](const char* why) {
        *error = why;
        return false;
    };
    if (bytes.size() < sizeof SAVE_MAGIC || std::memcmp(bytes.data(), SAVE_MAGIC, sizeof SAVE_MAGIC) != 0)
        return fail("is not a saved game");
    Reader r{bytes, sizeof SAVE_MAGIC};
    SaveFile out;
    if (!r.u32(&out.format)) return fail("is cut short");
    if (out.format > SAVE_FORMAT || out.format == 0) {
        *error = "is of a newer format (" + std::to_string(out.format) + ") than this engine reads (" +
                 std::to_string(SAVE_FORMAT) + ")";
        return false;
    }
    std::uint16_t archiveCount = 0;
    if (!r.text(&out.engineVersion) || !r.u16(&archiveCount)) return fail("is cut short");
    for (std::uint16_t i = 0; i < archiveCount; ++i) {
        SaveArchive archive;
        if (!r.text(&archive.name) || !r.u64(&archive.size) || !r.u64(&archive.hash)) return fail("is cut short");
        out.archives.push_back(std::move(archive));
    }
    for (;;) {
        if (!r.Has(CHUNK_HEAD)) return fail("is cut short");
        ChunkId id;
        std::memcpy(id.data(), bytes.data() + r.at, 4);
        const std::size_t chunkStart = r.at;
        r.at += 4;
        std::uint32_t length = 0;
        r.u32(&length);
        if (!r.Has(length)) return fail("is cut short");
        if (id == END_ID) {
            std::uint32_t crc = 0;
            if (length != 4 || !r.u32(&crc)) return fail("is damaged");
            if (crc != Crc32(bytes.data(), chunkStart)) return fail("is damaged (its checksum does not match)");
            if (r.at != bytes.size()) return fail("is damaged (bytes follow its end)");
            *save = std::move(out);
            return true;
        }
        SaveChunk chunk{id, {}};
        chunk.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(r.at + length));
        r.at += length;
        out.chunks.push_back(std::move(chunk));
    }
}

std::uint64_t ContentHash(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
    return Fnv1a64(bytes.data(), bytes.size(), hash);
}

bool HashFileContents(const std::string& path, std::uint64_t* size, std::uint64_t* hash) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t h = FNV64_START, n = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        h = Fnv1a64(buffer.data(), got, h);
        n += got;
        if (got < buffer.size()) break;
    }
    if (std::ferror(file.get())) return false;
    *size = n;
    *hash = h;
    return true;
}

std::string CompareArchives(const std::vector<SaveArchive>& saved, const std::vector<SaveArchive>& running) {
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const SaveArchive& s = saved[i];
        if (i >= running.size()) return "was made with the add-on " + s.name + ", which this run does not open";
        const SaveArchive& r = running[i];
        if (s.size != r.size || s.hash != r.hash)
            return "was made with other contents of " + r.name + " (saved " + HexHash(s.hash) + ", now " +
                   HexHash(r.hash) + ")";
    }
    if (running.size() > saved.size())
        return "was made without the add-on " + running[saved.size()].name + ", which this run opens";
    return "";
}
