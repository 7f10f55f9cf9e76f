// Floors and ceilings: row set-up, spans from column intervals, the horizon row,
// sky for surfaces without a picture, and link levels with their limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/world.h"
#include "render/flats.h"

namespace {

struct Flats : RenderWorld {
    Region* room = nullptr;
    Object* eye = nullptr;
    View* view = nullptr;
    Picture* flat = nullptr;

    void SetUp() override {
        RenderWorld::SetUp();
        room = AddRegion(0, 64);
        // The colours are 1 to 200. WrittenInRow can tell drawn pixels from untouched ones only
        // while UNWRITTEN differs from what is drawn.
        flat =
            MakePicture(64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(1 + (x * 3 + y * 5) % 200); });
        room->floorTexture = MakeRef(flat);
        room->ceilingTexture = MakeRef(flat);
        eye = AddObject(room, 37, -21, 0, 0, 16, 40);
        eye->angle = 300;
        view = AddCamera(eye);
        view->eyeHeight = U(32);
        BeginFrameOf(view);
        std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
    }

    // Feeds columns [from, to) the rows [top, bottom) of one surface, then flushes.
    void Surface(EdgeState& state, std::int32_t from, std::int32_t to, std::int32_t top, std::int32_t bottom) {
        // EdgeSpans gets one column at a time and keeps the current interval in state. Rows still
        // open at column `to` are ended by the caller, with the empty interval 0, 0 at that
        // column.
        for (std::int32_t k = from; k < to; ++k) EdgeSpans(RC(), k, top, bottom, state, flat, room);
    }

    int WrittenInRow(int y, int from, int to) const {
        return static_cast<int>(
            std::count_if(view->rows[y] + from, view->rows[y] + to, [](std::uint8_t c) { return c != UNWRITTEN; }));
    }
};

}  // namespace

TEST_F(Flats, FloorRow157IsSetUpAtDepth101) {
    // Depths have 16 fraction bits, so 6635436 is about 101.25. The eye is 32 above the floor and
    // 32 below the ceiling at 64, which is why mirrored rows have equal depth.
    EXPECT_EQ(FlatRowDepth(*view, 157, 0), 6635436);
    EXPECT_EQ(FlatRowDepth(*view, 40, U(64)), FlatRowDepth(*view, 158, 0));  // 59 rows from the horizon either way
}

TEST_F(Flats, SpansCoverTheirRowsExceptTheHorizonRow) {
    EdgeState state{0, 0};
    Surface(state, 0, 10, 90, 110);
    EdgeSpans(RC(), 10, 0, 0, state, flat, room);
    for (int y = 85; y < 115; ++y) {
        // A row level with the eye meets a flat surface at no finite depth, so it has no span to
        // draw.
        const bool inside = y >= 90 && y < 110 && y != view->horizonRow;
        EXPECT_EQ(WrittenInRow(y, 0, 320), inside ? 10 : 0) << "row " << y;
    }
}

TEST_F(Flats, TextureLinesUpAcrossTwoWallsOfOneRegion) {
    EdgeState first{0, 0};
    Surface(first, 0, 10, 150, 160);
    EdgeSpans(RC(), 10, 0, 0, first, flat, room);
    EdgeState second{0, 0};
    Surface(second, 10, 20, 150, 160);
    EdgeSpans(RC(), 20, 0, 0, second, flat, room);
    // The rows are copied before the buffer is cleared for the second drawing. One range covers
    // all ten rows because they follow each other in memory.
    std::vector<std::uint8_t> split(view->rows[150], view->rows[160]);

    BeginFrameOf(view);
    std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
    EdgeState whole{0, 0};
    Surface(whole, 0, 20, 150, 160);
    EdgeSpans(RC(), 20, 0, 0, whole, flat, room);
    EXPECT_EQ(std::vector<std::uint8_t>(view->rows[150], view->rows[160]), split);
}

