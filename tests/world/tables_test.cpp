#include <gtest/gtest.h>

#include <vector>

#include "base/fatal.h"
#include "world/memory.h"

namespace {

struct TablesTest : ::testing::Test {
    EntityTable table{};
    // The element size is fixed at reset, before the first entry is taken. Releasing the chunks
    // afterwards ends the life of the elements handed out.
    void SetUp() override { TableReset(table, sizeof(Point)); }
    void TearDown() override { ReleaseChunks(); }
};

TEST_F(TablesTest, ThirtyThirdElementAddsExactlyOneChunk) {
    const int before = world.chunkCount;
    for (int i = 0; i < 32; ++i) TableNewEntry(table);
    EXPECT_EQ(table.capacity, 32);
    EXPECT_EQ(world.chunkCount, before + 1);
    TableNewEntry(table);
    EXPECT_EQ(table.capacity, 64);
    EXPECT_EQ(world.chunkCount, before + 2);
}

// A record's id is its place in the order the table carved records: it comes from its
// address alone, survives removals that reorder the table and a record's reuse, and is
// unique among the table's records (the renderer keeps what it derives for a record by it).
TEST_F(TablesTest, RecordIdsFollowCarveOrderWhateverTheTableOrder) {
    std::vector<Point*> carved;
    for (int i = 0; i < 70; ++i) carved.push_back(static_cast<Point*>(TableNewEntry(table)));
    for (int i = 0; i < 70; ++i) EXPECT_EQ(RecordId(carved[static_cast<std::size_t>(i)]), i);
    TableRemoveAt(table, 3);
    TableRemoveAt(table, 40);
    *carved[65] = Point{};  // a record overwritten whole keeps its id
    std::vector<bool> seen(static_cast<std::size_t>(table.capacity), false);
    for (std::int32_t slot = 0; slot < table.capacity; ++slot) {
        const Point* p = table.at<Point>(slot);
        const std::int32_t id = RecordId(p);
        ASSERT_GE(id, 0);
        ASSERT_LT(id, table.capacity);
        EXPECT_FALSE(seen[static_cast<std::size_t>(id)]) << "id " << id << " twice";
        seen[static_cast<std::size_t>(id)] = true;
        EXPECT_EQ(p, carved.size() > static_cast<std::size_t>(id) ? carved[static_cast<std::size_t>(id)] : p);
    }
    EXPECT_EQ(RecordId(static_cast<Point*>(TableNewEntry(table))), 40);  // the last removed is reused first
}

TEST_F(TablesTest, RemovingOnlyElementReturnsNullAndItIsReusedWithOldContents) {
    auto* p = static_cast<Point*>(TableNewEntry(table));
    p->x = 1234;
    EXPECT_EQ(TableRemoveAt(table, 0), nullptr);
    EXPECT_EQ(table.count, 0);
    auto* again = static_cast<Point*>(TableNewEntry(table));
    EXPECT_EQ(again, p);
    // A reused element is not cleared, so whoever takes a new entry must set its fields.
    EXPECT_EQ(again->x, 1234);
}

TEST_F(TablesTest, RemovalSwapsLastIntoPlace) {
    void* a = TableNewEntry(table);
    void* b = TableNewEntry(table);
    void* c = TableNewEntry(table);
    // The last live element c moves to slot 0 and a takes slot 2, just past the count of 2. The
    // return value is the element now at the index, so a loop that removes must look at the same
    // index again.
    EXPECT_EQ(TableRemoveAt(table, 0), c);
    EXPECT_EQ(table.items[0], c);
    EXPECT_EQ(table.items[1], b);
    EXPECT_EQ(table.items[2], a);  // next to be handed out
    // Removing the last live element changes no other pointer.
    TableRemoveAt(table, 1);
    EXPECT_EQ(table.items[0], c);
    EXPECT_EQ(table.count, 1);
    // The pointer b is still in items, but beyond count, and the search covers live elements only.
    EXPECT_EQ(TableRemoveValue(table, b), nullptr);  // not live any more
}

TEST_F(TablesTest, GrowsPastTwoThousandFortyEightElements) {
    for (int i = 0; i < 3000; ++i) TableNewEntry(table);
    EXPECT_EQ(table.count, 3000);
    // 3000 elements need 94 chunks of 32, which is 3008 places.
    EXPECT_EQ(table.capacity, 3008);
}

TEST(FatalTest, MessagesForEveryCode) {
    struct Case {
        std::int32_t code;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {ERR_CRASH, nullptr, "Just a small crash"},
        {ERR_CRASH, "boom", "boom"},
        {ERR_NO_MEMORY, nullptr, "Not enough memory"},
        {ERR_NO_MEMORY, "zone buffer", "Not enough memory for zone buffer"},
        {ERR_ZERO_REQUEST, nullptr, "ZERO cache request"},
        {ERR_OPEN, "ZAV.ZON", "Cannot open file ZAV.ZON"},
        {ERR_OPEN, nullptr, "Cannot open file"},
        {ERR_FORMAT, "A.PIC", "Bad format in file A.PIC"},
        {ERR_NOT_FOUND, nullptr, "Can't find some stuff"},
        {ERR_NOT_FOUND, "Region", "Can't find Region"},
        {ERR_OUT_OF, nullptr, "Out of internal resources"},
        {ERR_OUT_OF, "WLines", "Out of WLines"},
        // Names from files never reach the terminal with their control bytes.
        {ERR_OPEN, "A\x1B[2J.TEX", "Cannot open file A\\x1B[2J.TEX"},
        {ERR_FORMAT, "B\r\n\x7F.PIC", "Bad format in file B\\x0D\\x0A\\x7F.PIC"},
        {-42, "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FatalMessage(c.code, c.name), std::string("\nFatal error: ") + c.text + "!\n\n") << c.code;
}

TEST(FatalTest, EngineAllocOfZeroIsFatal) {
    try {
        EngineAlloc(0);
        // Reached only if the allocation returns instead of throwing.
        FAIL();
    } catch (const FatalErrorException& e) {
        EXPECT_EQ(e.code(), ERR_ZERO_REQUEST);
        EXPECT_FALSE(e.hasName());
    }
}

}  // namespace
