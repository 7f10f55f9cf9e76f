// The SDL2 window: the screen shown at its display aspect and a whole scale factor, the text
// console drawn with the bitmap font, keys as set-1 codes, the mouse in relative mode.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/module.h"
#include "platform/shown.h"
#include "platform/video.h"

namespace {

// The screen's size comes from the video module; its rows are shown 1.2 times as tall.
int AspectH() { return ScreenHeight() * 6 / 5; }

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the picture at its shown size
    int textureW = 0;
    int textureH = 0;
    std::vector<std::uint32_t> shown;   // the picture at its shown size
    std::vector<std::uint32_t> source;  // the screen or the console at its own size
    std::deque<InputEvent> pending;
    std::vector<SDL_GameController*> pads;  // the game controllers plugged in
    bool fullScreen = false;
    bool focused = true;
    bool relative = false;
};
Window win;

// The rectangle the picture fills: the largest whole factor of the screen's shown size
// (320 x 240 at -res 1) that fits, or, in a window smaller than that, the largest
// rectangle of the screen's display aspect.
SDL_Rect ShownRect(int w, int h) {
    int s = std::min(w / ScreenWidth(), h / AspectH());
    int rw = s * ScreenWidth(), rh = s * AspectH();
    if (s == 0) {
        // The screen's display aspect: 4:3, or 16:9 when widened.
        rw = std::min(w, h * ScreenWidth() / AspectH());
        rh = rw * AspectH() / ScreenWidth();
    }
    rw = std::max(rw, 1);
    rh = std::max(rh, 1);
    return SDL_Rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

std::uint32_t Argb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

void UpdateRelativeMouse() {
    const bool want = MouseWanted() && graphicsMode && win.focused;
    if (want != win.relative) {
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        win.relative = want;
        // Buttons released while the mouse is not ours must not stay held.
        if (!want) {
            InputEvent m{};
            m.kind = InputEvent::MOUSE;
            win.pending.push_back(m);
        }
    }
}

// The screen straight into the streaming texture, in one pass over its rows (shared out in
// bands): each shown pixel takes its screen pixel's colour; a shown row that repeats the
// row above is copied. The colours
// and the column map are made again only when the palette or the sizes change.
struct PresentCache {
    std::uint8_t palette[768] = {};
    bool paletteKnown = false;
    std::uint32_t colours[256] = {};
    int shownW = 0, screenW = 0;
    std::vector<int> columns;
};
PresentCache cache;

// A band of the texture's rows, converted by one thread: its first row is always made
// from the screen, the rest copy the row above when they repeat it, as in one pass.
struct ConvertJob {
    std::uint8_t* texels;
    int pitch;
    int width, height;               // the texture's
    int screenW, screenH;
    const int* columns;
    const std::uint32_t* colours;
};

void ConvertBand(void* context, std::int32_t part, std::int32_t parts) {
    const ConvertJob& job = *static_cast<const ConvertJob*>(context);
    const int y0 = static_cast<int>(static_cast<std::int64_t>(job.height) * part / parts);
    const int y1 = static_cast<int>(static_cast<std::int64_t>(job.height) * (part + 1) / parts);
    std::uint32_t colours[256];  // local: the stores below cannot touch it
    std::memcpy(colours, job.colours, sizeof colours);
    const int* columns = job.columns;
    const int w = job.width, sw = job.screenW;
    int lastRow = -1;
    for (int y = y0; y < y1; ++y) {
        auto* to = reinterpret_cast<std::uint32_t*>(job.texels + static_cast<std::ptrdiff_t>(y) * job.pitch);
        const int row = static_cast<int>(static_cast<std::int64_t>(y) * job.screenH / job.height);
        if (row == lastRow) {
            std::memcpy(to, job.texels + static_cast<std::ptrdiff_t>(y - 1) * job.pitch, static_cast<std::size_t>(w) * 4);
            continue;
        }
        lastRow = row;
        const std::uint8_t* from = Screen.pixels + static_cast<std::ptrdiff_t>(row) * sw;
        if (w == sw) {
            for (int x = 0; x < w; ++x) to[x] = colours[from[x]];
        } else {
            for (int x = 0; x < w; ++x) to[x] = colours[from[columns[x]]];
        }
    }
}

void PresentScreenInto(const SDL_Rect& rect) {
    const int sw = ScreenWidth(), sh = ScreenHeight();
    if (!cache.paletteKnown || std::memcmp(cache.palette, screenPalette, sizeof cache.palette) != 0) {
        std::memcpy(cache.palette, screenPalette, sizeof cache.palette);
        cache.paletteKnown = true;
        PackPalette(Argb, cache.colours);
    }
    if (cache.shownW != rect.w || cache.screenW != sw) {
        cache.shownW = rect.w;
        cache.screenW = sw;
        cache.columns.resize(static_cast<std::size_t>(rect.w));
        for (int x = 0; x < rect.w; ++x) cache.columns[static_cast<std::size_t>(x)] = x * sw / rect.w;
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(win.texture, nullptr, &texels, &pitch) != 0) return;
    // The threads that fill the views convert a band of rows each, straight into the
    // locked texture.
    ConvertJob job{static_cast<std::uint8_t*>(texels), pitch, rect.w, rect.h, sw, sh, cache.columns.data(),
                   cache.colours};
    RunInParts(ConvertBand, &job);
    SDL_UnlockTexture(win.texture);
    // Black around the picture; a picture that fills the window leaves nothing to clear.
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(win.renderer, &ww, &wh);
    if (rect.x != 0 || rect.y != 0 || rect.w != ww || rect.h != wh) {
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(win.renderer);
    }
    SDL_RenderCopy(win.renderer, win.texture, nullptr, &rect);
    SDL_RenderPresent(win.renderer);
}

PresentFigures presentFigures{};

void PresentTimed();

void Present() {
    const auto start = std::chrono::steady_clock::now();
    PresentTimed();
    presentFigures.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    presentFigures.frames += 1;
}

void PresentTimed() {
    if (!win.renderer) return;
    UpdateRelativeMouse();
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(win.renderer, &ww, &wh);
    const SDL_Rect rect = ShownRect(ww, wh);
    if (!win.texture || win.textureW != rect.w || win.textureH != rect.h) {
        if (win.texture) SDL_DestroyTexture(win.texture);
        win.texture =
            SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rect.w, rect.h);
        win.textureW = rect.w;
        win.textureH = rect.h;
        if (!win.texture) return;
    }
    if (graphicsMode) {
        PresentScreenInto(rect);
        return;
    }
    int sw = 0, sh = 0;
    ComposeShown(Argb, win.source, sw, sh);
    // Nearest pixel: shown (x, y) takes source (x * sw / w, y * sh / h).
    win.shown.resize(static_cast<std::size_t>(rect.w) * rect.h);
    std::vector<int> columns(static_cast<std::size_t>(rect.w));
    for (int x = 0; x < rect.w; ++x) columns[static_cast<std::size_t>(x)] = x * sw / rect.w;
    for (int y = 0; y < rect.h; ++y) {
        const std::uint32_t* from = win.source.data() + static_cast<std::size_t>(y * sh / rect.h) * sw;
        std::uint32_t* to = win.shown.data() + static_cast<std::size_t>(y) * rect.w;
        for (int x = 0; x < rect.w; ++x) to[x] = from[columns[static_cast<std::size_t>(x)]];
    }
    SDL_UpdateTexture(win.texture, nullptr, win.shown.data(), rect.w * 4);
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    SDL_RenderCopy(win.renderer, win.texture, nullptr, &rect);
    SDL_RenderPresent(win.renderer);
}

