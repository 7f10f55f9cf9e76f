// Larger screens: the world drawn at N x 320 by N x 200 (-res N) and widened to 16:9
// (-wide). A larger picture must read as the 320 x 200 one (each N x N block holds the
// colour of its 320 x 200 pixel), show what magnification cannot (texture detail, edges
// in place), write every pixel, and, widened, show the 4:3 picture in its middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/play_script.h"
#include "fixtures/scratch.h"
#include "fixtures/world.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/controls.h"
#include "world/fixmath.h"

namespace {

// Of the blocks of an N-times picture (w x h, the small one sw x sh, its 4:3 field
// starting at column `margin` of the large), the share that holds its small pixel's colour.
struct BlockAgreement {
    std::int64_t blocks = 0;
    std::int64_t agreeing = 0;
    double Share() const { return blocks ? static_cast<double>(agreeing) / static_cast<double>(blocks) : 0.0; }

    void Add(const std::uint8_t* small, std::int32_t sw, std::int32_t sh, const std::uint8_t* large, std::int32_t lw,
             std::int32_t n, std::int32_t margin = 0) {
        for (std::int32_t y = 0; y < sh; ++y)
            for (std::int32_t x = 0; x < sw; ++x) {
                const std::uint8_t c = small[y * sw + x];
                bool found = false;
                for (std::int32_t r = 0; r < n && !found; ++r)
                    for (std::int32_t k = 0; k < n && !found; ++k)
                        found = large[static_cast<std::ptrdiff_t>(y * n + r) * lw + margin + x * n + k] == c;
                blocks += 1;
                agreeing += found ? 1 : 0;
            }
    }
};

// ---- zones built by the tests ----

struct HiResScene : RenderWorld {
    int N = 4;
    virtual int Scale() const { return 4; }
    Region* hall = nullptr;
    Region* yard = nullptr;
    Object* player = nullptr;
    Object* statue = nullptr;
    View* small = nullptr;    // 320 x 200
    View* large = nullptr;    // N x that, magnified N
    View* monitor = nullptr;  // 64 x 64 off the screen, as a monitor's view

    void SetUp() override {
        RenderWorld::SetUp();
        N = Scale();
        InitViewSystem(320 * N, 200 * N);
        // Colour ranges apart: walls 10..49, floor 200/210, ceiling 240/250, sky 100..140.
        Picture* brick = MakePicture(
            64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(10 + (x * 7 + y * 13 + x * y) % 40); });
        Picture* tiles = MakePicture(
            64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) ? 200 : 210); });
        Picture* plaster = MakePicture(
            64, 64, 6, [](int x, int y) { return static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) ? 240 : 250); });
        Picture* sky = MakePicture(
            256, 128, 7, [](int x, int y) { return static_cast<std::uint8_t>(100 + y / 4 + (x % 64 == 0 ? 8 : 0)); });
        Picture* figure = MakePicture(16, 32, 5, [](int x, int y) {
            const int dx = x - 8;
            return static_cast<std::uint8_t>(dx * dx + (y - 16) * (y - 16) / 4 < 40 ? 60 + y : 0);
        });
        figure->originX = 8;
        figure->originY = 32;
        world.skyTexture = MakeRef(sky);
        world.skyPeriod = 1024;
        world.skyColumnsPerAngle = FixDiv(U(256), U(1024));

        // A long hall (2048 units) with an opening onto an open yard near its start.
        hall = AddRegion(0, 96);
        yard = AddRegion(24, 80);
        hall->floorTexture = MakeRef(tiles);
        hall->ceilingTexture = MakeRef(plaster);
        yard->floorTexture = MakeRef(tiles);
        TextureRef bricks = MakeRef(brick);
        Point* a = AddPoint(0, 0);
        Point* b = AddPoint(0, 256);
        Point* c = AddPoint(2048, 256);
        Point* e = AddPoint(2048, 0);
        Point* d1 = AddPoint(160, 0);
        Point* d2 = AddPoint(96, 0);
        Point* g = AddPoint(160, -256);
        Point* h = AddPoint(96, -256);
        for (auto [from, to] : {std::pair{a, b}, {b, c}, {c, e}, {e, d1}, {d2, a}})
            AddWall(from, to, hall, nullptr, WALL_NO_PASSAGE)->middleTexture = bricks;
        Wall* opening = AddWall(d1, d2, hall, yard, WALL_MASKED);
        opening->upperTexture = bricks;
        opening->lowerTexture = bricks;
        for (auto [from, to] : {std::pair{d1, g}, {g, h}, {h, d2}})
            AddWall(from, to, yard, nullptr, WALL_NO_PASSAGE)->middleTexture = bricks;
        LinkWalls();

        player = AddObject(hall, 60, 128, 0, 0, 16, 40);
        statue = AddObject(hall, 400, 140, 0, 0);
        statue->texture = MakeRef(figure);
        small = AddCamera(player);
        large = AddMagnified(player, N);
        monitor = AddCamera(player, 64, 64);
        for (View* v : {small, large, monitor}) {
            v->shadeDistance = U(30000);  // no shading: the colours stay in their ranges
            ConfigureView(v);
        }
    }

    View* AddMagnified(Object* carrier, std::int32_t n) {
        auto* v = static_cast<View*>(TableNewEntry(world.views));
        *v = View{};
        v->object = carrier;
        v->width = static_cast<std::int16_t>(320 * n);
        v->height = static_cast<std::int16_t>(200 * n);
        v->screenX = -1;
        v->screenY = -1;
        v->magnify = static_cast<std::int16_t>(n);
        v->shadeDistance = U(16);
        v->eyeHeight = FixMul(carrier->height, 52428);
        ConfigureView(v);
        return v;
    }

    void Place(std::int32_t x, std::int32_t y, Angle angle) {
        player->position->x = U(x);
        player->position->y = U(y);
        player->angle = angle;
    }

    static std::int64_t Unwritten(const View* v) { return std::count(v->pixels, v->pixels + v->pixelsSize, UNWRITTEN); }
};

