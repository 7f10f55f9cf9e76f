// Walls: edge lines, shading, how columns close, two-sided openings, the sky, the
// masked-line limit and pictures whose size does not fit the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixtures/world.h"
#include "render/shading.h"
#include "render/sky.h"
#include "render/walls.h"
#include "world/fixmath.h"

namespace {

struct Walls : RenderWorld {
    Region* room = nullptr;
    Object* eye = nullptr;
    View* view = nullptr;

    // Camera at the origin looking along +x, the eye 32 above the floor of a room 64 high.
    void SetUp() override {
        RenderWorld::SetUp();
        room = AddRegion(0, 64);
        eye = AddObject(room, 0, 0, 0, 0, 16, 40);
        view = AddCamera(eye);
        view->eyeHeight = U(32);
        BeginFrameOf(view);
        std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
    }

    // A node for a wall across the whole view at depth 100.
    VDraw NodeAt100(Wall* wall, std::uint32_t extra = 0) {
        VDraw n{};
        n.flags = wall->flags | extra;
        n.item = wall;
        n.firstColumn = 0;
        n.endColumn = 320;
        n.leftDepth = n.rightDepth = n.startDepth = U(100);
        n.firstOffset = U(50);
        n.secondOffset = -U(50);
        n.firstOffsetStep = n.secondOffsetStep = -FixDiv(U(100), U(320));
        return n;
    }

    std::int64_t Unwritten() const { return std::count(view->pixels, view->pixels + view->pixelsSize, UNWRITTEN); }
};

}  // namespace

TEST_F(Walls, EdgeLinesAndShadeOfAWallAtDepth100) {
    Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), room, nullptr, WALL_NO_PASSAGE);
    VDraw n = NodeAt100(w);
    WallLines lines = SetUpWallLines(*view, n, *w, *room, nullptr);
    EXPECT_EQ(lines.floorY, 10336672);  // 157.73
    EXPECT_EQ(lines.floorY >> 16, 157);
    EXPECT_EQ(lines.ceilingY >> 16, 40);
    EXPECT_EQ(WallShadeStep(lines.light), 6);
}

TEST_F(Walls, FullBrightWallUsesItsLightAdjustClamped) {
    Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), room, nullptr, WALL_NO_PASSAGE | FLAG_FULL_BRIGHT);
    for (auto [adjust, step] : {std::pair{3, 3}, {40, SHADES - 1}, {-2, 0}}) {
        w->lightAdjust = static_cast<std::int16_t>(adjust);
        VDraw n = NodeAt100(w);
        WallLines lines = SetUpWallLines(*view, n, *w, *room, nullptr);
        EXPECT_EQ(lines.lightStep, 0);
        EXPECT_EQ(WallShadeStep(lines.light), step) << "lightAdjust " << adjust;
    }
}

TEST_F(Walls, SolidWallClosesEveryOpenColumnAndCountsSkippedOnes) {
    Picture* p = MakePicture(64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(1 + (x + y) % 200); });
    Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), room, nullptr, WALL_NO_PASSAGE);
    w->middleTexture = MakeRef(p);
    for (int x = 100; x < 110; ++x) RC().currentLevel->clip[x] = ColumnClip{5, 5};
    VDraw n = NodeAt100(w);
    DrawSolidWall(RC(), &n);
    EXPECT_EQ(RC().currentLevel->closedColumns, 310);
    for (int x = 0; x < 320; ++x) EXPECT_GE(RC().currentLevel->clip[x].top, RC().currentLevel->clip[x].bottom) << x;

    // A region whose ceiling lies below the camera's base: where its ceiling edge falls
    // below the open rows, the column is skipped (drawn nothing, interval kept) but counted.
    Region* low = AddRegion(0, 10);
    eye->z = U(20);
    Wall* lowWall = AddWall(AddPoint(100, 50), AddPoint(100, -50), low, nullptr, WALL_NO_PASSAGE);
    lowWall->middleTexture = MakeRef(p);
    BeginFrameOf(view);
    std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
    for (int x = 0; x < 320; ++x) RC().currentLevel->clip[x] = ColumnClip{0, 120};
    VDraw m = NodeAt100(lowWall);
    DrawSolidWall(RC(), &m);
    EXPECT_EQ(RC().currentLevel->closedColumns, 320);
    for (int x = 0; x < 320; ++x) EXPECT_EQ(RC().currentLevel->clip[x].bottom, 120);
    EXPECT_EQ(Unwritten(), view->pixelsSize);
}

