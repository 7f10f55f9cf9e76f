// The indexed screen (320 x 200, or N times that and widened), its palette, and the
// text console mode.
#pragma once
#include <cstdint>

struct ScreenInfo {
    std::int32_t width;
    std::uint8_t* pixels;
    std::int32_t height;
};
extern ScreenInfo Screen;
extern std::int32_t graphicsMode;

void SetGraphicsMode();
void SetTextMode();
// The screen's size, defined here and nowhere else: everything that needs it asks.
std::int32_t ScreenWidth();
std::int32_t ScreenHeight();

// The screen zones, overlays and backdrops are laid out for: N times it is drawn with
// -res N, and -wide adds WIDE_MARGIN x N columns on either side (428 x 200 at N = 1,
// 16:9 at the same pixel aspect).
constexpr std::int32_t BASE_SCREEN_WIDTH = 320;
constexpr std::int32_t BASE_SCREEN_HEIGHT = 200;
constexpr std::int32_t WIDE_MARGIN = 54;
constexpr std::int32_t MAX_SCREEN_SCALE = 8;
// Chooses the screen's shape before the graphics mode is set (scale 1 to 8; anything
// else is taken as 1). Without a call: 320 x 200.
void SetScreenShape(std::int32_t scale, bool wide);
std::int32_t ScreenScale();   // N
std::int32_t ScreenMargin();  // columns beside the 4:3 picture on each side (0 without -wide)
// 768 bytes: 256 x (red, green, blue), 6-bit values.
void SetPalette(const std::uint8_t* palette);
void DrawBackdropPicture(const std::uint8_t* pixels);
void ClearScreen();

// A rectangle of pixels for the screen: `height` rows of `width` bytes, one after the
// other, placed with its top-left pixel at (x, y).
struct PixelRect {
    const std::uint8_t* pixels;
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride = 0;  // bytes from a row of `pixels` to the next; 0: `width`
};
// Copies the rectangle onto the screen; what lies off the screen is cut.
void BlitView(const PixelRect& rect);

// The palette in effect (what SetPalette last loaded, or the adapter's default).
extern std::uint8_t screenPalette[768];
// Copies the `held` bytes of a column-major picture onto the screen, whole columns
// only, and clears the columns it does not hold.
void DrawBackdropPictureHeld(const std::uint8_t* pixels, std::int64_t held);
// Shows the screen (or the console in text mode) through the backend.
void PresentScreen();

// Work shared out in parts, such as a window's conversion of the screen into its texture:
// job(context, part, parts) runs for every part from 0 to parts - 1, on the calling thread
// and on the threads that fill the views, and RunInParts returns when every part is done.
// The renderer lends its threads (SetPartRunner, null to take them back); without them
// there is one part, run here.
using PartJob = void (*)(void* context, std::int32_t part, std::int32_t parts);
using PartRunner = void (*)(PartJob job, void* context);
void SetPartRunner(PartRunner runner);
void RunInParts(PartJob job, void* context);