void Key(std::uint8_t code, bool down) {
    InputEvent e{};
    e.kind = InputEvent::KEY;
    e.code = code;
    e.down = down ? 1 : 0;
    win.pending.push_back(e);
}

std::int32_t Buttons(std::uint32_t state) {
    return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0);
}

// SDL's game controller buttons and axes are numbered as the engine's standard layout.
void PadButton(std::uint8_t button, bool down) {
    InputEvent p{};
    p.kind = InputEvent::PAD_BUTTON;
    p.code = button;
    p.down = down ? 1 : 0;
    win.pending.push_back(p);
}

void PadAxis(std::uint8_t axis, std::int32_t value) {
    InputEvent p{};
    p.kind = InputEvent::PAD_AXIS;
    p.code = axis;
    p.dx = value >= 32767 ? 65536 : value <= -32768 ? -65536 : value * 2;  // to 16.16, -1 to 1
    win.pending.push_back(p);
}

// A controller plugged in is opened; one pulled out is closed, and what it held let go.
void PadPlugged(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) win.pads.push_back(pad);
        return;
    }
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which);
    for (std::size_t i = 0; i < win.pads.size(); ++i)
        if (win.pads[i] == pad) {
            SDL_GameControllerClose(pad);
            win.pads.erase(win.pads.begin() + static_cast<std::ptrdiff_t>(i));
            for (std::uint8_t b = 0; b < SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1; ++b) PadButton(b, false);
            for (std::uint8_t a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) PadAxis(a, 0);
            break;
        }
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: PadPlugged(e); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                PadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) PadAxis(e.caxis.axis, e.caxis.value);
            break;
        case SDL_QUIT: RequestInterrupt(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                win.fullScreen = !win.fullScreen;
                SDL_SetWindowFullscreen(win.window, win.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                Present();
                break;
            }
            if (down && e.key.keysym.scancode == SDL_SCANCODE_F10) {
                const std::string name = NextScreenshotName("zav");
                if (WriteScreenPng(name))
                    std::fprintf(stderr, "zav: screenshot %s\n", name.c_str());
                else
                    std::fprintf(stderr, "zav: cannot write %s\n", name.c_str());
            }
            if (std::uint8_t code = SdlKeyCode(e.key.keysym.scancode)) Key(code, down);
            break;
        }
        case SDL_MOUSEMOTION: {
            InputEvent m{};
            m.kind = InputEvent::MOUSE;
            m.dx = e.motion.xrel;
            m.dy = e.motion.yrel;
            m.buttons = Buttons(e.motion.state);
            if (win.relative) win.pending.push_back(m);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            InputEvent m{};
            m.kind = InputEvent::MOUSE;
            m.buttons = Buttons(SDL_GetMouseState(nullptr, nullptr));
            if (win.relative) win.pending.push_back(m);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                win.focused = false;
                // Keys released while another window has the keyboard never arrive.
                for (int k = 1; k < 256; ++k)
                    if (keyState[k]) Key(static_cast<std::uint8_t>(k), false);
                UpdateRelativeMouse();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                win.focused = true;
                UpdateRelativeMouse();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                Present();
            }
            break;
        default: break;
    }
}

