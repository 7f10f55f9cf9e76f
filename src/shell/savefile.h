// The saved game's file: a chunked container of our own. What goes into the chunks (the
// world's snapshot, the frame and tick counts, the controls, the views) is the saved games'
// business; this module only lays the bytes out and checks them on the way back.
//
//   magic       8 bytes "ZAVSAVE" 1Ah
//   format      u32, SAVE_FORMAT when written
//   engine      u16 length + the engine's version text
//   archives    u16 count, each: u16 length + name, u64 size, u64 content hash
//   chunks      each: 4-byte id, u32 length, the payload
//   end         the id "END ", u32 length 4, u32 CRC-32 of every byte before the "END " id
//
// Numbers are little-endian. The archives are the base archive and every add-on in the
// order the run opened them; a save only loads where their contents are the same.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr std::uint32_t SAVE_FORMAT = 1;
constexpr char SAVE_MAGIC[8] = {'Z', 'A', 'V', 'S', 'A', 'V', 'E', '\x1a'};

using ChunkId = std::array<char, 4>;

struct SaveChunk {
    ChunkId id;
    std::vector<std::uint8_t> data;
};

struct SaveArchive {
    std::string name;  // as the run named it (the base archive's path, or the add-on's)
    std::uint64_t size = 0;
    std::uint64_t hash = 0;  // ContentHash of the file's bytes
};

struct SaveFile {
    std::uint32_t format = SAVE_FORMAT;
    std::string engineVersion;
    std::vector<SaveArchive> archives;
    std::vector<SaveChunk> chunks;

    // The first chunk with that id, or null.
    const SaveChunk* Find(const char (&id)[5]) const;
    void Add(const char (&id)[5], std::vector<std::uint8_t> data);
};

std::vector<std::uint8_t> EncodeSave(const SaveFile& save);

// Reads a save from its bytes; false, with *error one line that says why, for a file that
// is not a saved game, one of a newer format, or one that is damaged or cut short.
bool DecodeSave(std::span<const std::uint8_t> bytes, SaveFile* save, std::string* error);

// 64-bit FNV-1a of a file's contents, and its size; false when it cannot be read.
bool HashFileContents(const std::string& path, std::uint64_t* size, std::uint64_t* hash);
std::uint64_t ContentHash(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull);

// The archives of `save` compared with those of the running game: "" when they match,
// else a line naming the first that differs.
std::string CompareArchives(const std::vector<SaveArchive>& saved, const std::vector<SaveArchive>& running);