struct Spot {
    const char* what;
    std::int32_t x, y;
    Angle angle;
};

// The same zone at N = 2, 4 and 8 (2560 columns, where the per-column steps keep fewest bits).
struct HiResSceneAt : HiResScene, testing::WithParamInterface<int> {
    int Scale() const override { return GetParam(); }
};

TEST_P(HiResSceneAt, EachBlockHoldsTheSmallPicturesColourAndEveryPixelIsWritten) {
    const Spot places[] = {
        {"very near a wall", 12, 128, 1024},
        {"down the hall, very far", 30, 128, 0},
        {"the figure", 300, 150, 0},
        {"the sky through the opening", 128, 96, 1536},
        {"along the hall at an angle", 100, 40, 180},
    };
    std::vector<std::uint8_t> monitorBefore;
    for (const Spot& p : places) {
        Place(p.x, p.y, p.angle);
        RenderFrame();
        EXPECT_EQ(Unwritten(small), 0) << p.what;
        EXPECT_EQ(Unwritten(large), 0) << p.what;
        BlockAgreement agreement;
        agreement.Add(small->pixels, 320, 200, large->pixels, large->width, N);
        EXPECT_GE(agreement.Share(), 0.8) << p.what;
    }
    // The monitor's view keeps its size and its picture.
    EXPECT_EQ(monitor->width, 64);
    EXPECT_EQ(monitor->focalLength, 32 * 90203);
}
INSTANTIATE_TEST_SUITE_P(Scales, HiResSceneAt, testing::Values(2, 4, 8));

TEST_F(HiResScene, AWallFromAfarShowsDetailAndKeepsItsEdges) {
    Place(1000, 128, 0);  // the far wall 1048 units ahead, the hall's side walls beside it
    RenderFrame();
    // The rows of the far wall in the middle column, and the wall's columns on the middle row.
    auto isWall = [](std::uint8_t c) { return c >= 10 && c < 50; };
    auto rows = [&](const View* v) {
        const std::int32_t x = v->width / 2;
        std::int32_t top = -1, bottom = -1;
        for (std::int32_t y = 0; y < v->height; ++y)
            if (isWall(v->rows[y][x])) {
                if (top < 0) top = y;
                bottom = y + 1;
            }
        return std::pair{top, bottom};
    };
    const auto [smallTop, smallBottom] = rows(small);
    const auto [largeTop, largeBottom] = rows(large);
    ASSERT_GT(smallTop, 0);
    EXPECT_LE(std::abs(largeTop - N * smallTop), N);
    EXPECT_LE(std::abs(largeBottom - N * smallBottom), N);
    // Blocks of the wall that are not of one colour: most of them.
    std::int64_t wallBlocks = 0, mixed = 0;
    for (std::int32_t by = largeTop / N + 1; by < largeBottom / N - 1; ++by)
        for (std::int32_t bx = 0; bx < 320; ++bx) {
            const std::uint8_t first = large->rows[by * N][bx * N];
            if (!isWall(first)) continue;
            bool one = true;
            for (std::int32_t r = 0; r < N; ++r)
                for (std::int32_t k = 0; k < N; ++k) one = one && large->rows[by * N + r][bx * N + k] == first;
            wallBlocks += 1;
            mixed += one ? 0 : 1;
        }
    ASSERT_GT(wallBlocks, 100);
    EXPECT_GT(mixed * 2, wallBlocks) << mixed << " of " << wallBlocks;
}