bool Poll(InputEvent* event, std::int32_t waitMillis) {
    SDL_Event e;
    while (win.pending.empty()) {
        const int got = waitMillis > 0 ? SDL_WaitEventTimeout(&e, waitMillis) : SDL_PollEvent(&e);
        if (!got) return false;
        waitMillis = 0;
        Translate(e);
    }
    *event = win.pending.front();
    win.pending.pop_front();
    return true;
}

void NotifyFatal(const char* text) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZAV", text, win.window);
}

void Close() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    for (SDL_GameController* pad : win.pads) SDL_GameControllerClose(pad);
    if (win.texture) SDL_DestroyTexture(win.texture);
    if (win.renderer) SDL_DestroyRenderer(win.renderer);
    if (win.window) SDL_DestroyWindow(win.window);
    win = Window{};
    SDL_Quit();
}

const Backend sdlBackend{"sdl", true, Present, Poll, NotifyFatal, Close};

// A larger screen (-res N) opens at its own shown size when that fits the desktop, else
// at the largest whole fraction of it that does; without -res, the largest whole factor.
struct WindowSize {
    int w, h;
};
WindowSize DefaultWindowSize() {
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (ScreenScale() <= 1) {
        int s = 2;
        if (known) s = std::max(std::min((usable.w - 16) / ScreenWidth(), (usable.h - 64) / AspectH()), 1);
        return {ScreenWidth() * s, AspectH() * s};
    }
    if (!known) return {ScreenWidth(), AspectH()};
    for (int k = 1; k < 64; ++k)
        if (ScreenWidth() / k <= usable.w - 16 && AspectH() / k <= usable.h - 64)
            return {ScreenWidth() / k, AspectH() / k};
    return {ScreenWidth() / 64, AspectH() / 64};
}

}  // namespace

const Backend* OpenSdlBackend(const BackendOptions& options, const char** why) {
    // Ctrl+C stays the engine's own (it ends the run like Esc).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        static std::string reason;
        reason = SDL_GetError();
        *why = reason.c_str();
        return nullptr;
    }
    // Gamepads, plugged in now or later (each arrives as a device added); none is no problem.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) SDL_GameControllerEventState(SDL_ENABLE);
    // SDL falls back to drivers that show nothing; unless asked for, they are no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!std::getenv("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        *why = "no window system found";
        return nullptr;
    }
    WindowSize size{};
    if (options.scale > 0) {
        const int scale = std::min(options.scale, 16);
        size = {ScreenWidth() * scale, AspectH() * scale};
    } else {
        size = DefaultWindowSize();
    }
    win.window =
        SDL_CreateWindow("ZAV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, SDL_WINDOW_RESIZABLE);
    if (win.window)
        win.renderer = SDL_CreateRenderer(win.window, -1, options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (win.window && options.fullScreen) {
        win.fullScreen = true;
        SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (!win.renderer) {
        static std::string reason;
        reason = SDL_GetError();
        *why = reason.c_str();
        Close();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(win.window, ScreenWidth() / (2 * ScreenScale()), AspectH() / (2 * ScreenScale()));
    Present();
    return &sdlBackend;
}

PresentFigures SdlPresentFigures() { return presentFigures; }