TEST_F(Walls, OpeningBetweenEqualRegions) {
    Picture* solid = MakePicture(64, 64, 6, [](int, int) { return 100; });
    // Bars: picture columns 0 to 2 opaque, the others with a hole in every row but 0.
    Picture* bars = MakePicture(64, 64, 6, [](int x, int y) { return x < 3 || y == 0 ? 100 : 0; });
    struct Case {
        const char* what;
        std::uint32_t flags;
        Picture* middle;
        int closed;
        int queued;
        bool openingDrawn;
        bool beyondVisited;
    } cases[] = {
        {"plain, middle picture: drawn opaque", 0, solid, 320, 0, true, false},
        {"plain, no middle: closed, rows untouched", 0, nullptr, 320, 0, false, true},
        {"masked, no middle: stays open", WALL_MASKED, nullptr, 0, 0, false, true},
        // Every column of a see-through wall is queued and stays open, with or without holes.
        {"masked, no holes: queued and open", WALL_MASKED, solid, 0, 320, false, true},
        {"masked, bars: queued and open", WALL_MASKED, bars, 0, 320, false, true},
    };
    for (const Case& c : cases) {
        Region* beyond = AddRegion(0, 64);
        Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), room, beyond, c.flags);
        if (c.middle) w->middleTexture = MakeRef(c.middle);
        BeginFrameOf(view);
        std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
        VDraw n = NodeAt100(w, NODE_TWO_SIDED);
        DrawTwoSidedWall(RC(), &n);
        EXPECT_EQ(RC().currentLevel->closedColumns, c.closed) << c.what;
        EXPECT_EQ(RC().maskedLineCount, c.queued) << c.what;
        EXPECT_EQ(view->rows[99][160] != UNWRITTEN, c.openingDrawn) << c.what;
        EXPECT_EQ(RC().regionVisits[static_cast<std::size_t>(RecordId(beyond))] == RC().renderStamp, c.beyondVisited)
            << c.what;
    }
}

TEST_F(Walls, MaskedLineQueueGrowsPast1279ColumnsAView) {
    // A picture with a hole in every column: none hides what is behind it.
    Picture* p = MakePicture(64, 64, 6, [](int, int y) { return y == 0 ? 0 : 100; });
    Region* beyond = AddRegion(0, 64);
    Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), room, beyond, WALL_MASKED);
    w->middleTexture = MakeRef(p);
    auto queue = [&](int columns) {
        BeginFrameOf(view);
        for (int done = 0; done < columns; done += 320) {
            VDraw n = NodeAt100(w, NODE_TWO_SIDED);
            n.endColumn = static_cast<std::int16_t>(std::min(320, columns - done));
            DrawTwoSidedWall(RC(), &n);
        }
    };
    EXPECT_EQ(FatalTextOf([&] { queue(1279); }), "");
    EXPECT_EQ(RC().maskedLineCount, 1279);
    // Past the limit the queue grows: every column stays queued, in order.
    for (int columns : {1280, 2600}) {
        EXPECT_EQ(FatalTextOf([&] { queue(columns); }), "") << columns;
        ASSERT_EQ(RC().maskedLineCount, columns);
        EXPECT_GT(RC().wlineLimit, columns);
        for (int i = 0; i < columns; ++i)
            ASSERT_EQ((RC().maskedLines[i].dest - view->rows[0]) % view->width, i % 320) << columns << ": " << i;
    }
}

TEST_F(Walls, SkyColumnsWrapInsideThePictureInAnyOrder) {
    // A sky only 4 columns wide repeating every 16 angle units: the view runs over it
    // many times. Column c of the sky picture has colour 10 + c.
    Picture* sky = MakePicture(4, 64, 6, [](int x, int) { return static_cast<std::uint8_t>(10 + x); });
    world.skyTexture = MakeRef(sky);
    world.skyPeriod = 16;
    world.skyColumnsPerAngle = FixDiv(U(4), U(16));
    view->skyStep = FixMul(FixDiv(FIELD_OF_VIEW, U(320)), world.skyColumnsPerAngle);
    view->skyRowStep = FixDiv(U(64), U(400));
    eye->angle = 100;

    auto render = [&](bool reversed) {
        BeginFrameOf(view);
        for (int i = 0; i < 320; ++i) DrawSkyColumn(RC(), reversed ? 319 - i : i, 0, 200);
        return std::vector<std::uint8_t>(view->pixels, view->pixels + view->pixelsSize);
    };
    std::vector<std::uint8_t> forward = render(false);
    EXPECT_EQ(render(true), forward);
    // Columns passed over (as under a queued column without holes) leave the others where
    // they were: every third column drawn shows what it shows when all are drawn.
    BeginFrameOf(view);
    std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
    for (int k = 0; k < 320; k += 3) DrawSkyColumn(RC(), k, 0, 200);
    for (int k = 0; k < 320; k += 3) ASSERT_EQ(view->rows[50][k], forward[static_cast<std::size_t>(50 * 320 + k)]) << k;

    // Column k shows sky column floor(start + k x step) mod 4.
    std::int32_t a = -100 - HALF_FIELD_OF_VIEW;
    std::int32_t r = ((a % 16) + 16) % 16;
    std::int64_t start = FixMul(U(r), world.skyColumnsPerAngle);
    for (int k = 0; k < 320; ++k) {
        std::int64_t column = ((start + std::int64_t{k} * view->skyStep) >> 16) % 4;
        ASSERT_EQ(forward[static_cast<std::size_t>(50 * 320 + k)], 10 + column) << "column " << k;
    }
}

