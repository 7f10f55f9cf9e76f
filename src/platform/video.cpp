// The 320 x 200 indexed screen in memory, its palette and the two display modes.
#include "platform/video.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"

namespace {

// The screen's size: defined here once; the rest of the engine asks ScreenWidth and
// ScreenHeight.
std::int32_t screenScale = 1;
bool screenWide = false;

std::int32_t ShapeWidth() { return screenScale * (BASE_SCREEN_WIDTH + (screenWide ? 2 * WIDE_MARGIN : 0)); }
std::int32_t ShapeHeight() { return screenScale * BASE_SCREEN_HEIGHT; }

std::vector<std::uint8_t>& ScreenBuffer() {
    static std::vector<std::uint8_t> pixels(static_cast<std::size_t>(BASE_SCREEN_WIDTH) * BASE_SCREEN_HEIGHT);
    return pixels;
}

// The adapter's palette after a mode set: the sixteen text colours, then a grey ramp.
void DefaultPalette() {
    static const std::uint8_t text[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    std::memset(screenPalette, 0, sizeof screenPalette);
    for (int i = 0; i < 16; ++i) std::memcpy(screenPalette + 3 * i, text[i], 3);
    for (int i = 0; i < 16; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 63 / 15);
        std::memset(screenPalette + 3 * (16 + i), v, 3);
    }
}

}  // namespace

ScreenInfo Screen{BASE_SCREEN_WIDTH, ScreenBuffer().data(), BASE_SCREEN_HEIGHT};
std::int32_t graphicsMode;
std::uint8_t screenPalette[768];

void SetScreenShape(std::int32_t scale, bool wide) {
    screenScale = scale >= 1 && scale <= MAX_SCREEN_SCALE ? scale : 1;
    screenWide = wide;
    std::vector<std::uint8_t>& pixels = ScreenBuffer();
    pixels.assign(static_cast<std::size_t>(ShapeWidth()) * ShapeHeight(), 0);
    Screen = ScreenInfo{ShapeWidth(), pixels.data(), ShapeHeight()};
}

std::int32_t ScreenScale() { return screenScale; }
std::int32_t ScreenMargin() { return screenWide ? WIDE_MARGIN * screenScale : 0; }

void SetGraphicsMode() {
    std::vector<std::uint8_t>& pixels = ScreenBuffer();
    Screen = ScreenInfo{ShapeWidth(), pixels.data(), ShapeHeight()};
    std::memset(pixels.data(), 0, pixels.size());
    DefaultPalette();
    graphicsMode = 1;
    ShowConsole(false);
    ActiveBackend().present();
}

void SetTextMode() {
    graphicsMode = 0;
    ShowConsole(true);
    ConsoleClear();
    ActiveBackend().present();
}

std::int32_t ScreenWidth() { return Screen.width; }
std::int32_t ScreenHeight() { return Screen.height; }

void SetPalette(const std::uint8_t* palette) {
    for (int i = 0; i < 768; ++i) screenPalette[i] = palette[i] & 63;
}

void DrawBackdropPicture(const std::uint8_t* pixels) {
    DrawBackdropPictureHeld(pixels, static_cast<std::int64_t>(Screen.width) * Screen.height);
}

namespace {

// The backdrop of a larger screen: each picture pixel an N x N block, the 4:3 picture
// centred; a widened screen's columns beside it go on with the picture's other side, as
// if it repeated sideways, so that no part of the screen stays undrawn.
void DrawMagnifiedBackdrop(const std::uint8_t* pixels, std::int64_t held) {
    const std::int32_t n = screenScale;
    const std::int32_t width = Screen.width;
    const std::int32_t columns =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(held / BASE_SCREEN_HEIGHT, 0, BASE_SCREEN_WIDTH));
    const std::int32_t blocks = width / n;
    const std::int32_t marginBlocks = ScreenMargin() / n;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (std::int32_t y = 0; y < BASE_SCREEN_HEIGHT; ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        // The screen's columns in blocks of n, the margin's too: block b shows the picture
        // column b - marginBlocks, taken round the picture's width.
        for (std::int32_t b = 0; b < blocks; ++b) {
            const std::int32_t x = ((b - marginBlocks) % BASE_SCREEN_WIDTH + BASE_SCREEN_WIDTH) % BASE_SCREEN_WIDTH;
            if (x >= columns) continue;
            const std::uint8_t c = pixels[static_cast<std::ptrdiff_t>(x) * BASE_SCREEN_HEIGHT + y];
            std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(b) * n, n, c);
        }
        for (std::int32_t r = 0; r < n; ++r)
            std::memcpy(Screen.pixels + static_cast<std::ptrdiff_t>(y * n + r) * width, row.data(), row.size());
    }
}

}  // namespace

