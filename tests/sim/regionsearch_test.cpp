#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "shell/level.h"
#include "sim/regionsearch.h"
#include "world/zone.h"

namespace {

// Three regions in a row along x: west [0,256], middle [256,512] (floor 32, ceiling 96),
// east [512,768], joined by two-sided walls at x = 256 (running toward smaller y) and
// x = 512 (running toward greater y, so the middle is its back side). The wall at x = 512
// is movable.
struct RegionSearchTest : ::testing::Test {
    fixture::Archive archive;
    std::unique_ptr<fixture::Engine> engine;
    Region* west = nullptr;
    Region* middle = nullptr;
    Region* east = nullptr;
    void SetUp() override {
        using namespace fixture;
        ZoneFile zone;
        AddRegion(zone, 0, 128);
        AddRegion(zone, 32, 96);
        AddRegion(zone, 0, 128);
        const std::int16_t p[8] = {AddPoint(zone, 0, 0),     AddPoint(zone, 0, 256),   AddPoint(zone, 256, 256),
                                   AddPoint(zone, 256, 0),   AddPoint(zone, 512, 256), AddPoint(zone, 512, 0),
                                   AddPoint(zone, 768, 256), AddPoint(zone, 768, 0)};
        AddWall(zone, p[0], p[1], 0);
        AddWall(zone, p[1], p[2], 0);
        AddWall(zone, p[3], p[0], 0);
        AddWall(zone, p[2], p[3], 0, 1);  // x = 256, front west
        AddWall(zone, p[2], p[4], 1);
        AddWall(zone, p[5], p[3], 1);
        const std::int16_t door = AddWall(zone, p[5], p[4], 2, 1);  // x = 512, front east, back middle
        zone.walls[door].flags |= 0x4;                              // WALL_MOVABLE
        AddWall(zone, p[4], p[6], 2);
        AddWall(zone, p[6], p[7], 2);
        AddWall(zone, p[7], p[5], 2);
        AddView(zone, AddObject(zone, 64, 64));
        zone.trailer = RoomZone().trailer;
        archive.AddZone("ROW.ZON", zone);
        engine = std::make_unique<Engine>(archive);
        LoadZone("ROW.ZON");
        west = world.regions.at<Region>(0);
        middle = world.regions.at<Region>(1);
        east = world.regions.at<Region>(2);
    }
};

constexpr Fixed U = FIX_ONE;

TEST_F(RegionSearchTest, FindsTheRegionOnTheNearSideOfTheNearestCrossing) {
    const struct {
        Fixed x, y, z;
        std::int32_t skip;
        int region;
    } cases[] = {
        {100 * U, 100 * U, 0, 0, 0},       {300 * U, 100 * U, 32 * U, 0, 1},  // a middle crossing gives the back side
        {600 * U, 100 * U, 0, 0, 2},       {256 * U, 100 * U, 0, 0, 2},  // on the wall's line: that wall is ignored
        {300 * U, 100 * U, 64 * U, 1, 2},   // the movable wall unseen: the far wall decides
        {100 * U, 100 * U, 127 * U, 0, 0},  // just under the ceiling
        {300 * U, 100 * U, 16 * U, 0, 2},   // below the middle floor: the next crossing decides
    };
    Region* all[] = {west, middle, east};
    for (const auto& c : cases)
        EXPECT_EQ(FindRegionAt(c.x, c.y, c.z, c.skip), all[c.region]) << c.x / U << "," << c.y / U << "," << c.z / U;
}

TEST_F(RegionSearchTest, NoRegionIsFatal) {
    const struct {
        Fixed x, y, z;
    } cases[] = {
        {900 * U, 100 * U, 0},        // beyond every wall
        {100 * U, 100 * U, 128 * U},  // the ceiling height is outside the region
        {100 * U, 300 * U, 0},        // above the rooms
    };
    for (const auto& c : cases) {
        try {
            FindRegionAt(c.x, c.y, c.z, 0);
            ADD_FAILURE() << c.x / U << "," << c.y / U;
        } catch (const FatalErrorException& e) { EXPECT_EQ(e.message(), "\nFatal error: Can't find Region!\n\n"); }
    }
}

TEST_F(RegionSearchTest, CrossingsAtTheDistanceLimitAreIgnored) {
    // The point is 1000 units left of the east side of a 1000-wide room.
    fixture::Archive wide;
    ZoneFile zone;
    fixture::AddRoom(zone, 0, 0, 1100, 64);
    fixture::AddView(zone, fixture::AddObject(zone, 200, 32));
    zone.trailer = fixture::RoomZone().trailer;
    wide.AddZone("WIDE.ZON", zone);
    wide.Open();
    LoadZone("WIDE.ZON");
    EXPECT_EQ(FindRegionAt(101 * U, 32 * U, 0, 0), world.regions.at<Region>(0));
    EXPECT_THROW(FindRegionAt(100 * U, 32 * U, 0, 0), FatalErrorException);
    archive.Open();
}

TEST_F(RegionSearchTest, NextRegionWallWalksTheListAndStopsAtItsEnds) {
    std::int32_t index = 0;
    std::vector<Wall*> seen;
    while (Wall* w = NextRegionWall(middle, index)) seen.push_back(w);
    EXPECT_EQ(index, middle->wallCount);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], world.walls.at<Wall>(3));
    EXPECT_EQ(seen[3], world.walls.at<Wall>(6));
    EXPECT_EQ(NextRegionWall(middle, index), nullptr);
    EXPECT_EQ(index, 4);
    index = -1;
    EXPECT_EQ(NextRegionWall(middle, index), nullptr);
    EXPECT_EQ(index, -1);
}

}  // namespace
