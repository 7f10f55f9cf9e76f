// The demo on a widened screen (-wide): a window made smaller with the keypad leaves the
// backdrop on every column beside it, and DOOR3's rear camera screen keeps its corner.
#include <stb_image.h>

#include <vector>

#include "run_zav.h"

namespace {

const std::string kData = ZAV_BINARY_DIR;
constexpr int kMargin = 54;  // the columns -wide adds on each side at -res 1

struct Shot {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    explicit Shot(const std::string& path) {
        int channels = 0;
        if (stbi_uc* p = stbi_load(path.c_str(), &w, &h, &channels, 3)) {
            rgb.assign(p, p + static_cast<std::size_t>(w) * h * 3);
            stbi_image_free(p);
        }
    }
    bool Same(int x, int y, const Shot& other, int ox, int oy) const {
        const std::uint8_t* a = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
        const std::uint8_t* b = other.rgb.data() + (static_cast<std::size_t>(oy) * other.w + ox) * 3;
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
};

struct Wide : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    std::string data = kData;  // where ZAV.DAT is
    void SetUp() override {
        if (!std::filesystem::exists(kData + "/ZAV.DAT")) GTEST_SKIP() << "no ZAV.DAT in " << kData;
    }
    // `zav ZONE -headless -data ... -script s.txt OPTIONS -shot NAME`: the shot.
    Shot Run(const std::string& zone, const std::string& script, const std::string& options, const std::string& name) {
        WriteText(dir / "s.txt", script);
        const ZavRun run = RunZav(d, zone + " -headless -data '" + data + "' -script s.txt " + options + " -shot " + name);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return Shot(dir / name);
    }
};

}  // namespace

TEST_F(Wide, AWindowMadeSmallerLeavesTheBackdropOnEveryColumn) {
    // Keypad 4 and 8 held until the window is half as wide and half as tall, then a shot.
    // The second baseline's zones, whose screen has no game line over the backdrop.
    const std::string baseline2 = std::string(ZAV_BINARY_DIR) + "/baseline2/BASELINE2.DAT";
    if (!std::filesystem::exists(baseline2)) GTEST_SKIP() << "no baseline2/BASELINE2.DAT";
    data = d + "/b2";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(baseline2, data + "/ZAV.DAT");
    const std::string script = "1 down kp4\n1 down kp8\n80 up kp4\n80 up kp8\n90 down esc\n";
    const Shot narrow = Run("ZAV", script, "", "narrow.png");
    const Shot wide = Run("ZAV", script, "-wide", "wide.png");
    ASSERT_EQ(narrow.w, 320);
    ASSERT_EQ(wide.w, 320 + 2 * kMargin);
    ASSERT_EQ(wide.h, 200);
    // The window: 160 x 100 in the middle of either screen. Every pixel beside it is the
    // backdrop's, which in the 320-column shot is column (x - margin) round its width
    // (the last row, which holds the frame-rate marks, aside).
    int compared = 0, differing = 0, blackColumns = 0;
    for (int x = 0; x < wide.w; ++x) {
        const int column = ((x - kMargin) % 320 + 320) % 320;
        bool black = true;
        for (int y = 0; y < 199; ++y) {
            const bool inWindow = x >= kMargin + 80 && x < kMargin + 240 && y >= 50 && y < 150;
            const bool inNarrowWindow = column >= 80 && column < 240 && y >= 50 && y < 150;
            if (inWindow || inNarrowWindow) continue;
            ++compared;
            differing += !wide.Same(x, y, narrow, column, y);
            const std::uint8_t* p = wide.rgb.data() + (static_cast<std::size_t>(y) * wide.w + x) * 3;
            black = black && p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
        blackColumns += black;
    }
    EXPECT_GT(compared, 2 * kMargin * 200);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(blackColumns, 0);
}

TEST_F(Wide, TheRearCameraScreenStaysInTheTopRightCorner) {
    // The bezel (x 220 to 315, y 4 to 67) holds the rear camera screen; widened, both are
    // as far from the right edge as on the 320-column screen, and show the same picture.
    const std::string script = "1 down left\n30 up left\n40 down esc\n";
    const Shot narrow = Run("DOOR3", script, "", "narrow.png");
    const Shot wide = Run("DOOR3", script, "-wide", "wide.png");
    ASSERT_EQ(narrow.w, 320);
    ASSERT_EQ(wide.w, 320 + 2 * kMargin);
    int differing = 0;
    for (int y = 4; y < 68; ++y)
        for (int x = 220; x < 316; ++x) differing += !wide.Same(x + 2 * kMargin, y, narrow, x, y);
    EXPECT_EQ(differing, 0);
}
