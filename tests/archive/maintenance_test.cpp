/*
 * Exercises the archive maintenance calls on real files in a scratch directory: create, add,
 * delete, extract, list, verify, and whole-archive read and write. A test typically writes its
 * inputs, changes the archive through one call, then checks the result by listing, by raw bytes
 * and sometimes through the separate ArchiveOpen/ArchiveRead reader. Expected numbers follow from
 * the file layout: a 12-byte header, the data area, then 24 bytes of directory per entry. Refused
 * or abandoned changes are checked by comparing the whole archive with a copy taken beforehand.
 * Damaged archives are built byte by byte, because the normal calls refuse to produce them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <tuple>

#include "archive/maintenance.h"
#include "fixtures/scratch.h"

namespace {

// The value wraps at 256 and 13 is odd, so the bytes run through 256 different values before
// repeating. Pattern(4, 1) gives 1, 14, 27, 40. Different seeds start at different values, so
// entries made with different seeds can be told apart.
Bytes Pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13);
    return b;
}

// Keeps the directory's own order, so comparing the result with a list checks the sorting as well
// as the names.
std::vector<std::string> Names(const std::vector<ArchiveEntry>& directory) {
    std::vector<std::string> names;
    for (const ArchiveEntry& e : directory) names.push_back(ArchiveEntryName(e));
    return names;
}

// The scratch directory has to be declared before the archive path, whose initializer uses it. The
// path alone is set up here: no archive exists until a test makes one, which lets tests start from
// the missing-archive case.
struct MaintenanceTest : ::testing::Test {
    ScratchDir dir;
    std::string archive = dir / "T.DAT";

    // Returns the path so that the call can sit inside an argument list: the input is on disk
    // before the archive call runs. The file stays in the scratch directory, where FileCount
    // counts it and later steps can add it again. Writing the same name again replaces the
    // contents.
    std::string File(const std::string& name, const Bytes& bytes) {
        WriteBytes(dir / name, bytes);
        return dir / name;
    }
    // Uses EXPECT rather than ASSERT because a gtest ASSERT returns without a value and cannot
    // stand in a function that returns one. After a failed listing the test carries on with
    // whatever the directory holds.
    std::vector<ArchiveEntry> List() {
        std::vector<ArchiveEntry> directory;
        EXPECT_TRUE(ArchiveListFile(archive, directory).ok());
        return directory;
    }
    // Only the archive and the given files are in the directory: no working copy left behind.
    std::size_t FileCount() {
        // Input files count too, so expected totals must include them: adding one file to a new
        // archive gives 2.
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++n;
        return n;
    }
};

TEST_F(MaintenanceTest, AddingToAMissingArchiveCreatesItWithTheEntryAtTwelve) {
    const Bytes math = Pattern(16384, 3);
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("math.dat", math)}).ok());
    // 12 bytes of header, 16384 of data and 24 for the single directory entry make 16420.
    EXPECT_EQ(std::filesystem::file_size(archive), 16420u);
    const std::vector<ArchiveEntry> directory = List();
    ASSERT_EQ(directory.size(), 1u);
    EXPECT_STREQ(directory[0].name, "MATH.DAT");
    EXPECT_EQ(directory[0].offset, 12);
    EXPECT_EQ(directory[0].size, 16384);
    // The reader sees the same bytes, unscrambled; on disk they are scrambled.
    ASSERT_EQ(ArchiveOpen(archive.c_str()), 1);
    Bytes back(16384);
    // Asks for more than the entry holds. The read must stop at the entry's 16384 bytes, which is
    // also all the room the buffer has.
    EXPECT_EQ(ArchiveRead("math.dat", 0, 20000, back.data()), 16384);
    EXPECT_EQ(back, math);
    ArchiveClose();
    const Bytes raw = ReadBytes(archive);
    // The first data byte follows the 12-byte header. The next check rules out a zero key, with
    // which scrambled and plain bytes would be equal and this comparison would prove nothing.
    EXPECT_EQ(raw[12], math[0] ^ ARCHIVE_KEY);
    EXPECT_NE(ARCHIVE_KEY, 0);
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(MaintenanceTest, DeletingTheFirstEntryMovesTheRestDown) {
    const Bytes b = Pattern(50, 9);
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("A", Pattern(100, 1)), File("B", b)}).ok());
    std::vector<ArchiveEntry> directory = List();
    ASSERT_EQ(directory.size(), 2u);
    EXPECT_EQ(directory[0].offset, 12);
    EXPECT_EQ(directory[1].offset, 112);
    // The lower-case name must find the entry stored as "A".
    ASSERT_TRUE(ArchiveDeleteEntries(archive, {"a"}).ok());
    // With A's 100 bytes and its directory entry gone, 12 + 50 + 24 = 86 bytes remain, so the file
    // really shrinks and leaves no hole.
    EXPECT_EQ(std::filesystem::file_size(archive), 86u);
    directory = List();
    ASSERT_EQ(directory.size(), 1u);
    EXPECT_STREQ(directory[0].name, "B");
    EXPECT_EQ(directory[0].offset, 12);
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(ReadArchiveFile(archive, members).ok());
    EXPECT_EQ(members[0].data, b);
    std::vector<std::string> problems;
    ASSERT_TRUE(ArchiveVerifyFile(archive, problems).ok());
    EXPECT_TRUE(problems.empty());
}

TEST_F(MaintenanceTest, DirectoryStaysInNameOrderWhateverTheOrderOfAdding) {
    // Not plain alphabetical order, which would put A.PIC first: the name without an extension
    // leads, then DAT comes before PIC.
    const std::vector<std::string> expected = {"NOTE", "B.DAT", "A.PIC"};
    for (const auto& order :
         std::vector<std::vector<std::string>>{{"A.PIC", "B.DAT", "NOTE"}, {"NOTE", "A.PIC", "B.DAT"}}) {
        // The second round must start from a missing archive again, or its names would be refused
        // as duplicates.
        std::filesystem::remove(archive);
        // One call per name, so every addition has to find its place in a directory that is
        // already on disk.
        for (const std::string& name : order) ASSERT_TRUE(ArchiveAddFiles(archive, {File(name, Pattern(5, 1))}).ok());
        // Entry 2 is A.PIC. Added first, its data starts at 12; added after the 5 bytes of NOTE,
        // it starts at 17. Sorting the directory must not move data.
        EXPECT_EQ(Names(List()), expected);
        // Data stays in the order of adding.
        EXPECT_EQ(List()[2].offset, order[0] == "A.PIC" ? 12 : 17);
    }
}

TEST_F(MaintenanceTest, RefusedChangesLeaveTheArchiveAsItWas) {
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("x.pic", Pattern(30, 2))}).ok());
    const Bytes before = ReadBytes(archive);
    // 16 characters, one more than fits in the 16-byte name field beside its terminating zero.
    const std::string longName = File("ABCDEFGHIJKL.PIC", Pattern(3, 1));
    struct Case {
        const char* what;
        std::function<ArchiveResult()> change;
        ArchiveFault fault;
    };
    // The lambdas run in the loop below, so the input files are written at that point. INPUT is
    // expected where names or entries rule the change out, REQUEST where a path given by the
    // caller cannot be used.
    const std::vector<Case> cases = {
        {"same name in another case", [&] { return ArchiveAddFiles(archive, {File("X.Pic", Pattern(4, 4))}); },
         ArchiveFault::INPUT},
        {"a good file before a duplicate",
         [&] {
             // NEW alone would be accepted. The call must still fail as a whole, without keeping
             // the part that succeeded.
             return ArchiveAddFiles(archive, {File("NEW", Pattern(4, 4)), File("X.PIC", Pattern(4, 4))});
         },
         ArchiveFault::INPUT},
        {"name longer than 15", [&] { return ArchiveAddFiles(archive, {longName}); }, ArchiveFault::INPUT},
        {"missing file", [&] { return ArchiveAddFiles(archive, {dir / "NOPE"}); }, ArchiveFault::REQUEST},
        {"a directory", [&] { return ArchiveAddFiles(archive, {dir.path.string()}); }, ArchiveFault::REQUEST},
        {"deleting an absent entry after a present one",
         [&] {
             // X.PIC can be deleted, but the absent Y must undo that too.
             return ArchiveDeleteEntries(archive, {"X.PIC", "Y"});
         },
         ArchiveFault::INPUT},
        {"creating over it", [&] { return ArchiveCreateFile(archive); }, ArchiveFault::REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveResult r = c.change();
        EXPECT_EQ(r.fault, c.fault) << r.message;
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(ReadBytes(archive), before);
    }
    // FileCount would not help here, since the cases leave their own input files behind; the name
    // of a working copy is looked for instead.
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(MaintenanceTest, AnUncommittedChangeNeverTouchesTheArchive) {
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("A", Pattern(100, 1)), File("B", Pattern(50, 2))}).ok());
    const Bytes before = ReadBytes(archive);
    const std::size_t files = FileCount();
    {
        // The inner scope matters: the update is never committed, and its end must remove the
        // working copy. The count starts at 3 (A, B and the archive), is 5 inside the scope, and
        // drops to 4 when only the new file C remains.
        ArchiveUpdate update;
        ASSERT_TRUE(ArchiveOpenForUpdate(update, archive).ok());
        ASSERT_TRUE(ArchiveAddFile(update, File("C", Pattern(10, 3))).ok());
        ASSERT_TRUE(ArchiveDeleteEntry(update, "A").ok());
        EXPECT_EQ(ReadBytes(archive), before);  // the changes live in the working copy
        EXPECT_EQ(FileCount(), files + 2);      // the new file and the working copy
    }                                           // abandoned, as when the tool is interrupted before the rename
    EXPECT_EQ(ReadBytes(archive), before);
    EXPECT_EQ(FileCount(), files + 1);
    ASSERT_EQ(ArchiveOpen(archive.c_str()), 1);
    EXPECT_EQ(ArchiveEntrySize("A"), 100);
    // A size of 0 is what the reader gives for a name that is not in the archive.
    EXPECT_EQ(ArchiveEntrySize("C"), 0);
    ArchiveClose();
}

TEST_F(MaintenanceTest, ExtractedEntriesReAddToTheSameScrambledBytes) {
    const Bytes data = Pattern(5000, 7);  // more than one copy chunk
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("big.pic", data)}).ok());
    std::filesystem::create_directory(dir.path / "out");
    const std::string out = (dir.path / "out").string();
    WriteBytes(out + "/BIG.PIC", Bytes(9000, 0xEE));  // longer file already there: replaced whole
    // Asked for in lower case, the entry is written under its stored upper-case name.
    ASSERT_TRUE(ArchiveExtractEntries(archive, {"big.pic"}, out).ok());
    EXPECT_EQ(ReadBytes(out + "/BIG.PIC"), data);
    const std::string copy = dir / "COPY.DAT";
    ASSERT_TRUE(ArchiveAddFiles(copy, {out + "/BIG.PIC"}).ok());
    // Equal files mean that the data, its scrambling, the offsets and the stored name all survive
    // the round trip, although one archive was made from "big.pic" and the other from "BIG.PIC".
    EXPECT_EQ(ReadBytes(copy), ReadBytes(archive));
}

TEST_F(MaintenanceTest, ExtractRefusesNamesThatLeaveTheTargetDirectory) {
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("X", Pattern(4, 1))}).ok());
    std::filesystem::create_directory(dir.path / "out");
    // Covers parent and absolute paths, both kinds of slash, the dot names, the empty name, and
    // control characters (escape, newline, delete).
    for (const char* name : {"../x", "/etc/x", "a/b", "..", ".", "a\\b", "", "A\x1B[2J", "B\n", "C\x7F"}) {
        SCOPED_TRACE(name);
        const ArchiveResult r = ArchiveExtractEntries(archive, {name}, (dir.path / "out").string());
        // REQUEST shows that the name itself was refused. A plain name that is merely absent gives
        // INPUT, as the last check of this test shows.
        EXPECT_EQ(r.fault, ArchiveFault::REQUEST);
        EXPECT_NE(r.message.find("not a plain file name"), std::string::npos) << r.message;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "out"));
    // The input file X already lies in the parent directory, so finding it would say nothing about
    // "../x"; a leftover temporary file beside it would.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "X.tmp0"));
    EXPECT_EQ(ArchiveExtractEntries(archive, {"MISSING"}, (dir.path / "out").string()).fault, ArchiveFault::INPUT);
}

// Plain files are written only into a plain directory of the user's: not into /dev, a
// directory of devices, FIFOs or sockets, nor a file.
TEST_F(MaintenanceTest, ExtractRefusesOutputDirectoriesThatAreNotPlain) {
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("X", Pattern(4, 1))}).ok());
    namespace fs = std::filesystem;
    fs::create_directory(dir.path / "fifos");
    // A single FIFO is enough to make the directory count as not plain.
    ASSERT_EQ(mkfifo((dir.path / "fifos/pipe").c_str(), 0600), 0);
    WriteBytes(dir / "file", Bytes{1});
    fs::create_directory(dir.path / "plain");
    fs::create_directory_symlink(dir.path / "plain", dir.path / "link");
    struct Case {
        std::string directory;
        const char* why;
    } refused[] = {
        {"/dev", "it is not a plain directory"},
        {(dir.path / "fifos").string(), "it is not a plain directory"},
        {(dir.path / "file").string(), "is not a directory"},
        {(dir.path / "missing").string(), "No such file or directory"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.directory);
        const ArchiveResult r = ArchiveExtractEntries(archive, {"X"}, c.directory);
        EXPECT_EQ(r.fault, ArchiveFault::REQUEST);
        // Position 0 means that the message must begin with this text and name the refused
        // directory; the reason may follow anywhere after it.
        EXPECT_EQ(r.message.find("refusing to extract into " + c.directory + ": "), 0u) << r.message;
        EXPECT_NE(r.message.find(c.why), std::string::npos) << r.message;
        EXPECT_FALSE(fs::exists(fs::path(c.directory) / "X"));
    }
    EXPECT_EQ(fs::directory_iterator(dir.path / "fifos")->path().filename(), "pipe");
    // A directory of someone else's.
    fs::create_directory(dir.path / "theirs");
    // Only root can normally give a directory away, so for other users this check is skipped
    // rather than failed.
    if (geteuid() == 0 && chown((dir.path / "theirs").c_str(), 12345, 12345) == 0) {
        const ArchiveResult r = ArchiveExtractEntries(archive, {"X"}, (dir.path / "theirs").string());
        EXPECT_EQ(r.fault, ArchiveFault::REQUEST);
        EXPECT_NE(r.message.find("is not the user's directory"), std::string::npos) << r.message;
    }
    // The user's own directories, also through a link.
    for (const char* ok : {"plain", "link"}) {
        // The second round goes through the link and finds the X extracted by the first, so
        // replacing an existing file is allowed here as well.
        EXPECT_TRUE(ArchiveExtractEntries(archive, {"X"}, (dir.path / ok).string()).ok()) << ok;
        EXPECT_EQ(ReadBytes((dir.path / "plain/X").string()), Pattern(4, 1)) << ok;
    }
}

TEST_F(MaintenanceTest, WholeArchivesWriteAndReadInOneStep) {
    const std::vector<ArchiveMember> members = {
        {"zav.zon", Pattern(40, 1)}, {"MATH.DAT", Pattern(20, 2)}, {"help", {}}};
    ASSERT_TRUE(WriteArchiveFile(archive, members).ok());
    std::vector<ArchiveMember> back;
    ASSERT_TRUE(ReadArchiveFile(archive, back).ok());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].name, "HELP");
    EXPECT_TRUE(back[0].data.empty());
    EXPECT_EQ(back[1].name, "MATH.DAT");
    EXPECT_EQ(back[1].data, members[1].data);
    EXPECT_EQ(back[2].name, "ZAV.ZON");
    // ZAV.ZON was given first, so its data comes first although its directory entry is last.
    EXPECT_EQ(List()[2].offset, 12);  // data in the order given
    std::vector<std::string> problems;
    ASSERT_TRUE(ArchiveVerifyFile(archive, problems).ok());
    EXPECT_TRUE(problems.empty());
    // A refused list replaces nothing.
    const Bytes before = ReadBytes(archive);
    // The two names differ only in case and therefore count as duplicates; the next line tries an
    // empty name. Both must leave the archive written above in place.
    EXPECT_EQ(WriteArchiveFile(archive, {{"A", {}}, {"a", {}}}).fault, ArchiveFault::INPUT);
    EXPECT_EQ(WriteArchiveFile(archive, {{"", {}}}).fault, ArchiveFault::INPUT);
    EXPECT_EQ(ReadBytes(archive), before);
}

// Hand-made directories for verify: the names, offsets and sizes given, data area of `area` bytes.
Bytes Layout(std::int32_t area, const std::vector<std::tuple<std::string, std::int32_t, std::int32_t>>& entries) {
    // Writes the magic, the entry count, the directory's offset (12 + area), the filler data and
    // then the entries exactly as given. Nothing is checked or sorted, so overlaps, gaps and bad
    // names can be produced on purpose.
    Bytes out(ARCHIVE_MAGIC, ARCHIVE_MAGIC + 4);
    PutLe32(out, static_cast<std::int32_t>(entries.size()));
    PutLe32(out, 12 + area);
    out.resize(out.size() + static_cast<std::size_t>(area), 0x33);
    for (const auto& [name, offset, size] : entries) {
        char field[16] = {};
        // Copies at most 16 bytes into a zeroed field. A shorter name ends in zeros, while a
        // 16-character one fills the field and has no terminator, which the "unterminated" case
        // relies on.
        std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 16));
        out.insert(out.end(), field, field + 16);
        PutLe32(out, offset);
        PutLe32(out, size);
    }
    return out;
}

// An empty entry may lie anywhere in the data area, even within another entry's bytes:
// deleting that entry leaves the empty one where the removed bytes began, still inside.
TEST_F(MaintenanceTest, DeletingAnEntryKeepsAnEmptyEntryWithinItInTheDataArea) {
    // B is empty and sits at 15, inside A's range of 12 to 19. Once A's 8 bytes are gone the data
    // area is empty, and B must move to 12, as 15 would now lie beyond its end.
    WriteBytes(archive, Layout(8, {{"A", 12, 8}, {"B", 15, 0}}));
    std::vector<std::string> problems;
    ASSERT_TRUE(ArchiveVerifyFile(archive, problems).ok());
    ASSERT_TRUE(problems.empty());
    ASSERT_TRUE(ArchiveDeleteEntries(archive, {"A"}).ok());
    const std::vector<ArchiveEntry> directory = List();
    ASSERT_EQ(directory.size(), 1u);
    EXPECT_EQ(directory[0].offset, 12);
    EXPECT_EQ(directory[0].size, 0);
    ASSERT_TRUE(ArchiveVerifyFile(archive, problems).ok());
    EXPECT_TRUE(problems.empty());
}

TEST_F(MaintenanceTest, VerifyNamesEveryBrokenRuleAndUpdatesRefuseDamage) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> fragments;  // one per expected problem
    };
    const char dt2[4] = {'D', 'T', '2', 0};
    Bytes badMagic = Layout(0, {});
    std::memcpy(badMagic.data(), dt2, 4);
    // The directory starts at 22 and its two entries need 48 bytes, up to 70. Cutting 10 bytes
    // ends the file at 60, in the middle of the second entry.
    Bytes cutShort = Layout(10, {{"A", 12, 10}, {"B", 22, 0}});
    cutShort.resize(cutShort.size() - 10);
    // Each layout breaks one rule in a data area starting at 12. In "gap", A ends at 22 and B
    // starts at 32, leaving 10 bytes unowned. In "outside", B runs to 50 while the area ends at
    // 42; it also shares bytes with A, yet a single problem is expected.
    const std::vector<Case> cases = {
        {"sound", Layout(30, {{"A", 12, 10}, {"B", 22, 20}}), {}},
        {"out of order", Layout(30, {{"B", 12, 10}, {"A", 22, 20}}), {"out of name order"}},
        {"repeated", Layout(30, {{"A", 12, 10}, {"a", 22, 20}}), {"repeats"}},
        {"overlap", Layout(30, {{"A", 12, 20}, {"B", 22, 20}}), {"overlap"}},
        {"gap", Layout(30, {{"A", 12, 10}, {"B", 32, 10}}), {"10 bytes of the data area belong to no entry"}},
        {"outside", Layout(30, {{"A", 12, 30}, {"B", 40, 10}}), {"lies outside the data area"}},
        {"unterminated", Layout(10, {{"ABCDEFGHIJKLMNOP", 12, 10}}), {"terminating zero"}},
        {"bad magic", badMagic, {"magic"}},
        {"directory past the end", cutShort, {"past the end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes& bytes = c.bytes;
        const std::vector<std::string>& fragments = c.fragments;
        WriteBytes(archive, bytes);
        std::vector<std::string> problems;
        // Verify succeeds even on a damaged archive: the result tells whether the check could run,
        // and the damage is reported in the list. A missing file, tried at the end, is a fault.
        ASSERT_TRUE(ArchiveVerifyFile(archive, problems).ok());
        ASSERT_EQ(problems.size(), fragments.size()) << (problems.empty() ? "" : problems[0]);
        for (std::size_t i = 0; i < fragments.size(); ++i)
            EXPECT_NE(problems[i].find(fragments[i]), std::string::npos) << problems[i];
        if (!fragments.empty()) {
            // Adding must refuse a damaged archive and leave its bytes as they are, rather than
            // carry the damage into a new copy.
            const ArchiveResult r = ArchiveAddFiles(archive, {File("NEW", Pattern(3, 3))});
            EXPECT_EQ(r.fault, ArchiveFault::INPUT) << r.message;
            EXPECT_EQ(ReadBytes(archive), bytes);
        }
    }
    std::vector<std::string> problems;
    EXPECT_EQ(ArchiveVerifyFile(dir / "MISSING", problems).fault, ArchiveFault::REQUEST);
}

TEST_F(MaintenanceTest, OnlyAMissingOrEmptyFileBecomesANewArchive) {
    WriteBytes(archive, {});
    ASSERT_TRUE(ArchiveAddFiles(archive, {File("A", Pattern(3, 1))}).ok());
    EXPECT_EQ(Names(List()), std::vector<std::string>{"A"});
    // A short file that is not an archive keeps its bytes.
    const Bytes note = {'h', 'e', 'l', 'l', 'o', '\n'};
    WriteBytes(archive, note);
    // Uses the input file A left by the first half of the test, so the refusal can only come from
    // the archive's contents.
    EXPECT_EQ(ArchiveAddFiles(archive, {dir / "A"}).fault, ArchiveFault::INPUT);
    EXPECT_EQ(ReadBytes(archive), note);
}

}  // namespace

namespace {

// Every byte of the header and directory of a sound archive, set to a few telling values:
// no operation reads out of bounds, a refused change leaves the file alone, and an accepted
// one yields a sound archive.
TEST_F(MaintenanceTest, DamagedHeadersAndDirectoriesAreHandledSafely) {
    ASSERT_TRUE(
        WriteArchiveFile(archive, {{"A.PIC", Pattern(30, 1)}, {"B.DAT", Pattern(20, 2)}, {"NOTE", Pattern(10, 3)}})
            .ok());
    const Bytes sound = ReadBytes(archive);
    const std::string extra = File("EXTRA", Pattern(5, 4));
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < 12; ++i) positions.push_back(i);
    // The entries hold 30 + 20 + 10 bytes from offset 12, so the directory starts at 72. The data
    // between is skipped, as the damage under test is in the header and directory.
    for (std::size_t i = 72; i < sound.size(); ++i) positions.push_back(i);
    // Some values equal the byte already there, or change it harmlessly, so a variant may still be
    // sound. That is why both outcomes of the add are handled below.
    for (const std::size_t at : positions)
        for (const std::uint8_t value : {0x00, 0xFF, 0x80, 0x0C, static_cast<int>(sound[at]) ^ 1}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int(value));
            Bytes damaged = sound;
            damaged[at] = value;
            WriteBytes(archive, damaged);
            std::vector<std::string> problems;
            EXPECT_TRUE(ArchiveVerifyFile(archive, problems).ok());
            std::vector<ArchiveEntry> directory;
            // The results of this call and of ReadArchiveFile are ignored on purpose: either may
            // fail on damage, and what matters is that they return.
            ArchiveListFile(archive, directory);
            std::vector<ArchiveMember> members;
            ReadArchiveFile(archive, members);
            if (ArchiveOpen(archive.c_str())) {
                // The request never exceeds these 64 bytes, whatever size a damaged directory
                // claims for the entry.
                std::uint8_t buffer[64];
                for (const char* name : {"A.PIC", "B.DAT", "NOTE"}) ArchiveRead(name, 0, 64, buffer);
            }
            ArchiveClose();
            // Add and verify must agree: an accepted change requires that verify found no problem
            // beforehand and finds none afterwards, and a refusal requires that it found at least
            // one.
            if (ArchiveAddFiles(archive, {extra}).ok()) {
                EXPECT_TRUE(problems.empty()) << problems.front();
                ASSERT_TRUE(ArchiveVerifyFile(archive, problems).ok());
                EXPECT_TRUE(problems.empty()) << problems.front();
            } else {
                EXPECT_FALSE(problems.empty());
                EXPECT_EQ(ReadBytes(archive), damaged);
            }
        }
}

}  // namespace

namespace {

TEST_F(MaintenanceTest, AFullDirectoryRefusesOneMore) {
    std::vector<ArchiveMember> members;
    // Fills the directory to its limit with the names E0, E1 and so on, one byte of data each; the
    // byte wraps after 255.
    for (int i = 0; i < ARCHIVE_UPDATE_ENTRIES; ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'E');
        members.push_back({name, {static_cast<std::uint8_t>(i)}});
    }
    ASSERT_TRUE(WriteArchiveFile(archive, members).ok());
    members.push_back({"ONE.MORE", {}});
    // The limit holds for writing a whole archive in one step as well as for adding to an existing
    // one.
    EXPECT_EQ(WriteArchiveFile(dir / "OTHER.DAT", members).fault, ArchiveFault::INPUT);
    const ArchiveResult r = ArchiveAddFiles(archive, {File("LAST", Pattern(1, 1))});
    EXPECT_EQ(r.fault, ArchiveFault::INPUT);
    EXPECT_NE(r.message.find("full"), std::string::npos) << r.message;
    // Deleting one entry must free its place, so that the file refused above now fits and the
    // count returns to the limit. E77 exists only while the limit is at least 78.
    EXPECT_TRUE(ArchiveDeleteEntries(archive, {"E77"}).ok());
    EXPECT_TRUE(ArchiveAddFiles(archive, {dir / "LAST"}).ok());
    EXPECT_EQ(List().size(), static_cast<std::size_t>(ARCHIVE_UPDATE_ENTRIES));
}

}  // namespace
