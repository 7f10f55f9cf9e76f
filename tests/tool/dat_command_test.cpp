// zavtool dat, run as a program.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/archive.h"
#include "fixtures/scratch.h"

namespace {

// Runs the dat subcommands on small files in a scratch directory and compares exit status, output
// and archive bytes with the expected format. File makes the inputs, Dat runs the tool on them and
// ListedNames reads back the order of the entries. The sizes expected follow one rule: 12 bytes of
// header, then the data, then 24 bytes for each entry. googletest builds a new fixture for each
// test, so a test makes its own archive before it reads one.
struct DatCommandTest : ::testing::Test {
    ScratchDir dir;
    // Must stay below dir: members are set in the order they are declared, and this one uses dir.
    std::string archive = dir / "T.DAT";

    std::string File(const std::string& name, std::size_t size) {
        // The fill byte is the size modulo 256, so size 10 gives ten bytes of 10 and size 16384
        // gives zeros. The tests use this to recognise the data later.
        WriteBytes(dir / name, Bytes(size, static_cast<std::uint8_t>(size)));
        return Quote(dir / name);
    }
    RunResult Dat(const std::string& arguments) { return Zavtool("dat " + arguments); }
    // The names of `dat list`, one per line.
    std::vector<std::string> ListedNames() {
        const RunResult r = Dat("list " + Quote(archive));
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<std::string> names;
        // Reading ends at the first line that does not give a name and two numbers.
        std::istringstream lines(r.output);
        std::string name;
        long offset, size;
        while (lines >> name >> offset >> size) names.push_back(name);
        return names;
    }
};

TEST_F(DatCommandTest, CreateAddListMatchTheFormat) {
    ASSERT_EQ(Dat("create " + Quote(archive)).status, 0);
    EXPECT_EQ(std::filesystem::file_size(archive), 12u);
    ASSERT_EQ(Dat("add " + Quote(archive) + " " + File("math.dat", 16384)).status, 0);
    // 12 + 16384 + 24 = 16420: header, data and one directory entry.
    EXPECT_EQ(std::filesystem::file_size(archive), 16420u);
    const RunResult list = Dat("list " + Quote(archive));
    EXPECT_EQ(list.status, 0);
    std::istringstream line(list.output);
    std::string name;
    long offset = 0, size = 0;
    line >> name >> offset >> size;
    EXPECT_EQ(name, "MATH.DAT");
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(size, 16384);
    // The tool's archive is the reader's archive.
    ASSERT_EQ(ArchiveOpen(archive.c_str()), 1);
    EXPECT_EQ(ArchiveEntrySize("Math.Dat"), 16384);
    std::uint8_t buffer[100];
    // 100 bytes are asked for with 40 left in the entry, so the read stops at its end and returns
    // 40.
    EXPECT_EQ(ArchiveRead("MATH.DAT", 16384 - 40, 100, buffer), 40);
    EXPECT_EQ(buffer[0], static_cast<std::uint8_t>(16384));
    // The reader's calls take no handle, so the open archive is shared state and is closed before
    // another test runs.
    ArchiveClose();
}

TEST_F(DatCommandTest, DeleteAndOrderThroughTheTool) {
    ASSERT_EQ(Dat("add " + Quote(archive) + " " + File("A", 100) + " " + File("B", 50)).status, 0);
    ASSERT_EQ(Dat("delete " + Quote(archive) + " a").status, 0);
    // 12 + 50 + 24 = 86: both the data and the directory entry of A are gone, and B's data now
    // starts at offset 12, right after the header.
    EXPECT_EQ(std::filesystem::file_size(archive), 86u);
    EXPECT_EQ(Dat("list " + Quote(archive)).output.find("B"), 0u);
    EXPECT_NE(Dat("list " + Quote(archive)).output.find(" 12 "), std::string::npos);

    std::filesystem::remove(archive);
    ASSERT_EQ(
        Dat("add " + Quote(archive) + " " + File("A.PIC", 3) + " " + File("B.DAT", 4) + " " + File("NOTE", 5)).status,
        0);
    // Added as A.PIC, B.DAT and NOTE, they are listed with the name without an extension first,
    // then DAT, then PIC.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"NOTE", "B.DAT", "A.PIC"}));
    const Bytes before = ReadBytes(archive);
    const RunResult again = Dat("add " + Quote(archive) + " " + File("note", 9));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already holds an entry \"NOTE\""), std::string::npos) << again.output;
    EXPECT_EQ(ReadBytes(archive), before);
    // NOTE exists and MISSING does not. One unknown name fails the whole command, and NOTE stays
    // in the archive.
    EXPECT_EQ(Dat("delete " + Quote(archive) + " NOTE MISSING").status, 1);
    EXPECT_EQ(ReadBytes(archive), before);
}

