// Views: projection constants, horizon rows, buffers kept or replaced, frame stamps,
// counters and the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fixtures/world.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/timing.h"

using ViewConfig = RenderWorld;

// The expected values are 16.16 fixed point and hang together: focalLength is half the width times
// 90203 (160 * 90203 = 14432480), and focalLengthY is that scaled by aspectCorrection / 65536,
// about 5/6.
TEST_F(ViewConfig, ProjectionConstantsOfA320By200View) {
    EXPECT_EQ(aspectCorrection, 54613);
    Object* o = AddObject(AddRegion(0, 64), 0, 0, 0, 0);
    View* v = AddCamera(o);
    EXPECT_EQ(v->focalLength, 14432480);
    EXPECT_EQ(v->focalLengthY, 12026993);
    // 47614 / 65536 is about 0.7265, the reciprocal of 90203 / 65536, so it is the sideways
    // distance per unit of depth at the view's edge.
    EXPECT_EQ(v->frustumSlope, 47614);
    EXPECT_EQ(v->overlayScaleX, 65536);
    EXPECT_EQ(v->overlayScaleY, 65536);
    ASSERT_NE(v->pixels, nullptr);
    EXPECT_EQ(v->pixelsSize, 320 * 200);
    // The row pointers step by exactly the view's width, so rows lie in the buffer without
    // padding.
    EXPECT_EQ(v->rows[199], v->pixels + 199 * 320);
}

TEST_F(ViewConfig, HorizonRowFollowsTheClampedPitch) {
    struct Case {
        // Pitch is limited to -127..128, which spans rows 0 to 199. The last two cases lie outside
        // and must give the same rows as the limits themselves.
        std::int16_t pitch, clamped, row;
    } cases[] = {{0, 0, 99}, {-127, -127, 0}, {128, 128, 199}, {-300, -127, 0}, {400, 128, 199}};
    Object* o = AddObject(AddRegion(0, 64), 0, 0, 0, 0);
    View* v = AddCamera(o);
    for (const Case& c : cases) {
        v->pitch = c.pitch;
        ConfigureView(v);
        // The clamped value is written back to the view, not just used for the row: -300 is read
        // back as -127.
        EXPECT_EQ(v->pitch, c.clamped);
        EXPECT_EQ(v->horizonRow, c.row) << "pitch " << c.pitch;
    }
}

TEST_F(ViewConfig, UnchangedSizeKeepsTheBufferAndConstants) {
    Object* o = AddObject(AddRegion(0, 64), 0, 0, 0, 0);
    View* v = AddCamera(o);
    std::uint8_t* buffer = v->pixels;
    v->focalLength = 1;  // would be recomputed if the constants were derived again
    // Pitch changes while the size does not, so the horizon row has to be updated even when the
    // buffer and constants are kept.
    v->pitch = 128;
    ConfigureView(v);
    EXPECT_EQ(v->pixels, buffer);
    EXPECT_EQ(v->focalLength, 1);
    EXPECT_EQ(v->horizonRow, 199);

    v->width = 160;
    v->height = 100;
    ConfigureView(v);
    EXPECT_EQ(v->pixelsSize, 160 * 100);
    // Half of the new width is 80, which also shows that the planted 1 is gone. The overlay scale
    // is 320 / 160 = 2 in fixed point.
    EXPECT_EQ(v->focalLength, 80 * 90203);
    EXPECT_EQ(v->overlayScaleX, 2 * 65536);
}

TEST_F(ViewConfig, ViewLargerThanTheScreenIsReducedToIt) {
    Object* o = AddObject(AddRegion(0, 64), 0, 0, 0, 0);
    View* v = AddCamera(o, 1000, 900);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 200);
    EXPECT_EQ(v->pixelsSize, 320 * 200);
}

TEST_F(ViewConfig, EveryViewOfEveryFrameIsDrawnEvenWithMoreThanEightViews) {
    Region* r = AddRegion(0, 64);
    // The room encloses the camera, so a wall stands in each direction it can look.
    AddRoom(r, -100, -100, 100, 100);
    LinkWalls();
    Object* o = AddObject(r, 0, 0, 0, 0);
    for (int i = 0; i < 10; ++i) AddCamera(o, 32, 20);
    for (int frame = 0; frame < 3; ++frame) {
        RenderFrame();
        for (std::int32_t i = 0; i < world.views.count; ++i) {
            const View* v = world.views.at<View>(i);
            EXPECT_EQ(std::count(v->pixels, v->pixels + v->pixelsSize, UNWRITTEN), 0)
                << "frame " << frame << " view " << i;
        }
    }
    EXPECT_EQ(frameTime.framesDrawn, 3);
    // The counter is in fixed point, so a zero remainder means a whole number of frames was
    // counted.
    EXPECT_EQ(rateMeasure.measuredFrames % FIX_ONE, 0);
}