void DrawBackdropPictureHeld(const std::uint8_t* pixels, std::int64_t held) {
    if (Screen.width != BASE_SCREEN_WIDTH || Screen.height != BASE_SCREEN_HEIGHT) {
        if (Screen.width == ShapeWidth() && Screen.height == ShapeHeight()) {
            DrawMagnifiedBackdrop(pixels, held);
            return;
        }
    }
    // The picture is column-major and the screen row-major: the screen is written in
    // bands of eight rows, taking eight bytes from each picture column it holds, so that
    // both the picture and the screen are read and written in order.
    const std::int32_t width = Screen.width;
    const std::int32_t height = Screen.height;
    if (width <= 0 || height <= 0) return;
    const std::int32_t columns = static_cast<std::int32_t>(std::clamp<std::int64_t>(held / height, 0, width));
    constexpr std::int32_t BAND = 8;
    for (std::int32_t y0 = 0; y0 < height; y0 += BAND) {
        const std::int32_t rows = std::min(BAND, height - y0);
        std::uint8_t* band = Screen.pixels + static_cast<std::ptrdiff_t>(y0) * width;
        for (std::int32_t x = 0; x < columns; ++x) {
            const std::uint8_t* source = pixels + static_cast<std::ptrdiff_t>(x) * height + y0;
            for (std::int32_t r = 0; r < rows; ++r) band[static_cast<std::ptrdiff_t>(r) * width + x] = source[r];
        }
        for (std::int32_t r = 0; r < rows; ++r)
            std::memset(band + static_cast<std::ptrdiff_t>(r) * width + columns, 0,
                        static_cast<std::size_t>(width - columns));
    }
}

void ClearScreen() { std::memset(Screen.pixels, 0, static_cast<std::size_t>(Screen.width) * Screen.height); }

void BlitView(const PixelRect& rect) {
    // The view code keeps its views on the screen; a rectangle that is not is cut to it.
    const std::int32_t x0 = std::max<std::int32_t>(rect.x, 0);
    const std::int32_t y0 = std::max<std::int32_t>(rect.y, 0);
    const std::int32_t x1 = std::min<std::int32_t>(rect.x + rect.width, Screen.width);
    const std::int32_t y1 = std::min<std::int32_t>(rect.y + rect.height, Screen.height);
    if (!rect.pixels || x1 <= x0 || y1 <= y0) return;
    const std::int32_t stride = rect.stride > 0 ? rect.stride : rect.width;
    // A rectangle as wide as the screen has its rows one after another in both: one copy.
    if (x0 == rect.x && x1 - x0 == rect.width && x1 - x0 == Screen.width && stride == Screen.width) {
        std::memcpy(Screen.pixels + y0 * Screen.width, rect.pixels + static_cast<std::ptrdiff_t>(y0 - rect.y) * stride,
                    static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(Screen.width));
        return;
    }
    for (std::int32_t y = y0; y < y1; ++y) {
        const std::uint8_t* source = rect.pixels + static_cast<std::ptrdiff_t>(y - rect.y) * stride + (x0 - rect.x);
        std::memcpy(Screen.pixels + y * Screen.width + x0, source, static_cast<std::size_t>(x1 - x0));
    }
}

void PresentScreen() { ActiveBackend().present(); }

namespace {

PartRunner partRunner = nullptr;

}  // namespace

void SetPartRunner(PartRunner runner) { partRunner = runner; }

void RunInParts(PartJob job, void* context) {
    if (partRunner)
        partRunner(job, context);
    else
        job(context, 0, 1);
}
