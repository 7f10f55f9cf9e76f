// Sprites and overlays: queued columns, mirroring, clipping, shading, the queue's
// drawing order and overlay pictures placed partly or wholly outside the view.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/world.h"
#include "render/sprites.h"

namespace {

// The tests call the sprite and overlay functions directly on a frame that SetUp has begun,
// without RenderFrame. Queue takes one object through projection, node picking and DrawSprite, and
// hands back the column entries, which are not yet pixels; DrawQueuedSprites turns entries into
// pixels. Overlay tests skip the queue and check what DrawPictureRef leaves in the view, using the
// UNWRITTEN fill or a flat colour as background. The render context is shared, so each step resets
// what it relies on.
struct Sprites : RenderWorld {
    Region* room = nullptr;
    Object* eye = nullptr;
    View* view = nullptr;
    Picture* picture = nullptr;

    // The camera at the origin looking along +x; an 8 x 16 picture whose column x has colour 10 + x.
    void SetUp() override {
        RenderWorld::SetUp();
        room = AddRegion(0, 64);
        eye = AddObject(room, 0, 0, 0, 0, 16, 40);
        view = AddCamera(eye);
        view->eyeHeight = U(32);
        picture = MakePicture(8, 16, 4, [](int x, int) { return static_cast<std::uint8_t>(10 + x); });
        picture->originX = 4;
        picture->originY = 16;
        BeginFrameOf(view);
        std::memset(view->pixels, UNWRITTEN, static_cast<std::size_t>(view->pixelsSize));
    }

    // The sprite sits at y = 0, on the camera's axis. MakeRef repeats the single picture and
    // mirror flag for all directions, so the object's angle does not matter.
    Object* Sprite(std::int32_t x, std::int32_t z, std::uint32_t flags, bool mirrored = false) {
        Object* o = AddObject(room, x, 0, z, flags);
        o->texture = MakeRef(std::vector<Picture*>{picture}, {static_cast<std::uint8_t>(mirrored)});
        return o;
    }

    // Projects and queues one object; returns the queued entries.
    std::vector<ColumnDraw> Queue(Object* o) {
        // BeginViewFrame is left out on purpose of the callers: column clips that a test sets
        // beforehand must still hold here.
        RC().renderStamp += 1;
        ResetDrawList(RC());
        RC().maskedLineCount = 0;
        ProjectObject(RC(), o);
        VDraw* n = PickNearestNode(RC());
        // A null node means that nothing was projected, and the result is then empty.
        if (n) DrawSprite(RC(), n);
        // Returned as a copy, because the next call fills the same entries from index 0 again.
        return std::vector<ColumnDraw>(RC().maskedLines, RC().maskedLines + RC().maskedLineCount);
    }
};

}  // namespace

TEST_F(Sprites, MirroredSpriteTakesTheOppositePictureColumn) {
    std::vector<ColumnDraw> plain = Queue(Sprite(50, 0, FLAG_FULL_BRIGHT));
    std::vector<ColumnDraw> mirrored = Queue(Sprite(50, 0, FLAG_FULL_BRIGHT, true));
    ASSERT_EQ(plain.size(), mirrored.size());
    ASSERT_GT(plain.size(), 30u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Pictures are stored column by column, 16 texels each, so the division drops the row:
        // offset 37 is column 2, whose mirror is column 5.
        std::int32_t pc = static_cast<std::int32_t>(plain[i].source - picture->pixels) / 16;
        std::int32_t mc = static_cast<std::int32_t>(mirrored[i].source - picture->pixels) / 16;
        EXPECT_EQ(mc, 7 - pc) << "column " << i;
        EXPECT_EQ(plain[i].dest, mirrored[i].dest);
    }
}

TEST_F(Sprites, SpriteAboveOrBelowTheViewQueuesNothing) {
    EXPECT_TRUE(Queue(Sprite(50, 1000, 0)).empty());
    EXPECT_TRUE(Queue(Sprite(50, -1000, 0)).empty());
    // Shows that the two empty results come from the height and not from a queue that never fills.
    EXPECT_FALSE(Queue(Sprite(50, 0, 0)).empty());
}

TEST_F(Sprites, ClosedColumnsQueueNothingButTheColumnsAfterThemStayAligned) {
    Object* o = Sprite(50, 0, 0);
    std::vector<ColumnDraw> open = Queue(o);
    ASSERT_FALSE(open.empty());
    std::uint8_t* firstDest = open.front().dest;
    // The offset from the first row is row x 320 + column, so the remainder is the column: 8140
    // gives row 25, column 140.
    const std::int32_t firstColumn = static_cast<std::int32_t>(firstDest - view->rows[0]) % 320;
    for (int x = firstColumn; x < firstColumn + 5; ++x) RC().currentLevel->clip[x] = ColumnClip{0, 0};
    std::vector<ColumnDraw> clipped = Queue(o);
    ASSERT_EQ(clipped.size(), open.size() - 5);
    // The picture position has to advance over closed columns too; otherwise the sixth column
    // would show what belongs in the first.
    for (std::size_t i = 0; i < clipped.size(); ++i) EXPECT_EQ(clipped[i].source, open[i + 5].source);
}

