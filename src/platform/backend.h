// The ways the platform is shown and fed: an SDL2 window, a web page's canvas, or nothing
// at all (headless). The rest of the platform layer talks to the active one through this record.
#pragma once
#include <cstdint>

// One input change from the outside world.
struct InputEvent {
    // PAD_BUTTON: a gamepad button (code, down) of the standard layout; PAD_AXIS: a stick's
    // or trigger's position (code the axis, dx the value in 16.16 fixed point, -1 to 1).
    enum Kind : std::uint8_t { KEY = 1, MOUSE = 2, PAD_BUTTON = 3, PAD_AXIS = 4 } kind;
    std::uint8_t code;  // KEY: the set-1 key code (+128 for E0h keys)
    std::uint8_t down;  // KEY: 1 pressed, 0 released
    std::int32_t dx;    // MOUSE: motion
    std::int32_t dy;
    std::int32_t buttons;  // MOUSE: bit 0 left, bit 1 right
};

struct Backend {
    const char* name;
    bool hasMouse;
    // Shows the screen in the current palette (graphics mode) or the text console.
    void (*present)();
    // The next input change, waiting up to waitMillis for one; false when there is none.
    bool (*poll)(InputEvent* event, std::int32_t waitMillis);
    // Shows a fatal error to someone who has no terminal.
    void (*notifyFatal)(const char* text);
    void (*close)();
};

struct BackendOptions {
    std::int32_t scale;       // whole window scale factor; 0: the largest that fits
    bool vsync = false;       // present in step with the display's refresh
    bool fullScreen = false;  // open full screen (Alt+Enter still toggles)
};

// The headless backend is always available; the window needs a display.
const Backend* OpenHeadlessBackend();
// The window of this build: the SDL2 window (a module opened on this call, see
// platform/window.cpp), or in a browser the page's canvas. Null when no window can be
// opened; *why then says why.
const Backend* OpenWindowBackend(const BackendOptions& options, const char** why);

// The display path alone, for the benchmarks: a bare window of width x height that only
// uploads ready-made frames and presents them (through a streaming texture, or the window
// surface), in seconds a frame over `frames` frames; negative when no window opens (or
// there is no window module).
double BarePresentSecondsPerFrame(int width, int height, int frames, bool surface);
// The time the window has spent presenting frames (converting, scaling, uploading,
// presenting) and how many, since the backend opened.
struct PresentFigures {
    double seconds;
    std::int64_t frames;
};
PresentFigures WindowPresentFigures();

// The backend in use (headless until another is chosen).
const Backend& ActiveBackend();
void SetActiveBackend(const Backend* backend);
// Closes the active backend and falls back to headless.
void CloseActiveBackend();
