/*
 * Writes small archive files byte by byte and checks how the archive functions open, search, read,
 * layer and refuse them. RawArchive stores the fields it is given, sound or not, and Scrambled
 * puts entry data into the form that ArchiveRead undoes. The archive functions take no handle, so
 * the open archive is state shared by the whole process: a test opens one before it looks anything
 * up and closes it at the end. ReaderTest does both around each of its tests, the others by
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archive/archive.h"
#include "fixtures/scratch.h"

namespace {

struct RawEntry {
    // Cut to 16 bytes when written; no other field is checked or adjusted.
    std::string name;
    // Counted from the start of the file, so the first data byte is at 12. Signed, as in the file,
    // so that tests can store negative values.
    std::int32_t offset;
    std::int32_t size;
};

// An archive laid out by hand: header fields, data area and directory exactly as given.
Bytes RawArchive(const char magic[4], std::int32_t count, std::int32_t directoryOffset, const Bytes& data,
                 const std::vector<RawEntry>& directory) {
    // Takes four bytes rather than a string, which keeps a zero in the magic. With count and
    // directoryOffset the header is 12 bytes long. The directory is put right behind the data
    // whatever directoryOffset says, so a sound archive needs directoryOffset == 12 + data.size().
    Bytes out(magic, magic + 4);
    PutLe32(out, count);
    PutLe32(out, directoryOffset);
    out.insert(out.end(), data.begin(), data.end());
    for (const RawEntry& e : directory) {
        // The zero fill pads short names; a name of 16 characters or more fills the field and
        // leaves no terminator. With offset and size each directory entry takes 24 bytes.
        char name[16] = {};
        std::memcpy(name, e.name.data(), std::min<std::size_t>(e.name.size(), 16));
        out.insert(out.end(), name, name + 16);
        PutLe32(out, e.offset);
        PutLe32(out, e.size);
    }
    return out;
}

// Takes a copy because ArchiveScramble works in place: the caller keeps the plain bytes to compare
// reads against.
Bytes Scrambled(Bytes plain) {
    ArchiveScramble(plain.data(), static_cast<std::int32_t>(plain.size()));
    return plain;
}

Bytes Counting(std::size_t n, std::uint8_t start) {
    Bytes b(n);
    // Neighbouring bytes differ, so a read from the wrong offset shows up. Values wrap after 255,
    // which the sizes used here do not reach: Counting(50, 200) ends at 249.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i);
    return b;
}

// "A.PIC" 100 bytes, "B.DAT" 50 bytes, "NOTE" 7 bytes, data in that order, directory sorted.
struct ReaderTest : ::testing::Test {
    // Must stay ahead of file, whose initialiser uses it: members are initialised in order of
    // declaration.
    ScratchDir dir;
    std::string file = dir / "T.DAT";
    Bytes pic = Counting(100, 1), dat = Counting(50, 200), note = Counting(7, 77);

    void SetUp() override {
        Bytes data = Scrambled(pic);
        for (const Bytes* b : {&dat, &note}) {
            const Bytes s = Scrambled(*b);
            data.insert(data.end(), s.begin(), s.end());
        }
        // Offsets follow from the sizes: 12, 12 + 100 = 112, 112 + 50 = 162, and the directory at
        // 162 + 7 = 169 = 12 + 157. The directory lists them by extension first, so NOTE, which
        // has none, leads.
        WriteBytes(file, RawArchive(ARCHIVE_MAGIC, 3, 12 + 157, data,
                                    {{"NOTE", 162, 7}, {"B.DAT", 112, 50}, {"A.PIC", 12, 100}}));
        ASSERT_EQ(ArchiveOpen(file.c_str()), 1);
    }
    void TearDown() override { ArchiveClose(); }
};

TEST_F(ReaderTest, LookupsIgnoreCaseAndReportInsertionPositions) {
    EXPECT_EQ(ArchiveEntrySize("a.pic"), 100);
    EXPECT_EQ(ArchiveEntrySize("B.Dat"), 50);
    EXPECT_EQ(ArchiveEntrySize("note"), 7);
    const ArchiveLookup found = ArchiveFind("b.dat");
    EXPECT_TRUE(found.found);
    // NOTE is 0, B.DAT 1 and A.PIC 2.
    EXPECT_EQ(found.index, 1);
    // "A" sorts before every entry (no extension, before "NOTE"): absent, inserted first.
    const ArchiveLookup before = ArchiveFind("A");
    EXPECT_FALSE(before.found);
    EXPECT_EQ(before.index, 0);
    // Past the last entry the insertion position equals the count, which is no valid index: test
    // found before using it.
    EXPECT_EQ(ArchiveFind("Z.ZON").index, 3);
    EXPECT_EQ(ArchiveEntrySize("A"), 0);
    EXPECT_EQ(ArchiveEntrySize("ABCDEFGHIJKL.PIC"), 0);  // 16 characters cannot be stored
    EXPECT_EQ(ArchiveEntrySize(nullptr), 0);
}

TEST_F(ReaderTest, ReadsAreUnscrambledAndCutAtTheEntrysEnd) {
    std::uint8_t buffer[200];
    // Marks untouched bytes. 0xEE is 238, while pic holds only 1 to 100. From 60 there are 100 -
    // 60 = 40 bytes left, so buffer[40] must keep its mark.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(ArchiveRead("A.PIC", 60, 100, buffer), 40);
    EXPECT_TRUE(std::equal(pic.begin() + 60, pic.end(), buffer));
    EXPECT_EQ(buffer[40], 0xEE);  // nothing past the cut
    // A start at the very end, a negative start, a zero length and an absent name give the same 0,
    // so the result alone does not tell them apart.
    EXPECT_EQ(ArchiveRead("A.PIC", 100, 10, buffer), 0);
    EXPECT_EQ(ArchiveRead("A.PIC", -1, 10, buffer), 0);
    EXPECT_EQ(ArchiveRead("A.PIC", 0, 0, buffer), 0);
    EXPECT_EQ(ArchiveRead("MISSING", 0, 10, buffer), 0);
    // Each read positions the file itself.
    EXPECT_EQ(ArchiveRead("note", 0, 100, buffer), 7);
    EXPECT_TRUE(std::equal(note.begin(), note.end(), buffer));
    // 49 is the last of 50 bytes, so one of the five asked for is delivered.
    EXPECT_EQ(ArchiveRead("B.DAT", 49, 5, buffer), 1);
    EXPECT_EQ(buffer[0], dat[49]);
}

TEST_F(ReaderTest, CloseAndFailedOpenLeaveNoEntries) {
    ArchiveClose();
    EXPECT_EQ(ArchiveEntrySize("A.PIC"), 0);
    // Opened again so that the failing open below has entries to drop: a failed open does not keep
    // the earlier archive.
    ASSERT_EQ(ArchiveOpen(file.c_str()), 1);
    EXPECT_EQ(ArchiveOpen((dir / "MISSING.DAT").c_str()), 0);
    std::uint8_t buffer[4];
    EXPECT_EQ(ArchiveRead("A.PIC", 0, 4, buffer), 0);
    ArchiveClose();
    ArchiveClose();  // twice is harmless
}

// Add-ons: an entry replaces the base's of that name, new ones are added, the last
// add-on wins; each is checked as the base is, and reads stop at its own entry's end.
TEST_F(ReaderTest, AddOnsReplaceAndAddEntriesTheLastOneWinning) {
    const Bytes small = Counting(5, 40), extra = Counting(9, 90), last = Counting(3, 150);
    const std::string first = dir / "ADD1.DAT", second = dir / "ADD2.DAT", broken = dir / "BAD.DAT";
    Bytes data = Scrambled(small);
    const Bytes e = Scrambled(extra);
    data.insert(data.end(), e.begin(), e.end());
    // 12 + 5 = 17 starts C.ZON, and 17 + 9 = 26 = 12 + 14 is the directory.
    WriteBytes(first, RawArchive(ARCHIVE_MAGIC, 2, 12 + 14, data, {{"A.PIC", 12, 5}, {"C.ZON", 17, 9}}));
    WriteBytes(second, RawArchive(ARCHIVE_MAGIC, 1, 12 + 3, Scrambled(last), {{"C.ZON", 12, 3}}));
    // An entry that runs past the data area: refused like a base archive with one.
    WriteBytes(broken, RawArchive(ARCHIVE_MAGIC, 1, 12 + 3, Scrambled(last), {{"D.PIC", 12, 400}}));

    ASSERT_EQ(ArchiveAddOn(first.c_str()), 1);
    std::uint8_t buffer[200];
    EXPECT_EQ(ArchiveEntrySize("a.pic"), 5);
    EXPECT_EQ(ArchiveRead("A.PIC", 0, 200, buffer), 5);  // the add-on's, cut at its end
    EXPECT_TRUE(std::equal(small.begin(), small.end(), buffer));
    EXPECT_EQ(ArchiveRead("B.DAT", 0, 50, buffer), 50);  // the base's, untouched
    EXPECT_TRUE(std::equal(dat.begin(), dat.end(), buffer));
    EXPECT_EQ(ArchiveRead("C.ZON", 0, 200, buffer), 9);  // added
    EXPECT_TRUE(std::equal(extra.begin(), extra.end(), buffer));

    ASSERT_EQ(ArchiveAddOn(second.c_str()), 1);
    EXPECT_EQ(ArchiveRead("C.ZON", 0, 200, buffer), 3);  // the last add-on wins
    EXPECT_TRUE(std::equal(last.begin(), last.end(), buffer));
    // The second add-on has no A.PIC, so the first one's still answers, ahead of the base's 100
    // bytes.
    EXPECT_EQ(ArchiveEntrySize("A.PIC"), 5);

    EXPECT_EQ(ArchiveAddOn(broken.c_str()), 0);
    // Fatal on null, because the next line builds a std::string from the pointer.
    ASSERT_NE(ArchiveAddOnProblem(), nullptr);
    EXPECT_NE(std::string(ArchiveAddOnProblem()).find("outside its data area"), std::string::npos);
    EXPECT_EQ(ArchiveEntrySize("D.PIC"), 0);
    EXPECT_EQ(ArchiveAddOn((dir / "MISSING.DAT").c_str()), 0);

    // Opening the base again drops the add-ons.
    ASSERT_EQ(ArchiveOpen(file.c_str()), 1);
    EXPECT_EQ(ArchiveEntrySize("A.PIC"), 100);
    EXPECT_EQ(ArchiveEntrySize("C.ZON"), 0);
}

TEST(NameOrder, GroupsByExtensionThenName) {
    std::vector<std::string> names = {"ZAV.ZON", "A.PIC",    "B.DAT", "NOTE", "X.TEX",
                                      "P.PAL",   "MATH.DAT", "_A",    "AB",   "A"};
    // ArchiveCompareNames gives a three-way result; testing it for < 0 makes the strict ordering
    // std::sort requires.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ArchiveCompareNames(a.c_str(), b.c_str()) < 0; });
    // The extension decides before the name: P.PAL comes before A.PIC because PAL sorts before
    // PIC.
    const std::vector<std::string> expected = {"_A",       "A",     "AB",    "NOTE",  "B.DAT",
                                               "MATH.DAT", "P.PAL", "A.PIC", "X.TEX", "ZAV.ZON"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ArchiveCompareNames("math.dat", "MATH.DAT"), 0);
    EXPECT_LT(ArchiveCompareNames("_", "A"), 0);  // compared as lower case, '_' < 'a'
}

struct Malformed {
    // Shown by SCOPED_TRACE to tell which case failed.
    const char* what;
    Bytes bytes;
};

Bytes Valid(std::int32_t count, std::int32_t directoryOffset, std::vector<RawEntry> entries,
            const char* magic = ARCHIVE_MAGIC) {
    // Fills the gap between header and directory: an offset of 22 gives 10 bytes. The max keeps an
    // offset below 12 from turning into a huge unsigned size. Only this layout is made consistent;
    // count and entries go in as given, so they may still be wrong.
    const Bytes data(static_cast<std::size_t>(std::max(0, directoryOffset - 12)), 0x11);
    return RawArchive(magic, count, directoryOffset, data, entries);
}

TEST(ArchiveOpenRejects, MalformedFilesWithoutReadingOutOfBounds) {
    const char dt2[4] = {'D', 'T', '2', '\0'};
    const char dt1x[4] = {'D', 'T', '1', 'X'};
    // Two entries need 22 + 48 = 70 bytes, but the file ends at 22 + 24 = 46.
    Bytes shortDirectory = Valid(2, 22, {{"A", 12, 10}});  // second entry missing
    Bytes truncatedHeader = Valid(0, 12, {});
    // Ends inside the count field, which covers bytes 4 to 7.
    truncatedHeader.resize(7);
    // With the directory at 22 the data area is bytes 12 to 21, so size 11 from 12 ends one byte
    // too far. In the overflow case the 32-bit sum is 0xFFFFFFE0, or -32 when signed, which a
    // plain comparison with the directory offset would let through.
    const std::vector<Malformed> cases = {
        {"magic DT2", Valid(1, 22, {{"A", 12, 10}}, dt2)},
        {"magic without its zero", Valid(1, 22, {{"A", 12, 10}}, dt1x)},
        {"negative count", Valid(-1, 22, {{"A", 12, 10}})},
        {"count far beyond the file", Valid(0x7FFFFFFF, 22, {{"A", 12, 10}})},
        {"directory past the end", shortDirectory},
        {"directory offset past the end", RawArchive(ARCHIVE_MAGIC, 1, 5000, Bytes(10), {{"A", 12, 10}})},
        {"directory offset inside the header", RawArchive(ARCHIVE_MAGIC, 1, 4, {}, {{"A", 12, 10}})},
        {"negative directory offset", RawArchive(ARCHIVE_MAGIC, 0, -8, {}, {})},
        {"entry before the data area", Valid(1, 22, {{"A", 4, 10}})},
        {"entry past the data area", Valid(1, 22, {{"A", 12, 11}})},
        {"entry inside the directory", Valid(1, 22, {{"A", 22, 4}})},
        {"negative size", Valid(1, 22, {{"A", 12, -1}})},
        {"offset plus size overflows", Valid(1, 22, {{"A", 0x7FFFFFF0, 0x7FFFFFF0}})},
        {"header cut short", truncatedHeader},
        {"empty file", {}},
    };
    ScratchDir dir;
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir / "BAD.DAT";
        WriteBytes(file, c.bytes);
        EXPECT_EQ(ArchiveOpen(file.c_str()), 0);
        std::uint8_t buffer[16];
        // A refused archive must leave nothing to find, even where its directory held an A.
        EXPECT_EQ(ArchiveRead("A", 0, 16, buffer), 0);
        EXPECT_EQ(ArchiveEntrySize("A"), 0);
    }
    // The smallest sound archives are accepted: empty, and one entry that fills the data area.
    WriteBytes(dir / "OK.DAT", Valid(0, 12, {}));
    EXPECT_EQ(ArchiveOpen((dir / "OK.DAT").c_str()), 1);
    // 12 + 10 = 22 touches the directory without entering it; one byte more is refused above.
    WriteBytes(dir / "OK.DAT", Valid(1, 22, {{"A", 12, 10}}));
    EXPECT_EQ(ArchiveOpen((dir / "OK.DAT").c_str()), 1);
    EXPECT_EQ(ArchiveEntrySize("a"), 10);
    ArchiveClose();
}

TEST(ArchiveNames, UnterminatedNameFieldIsNeverReadPastItsSixteenBytes) {
    ScratchDir dir;
    const std::string file = dir / "T.DAT";
    WriteBytes(file, Valid(1, 22, {{"ABCDEFGHIJKLMNOP", 12, 10}}));
    ASSERT_EQ(ArchiveOpen(file.c_str()), 1);
    // The name fills its field, so the bytes after it are the entry's offset. The archive still
    // opens, but neither the first 15 characters nor all 16 find the entry.
    EXPECT_EQ(ArchiveEntrySize("ABCDEFGHIJKLMNO"), 0);
    EXPECT_EQ(ArchiveEntrySize("ABCDEFGHIJKLMNOP"), 0);
    ArchiveClose();
}

}  // namespace

namespace {

// Entries larger than their kind can need are refused when the archive (or an add-on) is
// opened, before anything is read, with the entry's name; one byte less opens. The data
// areas are holes in the files.
TEST(ArchiveOpenRejects, EntriesLargerThanTheirKindCanNeedByName) {
    struct Case {
        const char* name;
        // The largest size still accepted; 64 bits leave room for limit + 1.
        std::int64_t limit;
        const char* what;
    } cases[] = {
        {"BIG.ZON", ZONE_SIZE_MAX, "more than a zone can need"},
        {"big.tex", TEX_SIZE_MAX, "more than a texture can need"},
        {"BIG.PIC", PIC_SIZE_MAX, "more than a picture can need"},
        {"BIG.PAL", PAL_SIZE_MAX, "more than a palette can need"},
        {"TOUR.TXT", ENTRY_SIZE_MAX, "more than any entry can need"},
    };
    ScratchDir dir;
    const std::string base = dir / "BASE.DAT", addOn = dir / "ADD.DAT";
    // An empty base, so an entry found after a refused add-on could only have come from that
    // add-on.
    WriteSparseArchive(base, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArchiveEntrySizeLimit(c.name), c.limit);
        WriteSparseArchive(addOn, {{c.name, c.limit}});
        EXPECT_EQ(ArchiveOpen(addOn.c_str()), 1);
        EXPECT_EQ(ArchiveEntrySize(c.name), c.limit);
        WriteSparseArchive(addOn, {{c.name, c.limit + 1}});
        EXPECT_EQ(ArchiveOpen(addOn.c_str()), 0);
        // Holds no file name: the text starts at "has" so that a caller can put the name in front.
        const std::string refusal = std::string("has an entry ") + c.name + " of " + std::to_string(c.limit + 1) +
                                    " bytes, " + c.what + " (" + std::to_string(c.limit) + ")";
        ASSERT_NE(ArchiveOpenProblem(), nullptr);
        EXPECT_EQ(ArchiveOpenProblem(), refusal);
        // The refused open above left no archive, so the base has to be opened before the add-on
        // is tried.
        ASSERT_EQ(ArchiveOpen(base.c_str()), 1);
        EXPECT_EQ(ArchiveAddOn(addOn.c_str()), 0);
        ASSERT_NE(ArchiveAddOnProblem(), nullptr);
        EXPECT_EQ(ArchiveAddOnProblem(), refusal);
        EXPECT_EQ(ArchiveEntrySize(c.name), 0);
    }
    // The largest an entry can be: 2 GB.
    WriteSparseArchive(addOn, {{"A.ZON", 10}, {"HUGE.ZON", 0x7FFFFF00}});
    // The sound A.ZON comes first, so the check has to go on to later entries and name the one at
    // fault.
    EXPECT_EQ(ArchiveOpen(addOn.c_str()), 0);
    EXPECT_TRUE(std::string(ArchiveOpenProblem()).starts_with("has an entry HUGE.ZON of 2147483392 bytes"));
    ArchiveClose();
}

}  // namespace
