/*
 * Checks the fixed-point trigonometry, the integer square root and the loader that fills the
 * tables from an archive. MathTest redirects the global table pointers to arrays inside the
 * fixture, so FixSin, FixCos and FixAtan2 read freshly generated values. LoadTest builds on it: it
 * writes a one-entry archive to disk, and LoadMathTables then copies that entry through the same
 * pointers into the same arrays. Two angle scales are in play: a turn is 2048 steps for the sine
 * index and 0x8000000 for an FixAtan2 result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "archive/archive.h"
#include "base/fatal.h"
#include "fixtures/scratch.h"
#include "world/fixmath.h"

namespace {

// Points the engine's table pointers at generated tables for the test's lifetime.
struct MathTest : ::testing::Test {
    // The member named atan hides the C function inside the fixture's tests, which is why the
    // computed expectation below spells out std::atan.
    Fixed sine[SINE_ENTRIES], cosine[SINE_ENTRIES], atan[ATAN_ENTRIES];
    // Member initialisers run before SetUp, so these hold the pointers from before the redirect.
    // TearDown has to put them back, or the globals would point into a destroyed fixture.
    Fixed *oldSine = sineTable, *oldCosine = cosineTable, *oldAtan = atanTable;
    void SetUp() override {
        GenerateMathTables(sine, cosine, atan);
        sineTable = sine;
        cosineTable = cosine;
        atanTable = atan;
    }
    void TearDown() override {
        sineTable = oldSine;
        cosineTable = oldCosine;
        atanTable = oldAtan;
    }
};

TEST_F(MathTest, GeneratedTablesHoldTheirDefiningValues) {
    EXPECT_EQ(FixSin(0), 0);
    EXPECT_EQ(FixSin(512), 65536);
    EXPECT_EQ(FixSin(1024), 0);
    EXPECT_EQ(FixSin(1536), -65536);
    EXPECT_EQ(FixCos(0), 65536);
    EXPECT_EQ(FixCos(512), 0);
    EXPECT_EQ(FixCos(1024), -65536);
    EXPECT_EQ(FixSin(256), 46341);  // sqrt(2)/2 = 0.70710678 * 65536 = 46340.95, rounded to nearest
    // Indices wrap modulo one turn in both directions: -1 reads entry 2047 and 2053 reads entry 5.
    EXPECT_EQ(FixSin(-1), sine[2047]);
    EXPECT_EQ(FixSin(2048 + 5), FixSin(5));
    // The arctangent index is the slope scaled by 512 and shifted by 512: entry 512 is slope 0,
    // entry 0 is slope -1 and entry 256 is (256 - 512) / 512 = -0.5.
    EXPECT_EQ(atan[512], 0);
    EXPECT_EQ(atan[0], -0x1000000);  // minus one eighth of a turn
    EXPECT_EQ(atan[256], static_cast<Fixed>(std::lround(std::atan(-0.5) / (2 * M_PI) * 0x8000000)));
}

// The smaller coordinate is divided by the larger to get the slope, and the octant decides which
// quarter turn the entry is added to or subtracted from. For x = 0.5, y = 1 the slope is 0.5,
// index 512 + 256 = 768, and the result is 0x2000000 - atan[768].
TEST_F(MathTest, Atan2FollowsTheOctants) {
    const Fixed one = 65536;
    struct Case {
        Fixed x, y, expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {one, 0, atan[512]},
        {0, one, 0x2000000 - atan[512]},
        {-one, 0, 0x4000000 - atan[512]},
        {0, -one, atan[512] + 0x6000000},
        {one, one, atan[1023]},  // ties go to x, clamped to the last entry
        {5 * one, 5 * one, atan[1023]},
        {-one, one, 0x4000000 - atan[1023]},  // three eighths of a turn
        {one, -1, atan[512] < 0 ? atan[512] + 0x8000000 : atan[512]},
        {one, -one / 2, atan[256] + 0x8000000},  // negative table value lifted into range
        {one / 2, one, 0x2000000 - atan[768]},
        {one / 2, -one, atan[768] + 0x6000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        EXPECT_EQ(FixAtan2(c.x, c.y), c.expected);
    }
    // Extreme inputs check just the range, from 0 up to but excluding a full turn. INT32_MIN
    // matters because its absolute value does not fit in 32 bits.
    for (Fixed x : {one, -one, 3, -7, INT32_MIN, INT32_MAX})
        for (Fixed y : {one, -one, 0, 1, -1, INT32_MIN, INT32_MAX}) {
            const Fixed r = FixAtan2(x, y);
            EXPECT_GE(r, 0);
            EXPECT_LT(r, 0x8000000);
        }
}

// Positive results are the ceiling of the root: 110 has the root 10.49 and gives 11, not the
// nearest 10. Zero and negative inputs come back unchanged.
TEST(ISqrt, RoundsUpEagerlyAndLeavesSmallValues) {
    const std::int32_t cases[][2] = {{0, 0},
                                     {1, 1},
                                     {-5, -5},
                                     {2, 2},
                                     {3, 2},
                                     {4, 2},
                                     {5, 3},
                                     {8, 3},
                                     {9, 3},
                                     {100, 10},
                                     {110, 11},
                                     {99, 10},
                                     {INT32_MAX, 46341},
                                     {65536, 256},
                                     {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(ISqrt(c[0]), c[1]) << "n " << c[0];
}

// LoadMathTables reads from the open archive; each case gives MATH.DAT a different size.
struct LoadTest : MathTest {
    ScratchDir dir;
    // Writes magic, entry count, directory offset, scrambled data and one directory record. The
    // data starts at byte 12, so a 100-byte entry puts the directory at 112. The size must not be
    // negative, and a failed open leaves expected unset.
    void OpenArchiveWithMath(std::int32_t size) {
        Bytes data(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
        // Kept before scrambling, since the loader's output is compared with the plain bytes.
        Bytes plain = data;
        ArchiveScramble(data.data(), size);
        Bytes file(ARCHIVE_MAGIC, ARCHIVE_MAGIC + 4);
        PutLe32(file, size >= 0 ? 1 : 0);
        PutLe32(file, 12 + size);
        file.insert(file.end(), data.begin(), data.end());
        const char name[16] = "MATH.DAT";
        file.insert(file.end(), name, name + 16);
        PutLe32(file, 12);
        PutLe32(file, size);
        WriteBytes(dir / "ZAV.DAT", file);
        ASSERT_EQ(ArchiveOpen((dir / "ZAV.DAT").c_str()), 1);
        expected = plain;
    }
    void TearDown() override {
        // Closes the archive before the scratch directory member is destroyed.
        ArchiveClose();
        MathTest::TearDown();
    }
    Bytes expected;
};

std::string FatalText(std::int32_t code) { return FatalMessage(code, "MATH.DAT"); }

TEST_F(LoadTest, ErrorsNameTheMissingOrShortEntry) {
    struct Case {
        std::int32_t size;  // -1: no archive at all
        std::int32_t code;
    };
    // An entry of size 0 reports the same open error as an absent archive, while a nonempty entry
    // that is too short is a format error.
    for (const Case c : {Case{-1, ERR_OPEN}, Case{0, ERR_OPEN}, Case{8192, ERR_FORMAT}, Case{100, ERR_FORMAT},
                         Case{16384, ERR_FORMAT}}) {
        SCOPED_TRACE(c.size);
        if (c.size < 0)
            ArchiveClose();
        else
            OpenArchiveWithMath(c.size);
        try {
            LoadMathTables();
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalErrorException& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.message(), FatalText(c.code));
        }
    }
    EXPECT_EQ(FatalText(ERR_OPEN), "\nFatal error: Cannot open file MATH.DAT!\n\n");
}

TEST_F(LoadTest, ShortArctangentTableIsAFormatError) {
    // 16385 to 20479 bytes would leave part of the arctangent table unset.
    for (const std::int32_t size : {16384 + 1, 16384 + 40, 20480 - 1}) {
        OpenArchiveWithMath(size);
        try {
            LoadMathTables();
            ADD_FAILURE() << size;
        } catch (const FatalErrorException& e) {
            EXPECT_EQ(e.code(), ERR_FORMAT) << size;
            EXPECT_EQ(e.message(), "\nFatal error: Bad format in file MATH.DAT!\n\n") << size;
        }
    }
    OpenArchiveWithMath(20480);
    LoadMathTables();
    // The arctangent part is the last 4096 of 20480 bytes, behind 16384 bytes of sine and cosine.
    EXPECT_EQ(std::memcmp(atan, expected.data() + 16384, 4096), 0);
}

}  // namespace