TEST_F(Walls, ZoneWithoutSkyShowsBlack) {
    for (int i = 0; i < 256; ++i) world.palette[i * 3] = world.palette[i * 3 + 1] = world.palette[i * 3 + 2] = 63;
    world.palette[17 * 3] = world.palette[17 * 3 + 1] = world.palette[17 * 3 + 2] = 0;
    BeginFrameOf(view);
    DrawSkyColumn(RC(), 5, 10, 20);
    for (int y = 10; y < 20; ++y) EXPECT_EQ(view->rows[y][5], 17);
    EXPECT_EQ(view->rows[9][5], UNWRITTEN);
    EXPECT_EQ(view->rows[20][5], UNWRITTEN);
}

TEST_F(Walls, PictureShorterThanItsShiftIsReadOnlyInsideItsPixels) {
    // One column of 10 rows that claims 64: the wall repeats the 8 rows it can keep.
    Picture* p = MakePicture(1, 10, 6, [](int, int y) { return static_cast<std::uint8_t>(40 + 4 * y); });
    Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), room, nullptr, WALL_NO_PASSAGE);
    w->middleTexture = MakeRef(p);
    w->lightAdjust = -10;  // shade step 0: the map keeps 40..76 apart
    VDraw n = NodeAt100(w);
    DrawSolidWall(RC(), &n);
    std::set<int> seen;
    for (int y = 41; y < 157; ++y) seen.insert(view->rows[y][160]);
    std::set<int> firstEight;
    for (int y = 0; y < 8; ++y) firstEight.insert(world.levelMaps[0][40 + 4 * y]);
    EXPECT_EQ(seen, firstEight);
}

TEST_F(Walls, ColumnsSkippedBelowTheCameraStillLeadToTheRegionBehind) {
    // Looking down on a region whose ceiling is below the camera (as through a floor link):
    // its opening's columns are skipped, and what lies behind must still be traversed to
    // fill the rows they leave open.
    Region* low = AddRegion(0, 10);
    Region* beyond = AddRegion(0, 10);
    eye->z = U(20);
    Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), low, beyond, WALL_MASKED);
    BeginFrameOf(view);
    for (int x = 0; x < 320; ++x) RC().currentLevel->clip[x] = ColumnClip{0, 120};
    VDraw n = NodeAt100(w, NODE_TWO_SIDED);
    DrawTwoSidedWall(RC(), &n);
    EXPECT_EQ(RC().currentLevel->clip[160].bottom, 120);
    EXPECT_EQ(RC().regionVisits[static_cast<std::size_t>(RecordId(beyond))], RC().renderStamp);
}

// Inverted geometry (a region whose ceiling lies below its floor, seen from either side)
// never opens rows: every column's new interval lies inside its old one.
TEST_F(Walls, NewIntervalStaysInsideTheOldOne) {
    Picture* p = MakePicture(64, 64, 6, [](int, int) { return 100; });
    Region* inverted = AddRegion(90, -40);
    struct Case {
        const char* what;
        Region* nearRegion;
        Region* farRegion;
        std::uint32_t flags;
    } cases[] = {
        {"solid wall of an inverted region", inverted, nullptr, WALL_NO_PASSAGE},
        {"opening into an inverted region", room, inverted, WALL_MASKED},
        {"opening out of an inverted region", inverted, room, WALL_MASKED},
        {"plain opening out of an inverted region", inverted, room, 0},
    };
    for (const Case& c : cases) {
        Wall* w = AddWall(AddPoint(100, 50), AddPoint(100, -50), c.nearRegion, c.farRegion, c.flags);
        w->middleTexture = MakeRef(p);
        w->upperTexture = MakeRef(p);
        w->lowerTexture = MakeRef(p);
        BeginFrameOf(view);
        for (int x = 0; x < 320; ++x) RC().currentLevel->clip[x] = ColumnClip{50, 120};
        VDraw n = NodeAt100(w, c.farRegion ? std::uint32_t{NODE_TWO_SIDED} : 0u);
        if (c.farRegion)
            DrawTwoSidedWall(RC(), &n);
        else
            DrawSolidWall(RC(), &n);
        for (int x = 0; x < 320; ++x) {
            const ColumnClip& clip = RC().currentLevel->clip[x];
            if (clip.top >= clip.bottom) continue;
            EXPECT_GE(clip.top, 50) << c.what << ", column " << x;
            EXPECT_LE(clip.bottom, 120) << c.what << ", column " << x;
        }
    }
}
