// The byte stream: what is written reads back little-endian, and a read past the end
// gives zero, reads nothing outside the bytes and leaves the reader failed.
#include "base/bytestream.h"

#include <gtest/gtest.h>

TEST(ByteStream, WhatIsWrittenReadsBackLittleEndian) {
    ByteSink w;
    w.u8(0x12);
    w.u16(0x3456);
    w.i32(-2);
    w.u64(0x0102030405060708ull);
    w.raw("ab", 2);
    // Lowest byte first: 0x3456 becomes 56 34, and -2, which is 0xFFFFFFFE, becomes FE FF FF FF.
    // No types or lengths are stored, so the reads below must repeat the order and widths of the
    // writes.
    const std::vector<std::uint8_t> expected = {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 'a', 'b'};
    EXPECT_EQ(w.out, expected);
    ByteSource r(w.out);
    EXPECT_EQ(r.u8(), 0x12);
    EXPECT_EQ(r.u16(), 0x3456);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    char ab[2] = {};
    EXPECT_TRUE(r.raw(ab, 2));
    // The length is given because ab has no terminator.
    EXPECT_EQ(std::string(ab, 2), "ab");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(ByteStream, AReadPastTheEndFailsAndStaysFailed) {
    const std::vector<std::uint8_t> three = {1, 2, 3};
    const struct {
        const char* what;
        std::size_t start;
        // Widens each result to 64 bits, so one check for 0 serves numbers and block sizes alike.
        std::uint64_t (*read)(ByteSource&);
    } cases[] = {
        {"a u32 from 3 bytes", 0, [](ByteSource& r) -> std::uint64_t { return r.u32(); }},
        {"a u16 from the last byte", 2, [](ByteSource& r) -> std::uint64_t { return r.u16(); }},
        {"a u8 at the end", 3, [](ByteSource& r) -> std::uint64_t { return r.u8(); }},
        {"a block longer than what is left", 1, [](ByteSource& r) -> std::uint64_t { return r.take(3).size(); }},
        {"a huge block", 0, [](ByteSource& r) -> std::uint64_t { return r.take(SIZE_MAX).size(); }},
        {"a start past the end", 9, [](ByteSource& r) -> std::uint64_t { return r.u8(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ByteSource r(three, c.start);
        // Taken from the reader, not from c.start, since one case starts at 9, past the three
        // bytes.
        const std::size_t at = r.position();
        EXPECT_EQ(c.read(r), 0u);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.position(), at) << "nothing taken";
        // After the failed u32 at 0 the byte 1 is still unread, so a 0 here shows that the failure
        // sticks.
        EXPECT_EQ(r.u8(), 0) << "a failed reader reads nothing more";
        EXPECT_FALSE(r.ok());
    }
}
