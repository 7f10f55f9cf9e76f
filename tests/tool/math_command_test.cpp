// zavtool math and zavtool dat together give an archive the engine starts from.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive.h"
#include "fixtures/scratch.h"
#include "world/fixmath.h"

namespace {

// The tables take the whole route: generated into a file, added to a new archive, loaded by the
// engine and compared with tables generated directly in memory.
TEST(MathCommand, GeneratedTablesLoadFromAnArchiveBuiltByTheTool) {
    ScratchDir dir;
    const std::string math = dir / "MATH.DAT";
    const std::string archive = dir / "ZAV.DAT";
    ASSERT_EQ(Zavtool("math -o " + Quote(math)).status, 0);
    ASSERT_EQ(std::filesystem::file_size(math), static_cast<std::uintmax_t>(MATH_FILE_SIZE));
    ASSERT_EQ(Zavtool("dat create " + Quote(archive)).status, 0);
    ASSERT_EQ(Zavtool("dat add " + Quote(archive) + " " + Quote(math)).status, 0);

    static Fixed sine[SINE_ENTRIES], cosine[SINE_ENTRIES], atan[ATAN_ENTRIES];
    static Fixed expectedSine[SINE_ENTRIES], expectedCosine[SINE_ENTRIES], expectedAtan[ATAN_ENTRIES];
    GenerateMathTables(expectedSine, expectedCosine, expectedAtan);
    // LoadMathTables fills whatever these global pointers refer to, so they are aimed at the local
    // arrays before the load and put back at the end for other tests in the process.
    Fixed *oldSine = sineTable, *oldCosine = cosineTable, *oldAtan = atanTable;
    sineTable = sine;
    cosineTable = cosine;
    atanTable = atan;
    ASSERT_EQ(ArchiveOpen(archive.c_str()), 1);
    EXPECT_NO_THROW(LoadMathTables());
    ArchiveClose();
    EXPECT_EQ(std::memcmp(sine, expectedSine, sizeof sine), 0);
    EXPECT_EQ(std::memcmp(cosine, expectedCosine, sizeof cosine), 0);
    EXPECT_EQ(std::memcmp(atan, expectedAtan, sizeof atan), 0);
    EXPECT_EQ(FixSin(512), 65536);
    EXPECT_EQ(FixCos(0), 65536);
    EXPECT_EQ(FixCos(1024), -65536);
    // The first argument is x and the second y, unlike std::atan2. A turn is 2048 table steps with
    // 16 fraction bits, so straight up gives 512 << 16 = 0x2000000.
    EXPECT_EQ(FixAtan2(0, 65536), 0x2000000);
    EXPECT_EQ(FixAtan2(-65536, 0), 0x4000000);
    EXPECT_NEAR(FixAtan2(65536, 65536), 0x1000000, 0x20000);  // an eighth of a turn, within a table step
    sineTable = oldSine;
    cosineTable = oldCosine;
    atanTable = oldAtan;
}

// A missing -o ends with status 2, where a faulty source file gives 1.
TEST(MathCommand, OutputIsRequired) { EXPECT_EQ(Zavtool("math").status, 2); }

}  // namespace
