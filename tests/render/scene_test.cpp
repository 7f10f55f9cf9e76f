// A small zone rendered whole: a box room, an opening onto a second room with a
// higher floor and an open sky, and a sprite. Every pixel of every view is written,
// and the picture is pinned by a golden hash.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/world.h"
#include "world/fixmath.h"

namespace {

// SetUp builds two joined rooms, a statue and a camera carried by the player, and the tests then
// only move or turn the player and call RenderFrame. That call refills the buffer with UNWRITTEN
// before drawing, so Unwritten counts the gaps of the latest frame alone. Textures, geometry and
// object positions all feed the golden hash, so a change to any that shows in the frame needs a
// new value.
struct Scene : RenderWorld {
    Region* hall = nullptr;
    Region* yard = nullptr;
    Object* player = nullptr;
    Object* statue = nullptr;
    View* view = nullptr;

    void SetUp() override {
        RenderWorld::SetUp();
        // Joints shift by 8 texels per course of 16 rows: at columns 0 and 32 in the first, 24 and
        // 56 in the second.
        Picture* brick = MakePicture(64, 64, 6, [](int x, int y) {
            return static_cast<std::uint8_t>(((y % 16) == 0 || ((x + (y / 16) * 8) % 32) == 0) ? 40
                                                                                               : 120 + (x * y) % 40);
        });
        Picture* tiles = MakePicture(
            64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) ? 200 : 60); });
        Picture* plaster =
            MakePicture(64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(150 + (x ^ y) % 30); });
        Picture* sky = MakePicture(
            256, 128, 7, [](int x, int y) { return static_cast<std::uint8_t>(80 + y / 4 + (x % 64 == 0 ? 20 : 0)); });
        // An ellipse in colours 202 to 226, columns 2 to 14 and rows 4 to 28; the colour 0 around
        // it is see-through.
        Picture* figure = MakePicture(16, 32, 5, [](int x, int y) {
            const int dx = x - 8;
            return static_cast<std::uint8_t>(dx * dx + (y - 16) * (y - 16) / 4 < 40 ? 230 - y : 0);
        });
        figure->originX = 8;
        figure->originY = 32;
        world.skyTexture = MakeRef(sky);
        world.skyPeriod = 1024;
        // A quarter of a column per angle unit, so 1024 units run through the 256 columns once.
        world.skyColumnsPerAngle = FixDiv(U(256), U(1024));

        hall = AddRegion(0, 96);
        yard = AddRegion(24, 80);
        hall->floorTexture = MakeRef(tiles);
        hall->ceilingTexture = MakeRef(plaster);
        yard->floorTexture = MakeRef(tiles);  // no ceiling picture: the sky shows
        TextureRef bricks = MakeRef(brick);

        // The hall is a 256 square whose side at x = 256 has a gap from y = 96 to 160. Walls run
        // with their front region on the right, which fixes the order of the point pairs below.
        Point* a = AddPoint(0, 0);
        Point* b = AddPoint(0, 256);
        Point* c = AddPoint(256, 256);
        Point* d1 = AddPoint(256, 160);
        Point* d2 = AddPoint(256, 96);
        Point* e = AddPoint(256, 0);
        Point* g = AddPoint(512, 160);
        Point* h = AddPoint(512, 96);
        for (auto [from, to] : {std::pair{a, b}, {b, c}, {c, d1}, {d2, e}, {e, a}})
            AddWall(from, to, hall, nullptr, WALL_NO_PASSAGE)->middleTexture = bricks;
        // The hall spans heights 0 to 96 and the yard 24 to 80, leaving a step of 24 for the lower
        // texture and a strip of 16 for the upper one.
        Wall* opening = AddWall(d1, d2, hall, yard, WALL_MASKED);
        opening->upperTexture = bricks;
        opening->lowerTexture = bricks;
        for (auto [from, to] : {std::pair{d1, g}, {g, h}, {h, d2}})
            AddWall(from, to, yard, nullptr, WALL_NO_PASSAGE)->middleTexture = bricks;
        LinkWalls();

        // y = 128 is the middle of the gap, so the player faces the yard at angle 0.
        player = AddObject(hall, 60, 128, 0, 0, 16, 40);
        statue = AddObject(hall, 180, 150, 0, 0);
        statue->texture = MakeRef(figure);
        view = AddCamera(player);
    }

    std::int64_t Unwritten() const { return std::count(view->pixels, view->pixels + view->pixelsSize, UNWRITTEN); }
};

}  // namespace

TEST_F(Scene, EveryPixelIsWrittenFromEveryDirection) {
    for (std::int32_t x : {20, 60, 200}) {
        // Only x changes and stays below 256, so the player remains inside the hall it was added
        // to.
        player->position->x = U(x);
        for (Angle angle = 0; angle < 2048; angle += 128) {
            player->angle = angle;
            RenderFrame();
            EXPECT_EQ(Unwritten(), 0) << "x " << x << " angle " << angle;
        }
    }
}

TEST_F(Scene, LookingThroughTheOpeningMatchesTheGoldenPicture) {
    player->angle = 16;
    RenderFrame();
    ASSERT_EQ(Unwritten(), 0);
    // The sky shows above the yard, the sprite stands in the hall.
    EXPECT_GT(LastRenderFigures().regions, 1);
    // Checked after the gap count, so an incomplete frame is reported as such and not as a hash
    // mismatch.
    EXPECT_EQ(Fnv1a(view->pixels, static_cast<std::size_t>(view->pixelsSize)), 5063706434312354995u);
}
