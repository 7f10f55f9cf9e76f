// See-through walls in whole frames: every column of a masked wall is queued and stays
// open, so the figures (queued columns, regions visited), the queue's limit and the probe
// follow what lies behind; a wall whose picture has no holes still looks exactly like an
// opaque one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures/world.h"
#include "render/views.h"
#include "world/fixmath.h"

namespace {

// A corridor along +x: rooms [100 i, 100 (i + 1)] x [-400, 400], the camera in room 0
// looking along +x, each room joined to the next by a two-sided wall at x = 100 (i + 1).
struct Grates : RenderWorld {
    std::vector<Region*> rooms;
    std::vector<Wall*> grates;
    Wall* end = nullptr;
    Object* eye = nullptr;
    View* view = nullptr;

    void Build(int count, std::uint32_t flags, Picture* middle) {
        Picture* stone =
            MakePicture(64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(60 + (x + y) % 50); });
        Picture* tiles = MakePicture(
            64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>((x / 8 + y / 8) % 2 ? 30 : 90); });
        TextureRef stones = MakeRef(stone);
        TextureRef bars = MakeRef(middle);
        const int n = count + 1;
        for (int i = 0; i < n; ++i) {
            Region* r = AddRegion(0, 64);
            r->floorTexture = MakeRef(tiles);
            r->ceilingTexture = MakeRef(tiles);
            rooms.push_back(r);
        }
        for (int i = 0; i < n; ++i) {
            const int x0 = 100 * i, x1 = 100 * (i + 1);
            AddWall(AddPoint(x0, 400), AddPoint(x1, 400), rooms[i], nullptr, WALL_NO_PASSAGE)->middleTexture = stones;
            AddWall(AddPoint(x1, -400), AddPoint(x0, -400), rooms[i], nullptr, WALL_NO_PASSAGE)->middleTexture = stones;
            if (i + 1 < n) {
                Wall* g = AddWall(AddPoint(x1, 400), AddPoint(x1, -400), rooms[i], rooms[i + 1], flags);
                g->middleTexture = bars;
                grates.push_back(g);
            }
        }
        AddWall(AddPoint(0, -400), AddPoint(0, 400), rooms[0], nullptr, WALL_NO_PASSAGE)->middleTexture = stones;
        end = AddWall(AddPoint(100 * n, 400), AddPoint(100 * n, -400), rooms[n - 1], nullptr, WALL_NO_PASSAGE);
        end->middleTexture = stones;
        LinkWalls();
        eye = AddObject(rooms[0], 20, 0, 0, 0, 16, 40);
        view = AddCamera(eye);
        view->eyeHeight = U(32);
    }

    std::vector<std::uint8_t> Frame() {
        RenderFrame();
        return std::vector<std::uint8_t>(view->pixels, view->pixels + view->pixelsSize);
    }
};

Picture* Holeless(RenderWorld& w) {
    return w.MakePicture(64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(150 + (x * 7 + y) % 60); });
}

}  // namespace

TEST_F(Grates, WallWithoutHolesIsQueuedVisitedThroughAndLooksOpaque) {
    Build(1, WALL_MASKED, Holeless(*this));
    const std::vector<std::uint8_t> seeThrough = Frame();
    const RenderFigures figures = LastRenderFigures();
    // Every column of the grate is queued, and the room behind it is visited.
    EXPECT_EQ(figures.maskedLines, 320);
    EXPECT_EQ(figures.regions, 2);

    // The same wall drawn opaque (it then closes its columns and hides the room) gives
    // the same picture.
    grates[0]->flags = 0;
    const std::vector<std::uint8_t> opaque = Frame();
    EXPECT_EQ(LastRenderFigures().maskedLines, 0);
    EXPECT_EQ(LastRenderFigures().regions, 1);
    EXPECT_EQ(seeThrough, opaque);
}

TEST_F(Grates, ProbeFindsTheSolidWallBehindAGrate) {
    Build(1, WALL_MASKED, Holeless(*this));
    SetProbePoint(160, 100);
    RenderFrame();
    void* entity = nullptr;
    Fixed depth = 0;
    // Two-sided walls never record; the first solid wall drawn there is the far end.
    EXPECT_EQ(GetProbeResult(&entity, &depth), PROBE_WALL);
    EXPECT_EQ(entity, end);
    EXPECT_NEAR(depth, U(180), U(1));
    SetProbePoint(-1, -1);
}

TEST_F(Grates, QueuedColumnsBehindGratesCountTowardsTheLimit) {
    // Three grates queue 960 columns; a fourth brings the view to 1280, one past the limit.
    Build(3, WALL_MASKED, Holeless(*this));
    EXPECT_EQ(FatalTextOf([&] { RenderFrame(); }), "");
    EXPECT_EQ(LastRenderFigures().maskedLines, 960);
}

// A view with more masked columns than the queue holds is drawn whole. Four grates
// without holes queue 1280 columns, 960 of them behind the first grate, which paints over
// them: dropped from the full queue, they change nothing, and the view looks as if the
// first grate were opaque.
TEST_F(Grates, FourGratesInARowDrawLikeTheFirstOneOpaque) {
    Build(4, WALL_MASKED, Holeless(*this));
    std::vector<std::uint8_t> seeThrough;
    EXPECT_EQ(FatalTextOf([&] { seeThrough = Frame(); }), "");
    EXPECT_EQ(LastRenderFigures().maskedLines, 1280);
    EXPECT_EQ(LastRenderFigures().regions, 5);
    grates[0]->flags = 0;
    EXPECT_EQ(seeThrough, Frame());
}

// Grates with holes: every queued column draws something, and five of them need 1600
// entries; the queue grows in the middle of the view, which is drawn as it is once the
// queue is large enough from the start.
TEST_F(Grates, GratesWithHolesPastTheQueueLimitAreAllDrawn) {
    Picture* bars = MakePicture(64, 64, 6, [](int x, int) { return static_cast<std::uint8_t>(x % 4 ? 0 : 170); });
    Build(5, WALL_MASKED, bars);
    std::vector<std::uint8_t> grown, again;
    EXPECT_EQ(FatalTextOf([&] { grown = Frame(); }), "");
    EXPECT_EQ(LastRenderFigures().maskedLines, 1600);
    EXPECT_EQ(LastRenderFigures().regions, 6);
    again = Frame();
    EXPECT_EQ(grown, again);
    // The farthest grate shows: without it the picture differs.
    grates[4]->middleTexture = TextureRef{};
    EXPECT_NE(Frame(), grown);
}
