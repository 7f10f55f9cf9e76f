// The saved game's file: what it writes reads back, and everything else is refused.
#include "shell/savefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../fixtures/scratch.h"
#include "shell/files.h"

namespace {

// A save with the shapes worth testing: two archives, a short section, one of 300 bytes, whose
// length does not fit in a single byte, and an empty one.
SaveFile Sample() {
    SaveFile save;
    save.engineVersion = "0.63";
    save.archives = {{"ZAV.DAT", 1234, 0x1122334455667788ull}, {"EXTRA.DAT", 99, 42}};
    save.Add("META", {1, 2, 3});
    save.Add("STAT", std::vector<std::uint8_t>(300, 7));
    save.Add("PICT", {});
    return save;
}

// Gives the reason a save was refused, or an empty string if it was accepted. A refusal without a
// reason also comes back empty, so tests that expect text here demand both the refusal and its
// message.
std::string Refusal(const std::vector<std::uint8_t>& bytes) {
    SaveFile save;
    std::string error;
    return DecodeSave(bytes, &save, &error) ? "" : error;
}

}  // namespace

TEST(SaveFile, WhatIsWrittenReadsBackWhole) {
    const std::vector<std::uint8_t> bytes = EncodeSave(Sample());
    SaveFile back;
    std::string error;
    ASSERT_TRUE(DecodeSave(bytes, &back, &error)) << error;
    EXPECT_EQ(back.format, SAVE_FORMAT);
    EXPECT_EQ(back.engineVersion, "0.63");
    ASSERT_EQ(back.archives.size(), 2u);
    EXPECT_EQ(back.archives[1].name, "EXTRA.DAT");
    EXPECT_EQ(back.archives[0].hash, 0x1122334455667788ull);
    ASSERT_NE(back.Find("STAT"), nullptr);
    EXPECT_EQ(back.Find("STAT")->data, std::vector<std::uint8_t>(300, 7));
    ASSERT_NE(back.Find("PICT"), nullptr);
    EXPECT_TRUE(back.Find("PICT")->data.empty());
    // A section that is missing gives null, while PICT above is found and merely empty; callers
    // can tell the two apart.
    EXPECT_EQ(back.Find("NONE"), nullptr);
    // Encoding the decoded save again must give the same bytes, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(EncodeSave(back), bytes);
}

TEST(SaveFile, ForeignNewerDamagedAndShortFilesAreRefusedWithTheirReason) {
    const std::vector<std::uint8_t> good = EncodeSave(Sample());
    std::vector<std::uint8_t> newer = good;
    // Byte 8 holds the format number. Nothing else in the file is adjusted, and the answer must
    // still be that the format is newer, not that the file is damaged.
    newer[8] = SAVE_FORMAT + 1;
    std::vector<std::uint8_t> flipped = good;
    // Flips a single bit in the middle of the file.
    flipped[good.size() / 2] ^= 0x40;
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "is not a saved game"},
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, "is not a saved game"},
        {"newer", newer, "newer format"},
        {"a byte changed", flipped, "damaged"},
        {"bytes after the end", trailing, "damaged"},
    };
    for (const auto& c : cases) EXPECT_NE(Refusal(c.bytes).find(c.says), std::string::npos) << c.name;
    // Cut anywhere, the file is refused, never read past its end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // Takes the first n bytes, from none up to one short of the whole; the full length is left
        // out because it is valid.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Refusal(cut).empty()) << "cut at " << n;
    }
}

TEST(SaveFile, ArchivesThatDifferAreNamed) {
    const std::vector<SaveArchive> saved = {{"ZAV.DAT", 10, 1}, {"A.DAT", 5, 2}};
    EXPECT_EQ(CompareArchives(saved, saved), "");
    EXPECT_NE(CompareArchives(saved, {{"ZAV.DAT", 10, 3}, {"A.DAT", 5, 2}}).find("ZAV.DAT"), std::string::npos);
    EXPECT_NE(CompareArchives(saved, {{"ZAV.DAT", 10, 1}}).find("A.DAT"), std::string::npos);
    EXPECT_NE(CompareArchives(saved, {{"ZAV.DAT", 10, 1}, {"A.DAT", 5, 2}, {"B.DAT", 1, 1}}).find("B.DAT"),
              std::string::npos);
}

TEST(SaveFile, AFailedWriteLeavesThePreviousSaveWhole) {
    ScratchDir dir;
    const std::string path = (dir.path / "slot1.zsv").string();
    const std::vector<std::uint8_t> first = EncodeSave(Sample());
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, first, &error)) << error;
    // A directory where the working copy would go makes the next write fail.
    std::filesystem::create_directory(path + ".part");
    // The refused write must not touch the file at path, so the read below still finds the first
    // save.
    EXPECT_FALSE(WriteFileAtomically(path, std::vector<std::uint8_t>(10, 1), &error));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(path, &back, &error)) << error;
    EXPECT_EQ(back, first);
    std::uint64_t size = 0, hash = 0;
    // The size and hash taken from the file on disk must agree with those of the bytes in memory.
    ASSERT_TRUE(HashFileContents(path, &size, &hash));
    EXPECT_EQ(size, first.size());
    EXPECT_EQ(hash, ContentHash(first));
}