TEST_F(Flats, SurfaceJumpingToRowsItDidNotHaveEndsAndStartsWholeIntervals) {
    // Rows 110..149 carry a finished span of another wall, ended at column 5.
    EdgeState earlier{0, 0};
    Surface(earlier, 0, 5, 110, 150);
    EdgeSpans(RC(), 5, 0, 0, earlier, flat, room);
    // This surface has rows 100..109 in column 10 and rows 150..159 in column 11.
    EdgeState state{0, 0};
    EdgeSpans(RC(), 10, 100, 110, state, flat, room);
    // The two intervals share no row, so rows 100 to 109 must end here and 150 to 159 start. Rows
    // 110 to 149 lie between them and belong to neither; drawing them would use the starts the
    // earlier wall left behind.
    EdgeSpans(RC(), 11, 150, 160, state, flat, room);
    EdgeSpans(RC(), 12, 0, 0, state, flat, room);
    for (int y = 100; y < 110; ++y) EXPECT_EQ(WrittenInRow(y, 0, 320), 1) << y;
    for (int y = 110; y < 150; ++y) EXPECT_EQ(WrittenInRow(y, 5, 320), 0) << y;
    for (int y = 150; y < 160; ++y) EXPECT_EQ(WrittenInRow(y, 0, 320), 1) << y;
}

TEST_F(Flats, SurfaceWithoutPictureShowsSkyAndLinksOpenOtherLevels) {
    Region* bare = AddRegion(0, 64);
    EXPECT_EQ(ChooseFloorEdge(*bare), &EdgeSky);
    EXPECT_EQ(ChooseFloorEdge(*room), &EdgeSpans);
    // A link takes precedence over the sky that a missing picture would otherwise give.
    bare->above = room;
    EXPECT_EQ(ChooseCeilingEdge(*bare), &EdgeCeilingLink);
    bare->below = room;
    EXPECT_EQ(ChooseFloorEdge(*bare), &EdgeFloorLink);
}

TEST_F(Flats, LinkLevelsAreSharedPerRegionAndTheFirstIntervalWins) {
    Region* upstairs = AddRegion(64, 128);
    Region* a = AddRegion(0, 64);
    Region* b = AddRegion(0, 64);
    a->above = upstairs;
    b->above = upstairs;
    EdgeState unused{0, 0};
    EdgeCeilingLink(RC(), 3, 0, 40, unused, nullptr, a);
    ForgetLinkLevels(RC());  // as at a new wall's level start: the search finds the level again
    EdgeCeilingLink(RC(), 4, 0, 30, unused, nullptr, a);
    EdgeCeilingLink(RC(), 4, 0, 10, unused, nullptr, a);
    // Level 0 is the view's own and level 1 the one opened through the ceiling of a.
    ASSERT_EQ(RC().levelCount, 2);
    const ClipLevel& shared = RC().levels[1];
    EXPECT_EQ(shared.region, upstairs);
    EXPECT_EQ(shared.excludedRegion, a);
    // Columns count as closed until an interval opens them: 320 less columns 3 and 4. The second
    // interval for column 4 changes neither this count nor the bottom of 30.
    EXPECT_EQ(shared.closedColumns, 318);
    EXPECT_EQ(shared.clip[3].bottom, 40);
    EXPECT_EQ(shared.clip[4].bottom, 30);
    EXPECT_EQ(shared.clip[5].bottom, 0);

    // The same region is reached through b, but a level also depends on the region it excludes, so
    // this opens another one.
    EdgeCeilingLink(RC(), 3, 0, 40, unused, nullptr, b);
    EXPECT_EQ(RC().levelCount, 3);
    EXPECT_EQ(RC().levels[2].excludedRegion, b);
    EdgeCeilingLink(RC(), 5, 0, 0, unused, nullptr, b);  // a flush opens nothing
    EXPECT_EQ(RC().levels[2].closedColumns, 319);
}

TEST_F(Flats, FifteenthLinkLevelIsFatal) {
    Region* upstairs = AddRegion(64, 128);
    auto open = [&](int links) {
        // Starting the frame again drops the levels of the previous call. Each link comes from a
        // new region and so needs its own level: 14 links and the view's own level make 15, and
        // one more link is fatal.
        BeginFrameOf(view);
        for (int i = 0; i < links; ++i) {
            Region* r = AddRegion(0, 64);
            r->above = upstairs;
            EdgeState unused{0, 0};
            EdgeCeilingLink(RC(), 0, 0, 10, unused, nullptr, r);
        }
    };
    EXPECT_EQ(FatalTextOf([&] { open(14); }), "");
    EXPECT_EQ(RC().levelCount, 15);
    EXPECT_EQ(FatalTextOf([&] { open(15); }), "\nFatal error: Out of Levels!\n\n");
}