TEST_F(Sprites, ShadeIsClampedToThePalette) {
    Object* far = Sprite(400, 0, 0);  // 25 shade steps away
    std::vector<ColumnDraw> q = Queue(far);
    ASSERT_FALSE(q.empty());
    // 400 units at 16 per step make 25, beyond the last of the 16 maps, so map 15 is used.
    EXPECT_EQ(q[0].shade, world.levelMaps[0] + 256 * (SHADES - 1));
    Object* near = Sprite(40, 0, 0);
    // 40 units are about 2 steps; 5 less falls below zero and is held at map 0.
    near->lightAdjust = -5;
    q = Queue(near);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].shade, world.levelMaps[0]);
    Object* glass = Sprite(40, 0, OBJ_TRANSLUCENT);
    q = Queue(glass);
    ASSERT_FALSE(q.empty());
    // A translucent entry carries the mix table in place of a shade map, whatever its distance.
    EXPECT_EQ(q[0].shade, world.mixTable);
    EXPECT_NE(q[0].translucent, 0);
}

TEST_F(Sprites, QueueIsDrawnFarthestFirstAndAnEmptyQueueDrawsNothing) {
    RC().maskedLineCount = 0;
    DrawQueuedSprites(RC());
    EXPECT_EQ(std::count(view->pixels, view->pixels + view->pixelsSize, UNWRITTEN), view->pixelsSize);

    // Two entries on the same pixel: entry 0 (nearest, queued first) must end on top.
    static const std::uint8_t nearTexel = 5, farTexel = 9;
    ColumnDraw nearEntry{&nearTexel, world.levelMaps[0], view->rows[10] + 10, 0, 0, 320, 1, 0, 0};
    ColumnDraw farEntry{&farTexel, world.levelMaps[0], view->rows[10] + 10, 0, 0, 320, 1, 0, 0};
    RC().maskedLines[0] = nearEntry;
    RC().maskedLines[1] = farEntry;
    // The entries bypass DrawSprite, so the count is set by hand.
    RC().maskedLineCount = 2;
    DrawQueuedSprites(RC());
    // Map 0 leaves these colours as they are: 5 is expected, and 9 would mean the queue ran front
    // to back.
    EXPECT_EQ(view->rows[10][10], world.levelMaps[0][nearTexel]);
}

TEST_F(Sprites, OverlayPartlyOffTheViewStartsAtTheMatchingPictureTexel) {
    Picture* panel = MakePicture(16, 16, 4, [](int x, int y) { return static_cast<std::uint8_t>(1 + x * 8 + y); });
    TextureRef ref = MakeRef(panel);
    DrawPictureRef(RC().view, &ref, -3, -2, 0);
    // Placed at (-3, -2), the view's corner falls on picture column 3, row 2: 1 + 24 + 2 = 27. The
    // last texel lands at column 12, row 13.
    EXPECT_EQ(view->rows[0][0], world.levelMaps[0][1 + 3 * 8 + 2]);
    EXPECT_EQ(view->rows[13][12], world.levelMaps[0][1 + 15 * 8 + 15]);
    EXPECT_EQ(view->rows[14][0], UNWRITTEN);
    EXPECT_EQ(view->rows[0][13], UNWRITTEN);

    // Half-size view: every view pixel stands for two screen units.
    View* small = AddCamera(eye, 160, 100);
    // Makes the small view current; the draw below takes its view from the render context.
    BeginFrameOf(small);
    std::memset(small->pixels, UNWRITTEN, static_cast<std::size_t>(small->pixelsSize));
    DrawPictureRef(RC().view, &ref, 100, 50, 0);
    EXPECT_EQ(small->rows[25][50], world.levelMaps[0][1]);
    // 7 pixels past the corner are 14 units, hence texel 14. The 16 units cover rows 25 to 32, so
    // row 33 stays untouched.
    EXPECT_EQ(small->rows[32][57], world.levelMaps[0][1 + 14 * 8 + 14]);
    EXPECT_EQ(small->rows[33][57], UNWRITTEN);
}

TEST_F(Sprites, TranslucentOverlayBlendsEveryPixelIncludingColourZero) {
    Picture* logo = MakePicture(4, 4, 2, [](int x, int) { return static_cast<std::uint8_t>(x == 0 ? 0 : 100); });
    TextureRef ref = MakeRef(logo);
    std::memset(view->pixels, 50, static_cast<std::size_t>(view->pixelsSize));
    DrawPictureRef(RC().view, &ref, 10, 10, -1);
    // The table is indexed by source x 256 + destination: colour 0 over 50 gives 25, colour 100
    // over 50 gives 75.
    EXPECT_EQ(view->rows[10][10], world.mixTable[0 * 256 + 50]);
    EXPECT_EQ(view->rows[10][11], world.mixTable[100 * 256 + 50]);
    EXPECT_EQ(view->rows[10][14], 50);

    // Refilled because the blended overlay has already changed these pixels.
    std::memset(view->pixels, 50, static_cast<std::size_t>(view->pixelsSize));
    DrawPictureRef(RC().view, &ref, 10, 10, 0);
    EXPECT_EQ(view->rows[10][10], 50);  // masked: colour 0 leaves the pixel
}

TEST_F(Sprites, OverlayEntirelyOutsideTheViewDrawsNothing) {
    Picture* panel = MakePicture(16, 16, 4, [](int, int) { return 7; });
    TextureRef ref = MakeRef(panel);
    // The first four positions miss by exactly one pixel: at -16 the last texel would land on -1.
    for (auto [x, y] : {std::pair{0, 200}, {320, 0}, {-16, 0}, {0, -16}, {400, 300}})
        DrawPictureRef(RC().view, &ref, x, y, 0);
    EXPECT_EQ(std::count(view->pixels, view->pixels + view->pixelsSize, UNWRITTEN), view->pixelsSize);
}