TEST_F(HiResScene, OverlaysAreDrawnMagnified) {
    Picture* sign =
        MakePicture(8, 8, 3, [](int x, int y) { return static_cast<std::uint8_t>(x == y ? 0 : 30 + x + 8 * y); });
    TextureRef ref = MakeRef(sign);
    Place(60, 128, 0);
    RenderFrame();
    small->overlayScaleX = small->overlayScaleY = FIX_ONE;  // as on a 320 x 200 screen
    DrawPictureRef(small, &ref, 100, 50, 0);
    DrawPictureRef(large, &ref, 100, 50, 0);
    for (std::int32_t y = 50; y < 58; ++y)
        for (std::int32_t x = 100; x < 108; ++x) {
            if (x - 100 == y - 50) continue;  // the holes show what lies behind
            for (std::int32_t r = 0; r < N; ++r)
                for (std::int32_t k = 0; k < N; ++k)
                    ASSERT_EQ(large->rows[y * N + r][x * N + k], small->rows[y][x]) << x << "," << y;
        }
}

// ---- the demo tour ----

// The second baseline's tour: the engine's features in one zone, whose screen has no game
// line (an overlay, which keeps its place in the 320 x 200 layout) over the picture.
const std::string kTour = kBaseline2Demos + "tour.txt";

// Plays the tour on a screen of the given shape, calling `frame` with the screen after
// every frame.
void PlayTour(std::int32_t scale, bool wide, const std::function<void(std::int64_t)>& frame) {
    const Bytes tour = ReadBytes(kTour);
    SetScreenShape(scale, wide);
    PlayScript("ZAV.ZON", std::string(tour.begin(), tour.end()), [&](std::int64_t pass) {
        if (pass >= 0) frame(pass);
    }, 35, kBaseline2Archive);
    // As it was: a 320 x 200 screen, no key held, no quit asked for.
    SetScreenShape(1, false);
    std::memset(keyState, 0, sizeof keyState);
    controls.quitRequested = 0;
}

std::vector<std::uint8_t> ScreenCopy() {
    return std::vector<std::uint8_t>(Screen.pixels,
                                     Screen.pixels + static_cast<std::ptrdiff_t>(Screen.width) * Screen.height);
}

constexpr std::int64_t SAMPLE = 3;  // every third frame is compared

struct TourScreens {
    std::vector<std::vector<std::uint8_t>> frames;
    std::int32_t width = 0;
};

TourScreens RecordTour(std::int32_t scale) {
    TourScreens t;
    PlayTour(scale, false, [&](std::int64_t pass) {
        if (pass % SAMPLE == 0) t.frames.push_back(ScreenCopy());
        t.width = Screen.width;
    });
    return t;
}

bool HaveTour() { return std::filesystem::exists(kBaseline2Archive) && std::filesystem::exists(kTour); }

TEST(HiResTour, EachBlockHoldsTheSmallPicturesColourAndEveryPixelIsWritten) {
    if (!HaveTour()) GTEST_SKIP() << "no BASELINE2.DAT or its tour";
    const TourScreens base = RecordTour(1);
    ASSERT_GT(base.frames.size(), 100u);
    for (std::int32_t n : {2, 4}) {
#if defined(ZAV_TEST_BUILD)
        unwrittenViewPixels = 0;
        firstUnwrittenFrame = -1;
#endif
        BlockAgreement agreement;
        std::size_t index = 0;
        PlayTour(n, false, [&](std::int64_t pass) {
            if (pass % SAMPLE != 0 || index >= base.frames.size()) return;
            ASSERT_EQ(Screen.width, 320 * n);
            agreement.Add(base.frames[index++].data(), 320, 200, Screen.pixels, Screen.width, n);
        });
        EXPECT_EQ(index, base.frames.size()) << "N " << n;
        EXPECT_GE(agreement.Share(), 0.8) << "N " << n;
#if defined(ZAV_TEST_BUILD)
        EXPECT_EQ(unwrittenViewPixels, 0) << "N " << n << ", first in frame " << firstUnwrittenFrame;
#endif
    }
}

TEST(HiResTour, TheWideScreensMiddleIsTheNarrowPicture) {
    if (!HaveTour()) GTEST_SKIP() << "no BASELINE2.DAT or its tour";
    for (std::int32_t n : {1, 2}) {
        const TourScreens narrow = RecordTour(n);
        std::int64_t pixels = 0, agreeing = 0;
        std::size_t index = 0;
        const std::int32_t w = 320 * n, h = 200 * n, margin = WIDE_MARGIN * n;
        PlayTour(n, true, [&](std::int64_t pass) {
            if (pass % SAMPLE != 0 || index >= narrow.frames.size()) return;
            ASSERT_EQ(Screen.width, w + 2 * margin);
            const std::vector<std::uint8_t>& f = narrow.frames[index++];
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    pixels += 1;
                    const bool same =
                        f[static_cast<std::size_t>(y * w + x)] == Screen.pixels[y * Screen.width + margin + x];
                    agreeing += same;
                }
        });
        EXPECT_EQ(index, narrow.frames.size());
        ASSERT_GT(pixels, 0);
        EXPECT_GE(static_cast<double>(agreeing) / static_cast<double>(pixels), 0.99) << "N " << n;
    }
}

}  // namespace
