#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/screenshot.h"
#include "platform/video.h"

namespace {

struct Video : ::testing::Test {
    void SetUp() override { SetGraphicsMode(); }
    int CountColour(std::uint8_t c) {
        int n = 0;
        for (int i = 0; i < 64000; ++i) n += Screen.pixels[i] == c;
        return n;
    }
};

}  // namespace

TEST_F(Video, ScreenDescription) {
    EXPECT_EQ(graphicsMode, 1);
    EXPECT_EQ(ScreenWidth(), 320);
    EXPECT_EQ(ScreenHeight(), 200);
    SetTextMode();
    EXPECT_EQ(graphicsMode, 0);
    EXPECT_EQ(ScreenWidth(), 320);
    EXPECT_EQ(ScreenHeight(), 200);
}

TEST_F(Video, BackdropColumnOrder) {
    std::vector<std::uint8_t> picture(64000, 0);
    // The picture is stored column by column, so its first 200 bytes are the screen's left column,
    // one pixel in each row.
    std::memset(picture.data(), 5, 200);
    DrawBackdropPicture(picture.data());
    EXPECT_EQ(CountColour(5), 200);
    for (int y = 0; y < 200; ++y) EXPECT_EQ(Screen.pixels[y * 320], 5);
}

// A widened screen shows the backdrop on every column: the 4:3 picture in the middle,
// its other side's columns beside it (as if it repeated sideways), each N x N at -res N;
// a picture that holds fewer columns leaves only the columns it lacks at colour 0.
TEST(WideBackdrop, EveryColumnShowsThePictureGoingOnRoundItsWidth) {
    struct Case {
        std::int32_t n;
        std::int32_t heldColumns;
    };
    for (const Case c : {Case{1, 320}, Case{2, 320}, Case{3, 300}}) {
        SetScreenShape(c.n, true);
        SetGraphicsMode();
        // Column x of the picture holds colour 1 + x % 200, row by row the same.
        std::vector<std::uint8_t> picture(64000);
        for (int x = 0; x < 320; ++x) std::memset(picture.data() + x * 200, 1 + x % 200, 200);
        DrawBackdropPictureHeld(picture.data(), std::int64_t{c.heldColumns} * 200);
        const std::int32_t width = ScreenWidth();
        ASSERT_EQ(width, c.n * (320 + 2 * WIDE_MARGIN));
        int wrong = 0;
        for (std::int32_t y = 0; y < ScreenHeight(); ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const int column = ((x / c.n - WIDE_MARGIN) % 320 + 320) % 320;
                const int want = column < c.heldColumns ? 1 + column % 200 : 0;
                wrong += Screen.pixels[static_cast<std::ptrdiff_t>(y) * width + x] != want;
            }
        EXPECT_EQ(wrong, 0) << "N " << c.n;
    }
    SetScreenShape(1, false);
    SetGraphicsMode();
}

TEST_F(Video, BlitViewCoversItsRectangle) {
    std::vector<std::uint8_t> pixels(160 * 100, 4);
    PixelRect view{pixels.data(), 80, 50, 160, 100};
    BlitView(view);
    EXPECT_EQ(CountColour(4), 160 * 100);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Screen.pixels[y * 320 + x] == 4, x >= 80 && x < 240 && y >= 50 && y < 150) << x << "," << y;
    // A view that is not on the screen is cut to it.
    view.x = 300;
    // Only the 20 x 10 corner from (300, 190) remains on the screen; its last pixel was not 4
    // before this blit.
    view.y = 190;
    BlitView(view);
    EXPECT_EQ(Screen.pixels[199 * 320 + 319], 4);
}

TEST_F(Video, PaletteIsSixBitExpandedForPictures) {
    EXPECT_EQ(Expand6(0), 0);
    EXPECT_EQ(Expand6(63), 255);
    // The top two of the six bits are repeated below: 32 * 4 + 2 = 130.
    EXPECT_EQ(Expand6(32), 130);
    std::uint8_t palette[768] = {};
    palette[3 * 7 + 0] = 63;
    palette[3 * 7 + 1] = 0x40 | 16;  // only the low six bits count
    SetPalette(palette);
    Screen.pixels[0] = 7;
    const std::vector<std::uint8_t> rgb = ScreenRgb();
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], Expand6(16));
    EXPECT_EQ(rgb[2], 0);
}

TEST(Console, Cp437Output) {
    const char box[] = "\xC9\xCD\xBB\xBA\xCC\xB9\xC8\xBC";
    EXPECT_EQ(Cp437ToOutput(box, 8, true), "╔═╗║╠╣╚╝");
    EXPECT_EQ(Cp437ToOutput(box, 8, false), "+=+|++++");
    EXPECT_EQ(Cp437ToOutput("plain\n", 6, true), "plain\n");
}

TEST(Console, CellsScroll) {
    SetConsoleEcho(false);
    SetTextMode();
    ConsoleWrite("first\nsecond");
    EXPECT_EQ(ConsoleRowText(0), "first");
    EXPECT_EQ(ConsoleRowText(1), "second");
    // The cursor goes from row 1 to row 25, one past the last, so the text moves up one row.
    for (int i = 0; i < 24; ++i) ConsoleWrite("\n");
    EXPECT_EQ(ConsoleRowText(0), "second");
    ConsoleWrite(std::string(85, 'x'));  // wraps at 80 columns
    EXPECT_EQ(ConsoleRowText(24), "xxxxx");
    SetConsoleEcho(true);
}