TEST_F(DatCommandTest, ExtractStaysInItsDirectoryAndReplacesLongerFiles) {
    ASSERT_EQ(Dat("add " + Quote(archive) + " " + File("X.PIC", 10)).status, 0);
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    // A file of 500 bytes is in the way; writing over it without cutting it short would leave 490
    // old bytes behind the ten new ones.
    WriteBytes(out + "/X.PIC", Bytes(500, 1));
    ASSERT_EQ(Dat("extract " + Quote(archive) + " x.pic -o " + Quote(out)).status, 0);
    EXPECT_EQ(ReadBytes(out + "/X.PIC"), Bytes(10, 10));
    for (const char* name : {"../x", "/etc/x"}) {
        const RunResult r = Dat("extract " + Quote(archive) + " " + Quote(name) + " -o " + Quote(out));
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.output.find("not a plain file name"), std::string::npos) << r.output;
    }
    // Seen from out, ../x would land here. X is checked too, since entry names are turned to upper
    // case.
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "X"));
}

TEST_F(DatCommandTest, VerifyReportsProblemsWithStatusOne) {
    ASSERT_EQ(Dat("add " + Quote(archive) + " " + File("A", 10) + " " + File("B", 20)).status, 0);
    RunResult r = Dat("verify " + Quote(archive));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("sound, 2 entries"), std::string::npos) << r.output;
    // Make B's entry overlap A's and leave ten bytes uncovered: entry B's offset field.
    Bytes bytes = ReadBytes(archive);
    // Header 12, data 10 + 20, A's directory entry of 24, then 16 bytes into B's, where its offset
    // stands. B began at 22; writing 12 over the low byte puts it on top of A and leaves bytes 32
    // to 41 uncovered.
    const std::size_t bOffset = 12 + 30 + 24 + 16;
    bytes[bOffset] = 12;
    WriteBytes(archive, bytes);
    r = Dat("verify " + Quote(archive));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("overlap"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("belong to no entry"), std::string::npos) << r.output;
    EXPECT_EQ(Dat("verify " + Quote(dir / "MISSING")).status, 2);
    EXPECT_EQ(Dat("list " + Quote(dir / "MISSING")).status, 2);
    EXPECT_EQ(Dat("add " + Quote(archive) + " " + File("C", 1)).status, 1);  // damaged archives are not changed
}

TEST(DatCommandHelp, EverySubcommandHasHelpAndUsageErrorsGiveTwo) {
    for (const char* sub : {"create", "list", "add", "extract", "delete", "verify"}) {
        const RunResult help = Zavtool(std::string("dat ") + sub + " --help");
        EXPECT_EQ(help.status, 0) << sub;
        EXPECT_NE(help.output.find(std::string("dat ") + sub), std::string::npos) << help.output;
        EXPECT_NE(help.output.find("ARCHIVE"), std::string::npos) << help.output;
    }
    // A missing subcommand or missing arguments give 2, which keeps them apart from the 1 that
    // stands for problems with an archive.
    EXPECT_EQ(Zavtool("dat").status, 2);
    EXPECT_EQ(Zavtool("dat add").status, 2);
}

}  // namespace