TEST_F(ViewConfig, ProbeRecordsTheWallUnderThePointButNeverOnColumnZero) {
    Region* r = AddRegion(0, 64);
    AddRoom(r, -100, -100, 100, 100);
    LinkWalls();
    Object* o = AddObject(r, 0, 0, 0, 0);
    AddCamera(o);
    // Rendered but never copied; the probe is in screen coordinates, so view column c
    // and row r are screen point (c - 1, r - 1).
    SetProbePoint(159, 99);  // view column 160, row 100
    RenderFrame();
    void* entity = nullptr;
    Fixed depth = 0;
    EXPECT_EQ(GetProbeResult(&entity, &depth), PROBE_WALL);
    ASSERT_NE(entity, nullptr);
    Wall* w = static_cast<Wall*>(entity);
    EXPECT_EQ(w->start->x, U(100));  // the wall straight ahead, along +x
    EXPECT_EQ(w->end->x, U(100));
    // Depth is compared within one unit because the fixed-point projection rounds.
    EXPECT_NEAR(depth, U(100), U(1));

    SetProbePoint(-1, 99);  // view column 0
    RenderFrame();
    EXPECT_EQ(GetProbeResult(&entity, &depth), PROBE_NOTHING);
    // The entity still holds the wall from the first query, so null here shows that a miss
    // overwrites the caller's pointer.
    EXPECT_EQ(entity, nullptr);
}

TEST_F(ViewConfig, LaterViewsProbeHitReplacesTheEarlierOne) {
    Region* r = AddRegion(0, 64);
    AddRoom(r, -100, -100, 100, 100);
    LinkWalls();
    Object* o = AddObject(r, 0, 0, 0, 0);
    View* ahead = AddCamera(o);
    View* behind = AddCamera(o);
    // A full turn is 2048 angle units, so 1024 is half a turn.
    behind->angleOffset = 1024;  // looks along -x
    // Both views share one screen position, so the same probe point falls inside each, and only
    // drawing order decides which hit remains.
    ahead->screenX = behind->screenX = 0;
    ahead->screenY = behind->screenY = 0;
    SetProbePoint(160, 100);
    RenderFrame();
    void* entity = nullptr;
    Fixed depth = 0;
    ASSERT_EQ(GetProbeResult(&entity, &depth), PROBE_WALL);
    EXPECT_EQ(static_cast<Wall*>(entity)->start->x, U(-100));  // the wall behind, seen by the later view
}

// The screen behind the views: the zone's backdrop picture, colour 0 without one, and
// nothing at all in text mode.
TEST(Backdrop, PaintsThePictureOrClears) {
    SetGraphicsMode();
    const auto countColour = [](std::uint8_t c) {
        return std::count(Screen.pixels, Screen.pixels + ScreenWidth() * ScreenHeight(), c);
    };
    const std::int64_t screen = std::int64_t{ScreenWidth()} * ScreenHeight();
    // Colour 9 is neither the clear colour nor the picture's, so pixels that were not painted stay
    // recognisable.
    std::memset(Screen.pixels, 9, static_cast<std::size_t>(screen));
    PaintBackdrop();
    EXPECT_EQ(countColour(0), screen);

    // A picture smaller than the screen paints its columns and clears the rest.
    Texture texture{};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(100 * ScreenHeight()), 3);
    Picture picture{};
    picture.width = 100;
    picture.height = static_cast<std::int16_t>(ScreenHeight());
    picture.pixels = pixels.data();
    world.backdropTexture.texture = &texture;
    world.backdropTexture.picture = &picture;
    std::memset(Screen.pixels, 9, static_cast<std::size_t>(screen));
    PaintBackdrop();
    EXPECT_EQ(countColour(3), 100 * ScreenHeight());
    // Together the two counts add up to the whole screen, so none of the 9s survive. At 320 by 200
    // they are 20000 and 44000.
    EXPECT_EQ(countColour(0), (ScreenWidth() - 100) * ScreenHeight());

    SetTextMode();
    std::memset(Screen.pixels, 9, static_cast<std::size_t>(screen));
    PaintBackdrop();
    EXPECT_EQ(countColour(9), screen);
    // The world outlives this test, while the texture and picture are locals, so the reference is
    // cleared before they go out of scope.
    world.backdropTexture = TextureRef{};
}
