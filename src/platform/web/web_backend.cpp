// The page's backend: the 320 x 200 screen (or the text console, drawn with the window's
// bitmap font) handed to the page's canvas each frame, keys from the page as set-1 codes,
// the mouse through pointer lock, F10 as a PNG download, a fatal error shown on the page.
// The page script (zav-page.js) sizes the canvas and provides the Module.zav* hooks.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/shown.h"
#include "platform/video.h"
#include "platform/web/keycodes.h"

// clang-format off
EM_JS(void, zavShowPicture, (const std::uint8_t* rgba, int width, int height), {
    if (Module.zavShow) Module.zavShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, zavShowFatal, (const char* text), {
    if (Module.zavFatal) Module.zavFatal(UTF8ToString(text));
});
EM_JS(void, zavOfferDownload, (const char* name, const std::uint8_t* bytes, int size), {
    if (Module.zavDownload) Module.zavDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, zavWantPointer, (int want), {
    if (Module.zavPointer) Module.zavPointer(want != 0);
});
// clang-format on

namespace {

struct Page {
    std::vector<std::uint32_t> picture;  // RGBA, the screen or the console at its own size
    std::deque<InputEvent> pending;
    bool held[256] = {};  // keys whose press the page has passed on and not the release
    bool locked = false;  // the pointer is ours
    bool wantPointer = false;
    int screenshots = 0;
    bool open = false;
    std::uint32_t padButtons = 0;  // pad buttons pressed as the page has told the engine
    std::uint32_t padAxes = 0;     // pad axes it has told away from rest
};
Page page;

// RGBA bytes in memory order (little-endian words: 0xAABBGGRR).
std::uint32_t Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(g) << 8) | r;
}

void Queue(const InputEvent& e) { page.pending.push_back(e); }

void Key(std::uint8_t code, bool down) {
    page.held[code] = down;
    InputEvent e{};
    e.kind = InputEvent::KEY;
    e.code = code;
    e.down = down ? 1 : 0;
    Queue(e);
}

// Every held key and button released: they may go up while the page cannot see them.
// Held as the page has told the engine, which may not have taken the presses yet.
void ReleaseEverything() {
    for (int k = 1; k < 256; ++k)
        if (page.held[k]) Key(static_cast<std::uint8_t>(k), false);
    InputEvent m{};
    m.kind = InputEvent::MOUSE;
    Queue(m);
}

// The pointer is the game's while the mouse steers and the graphics screen shows.
void UpdatePointer() {
    const bool want = MouseWanted() && graphicsMode && page.open;
    if (want != page.wantPointer) {
        page.wantPointer = want;
        zavWantPointer(want ? 1 : 0);
        if (!want && page.locked) emscripten_exit_pointerlock();
    }
}

void SaveScreenshot() {
    const std::vector<std::uint8_t> png = ScreenPng();
    if (png.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "zav-%04d.png", ++page.screenshots);
    zavOfferDownload(name, png.data(), static_cast<int>(png.size()));
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const std::uint8_t code = WebKeyCode(e->code);
    if (!code) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // Reload, the browser's own full screen and its tools stay the browser's.
    const bool browsers = code == 0x3F || code == 0x57 || code == 0x58;
    if (!e->repeat) {
        if (down && code == KEY_F10) SaveScreenshot();
        Key(code, down);
    }
    return browsers ? EM_FALSE : EM_TRUE;
}

std::int32_t Buttons(unsigned short buttons) { return (buttons & 1 ? 1 : 0) | (buttons & 2 ? 2 : 0); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!page.locked) return EM_FALSE;
    InputEvent m{};
    m.kind = InputEvent::MOUSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        m.dx = e->movementX;
        m.dy = e->movementY;
    }
    m.buttons = Buttons(e->buttons);
    Queue(m);
    return EM_TRUE;
}

EM_BOOL OnPointerLock(int, const EmscriptenPointerlockChangeEvent* e, void*) {
    const bool was = page.locked;
    page.locked = e->isActive;
    if (was && !page.locked) {
        InputEvent m{};
        m.kind = InputEvent::MOUSE;
        Queue(m);
    }
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    ReleaseEverything();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) ReleaseEverything();
    return EM_FALSE;
}

void Present() {
    UpdatePointer();
    int w = 0, h = 0;
    ComposeShown(Rgba, page.picture, w, h);
    zavShowPicture(reinterpret_cast<const std::uint8_t*>(page.picture.data()), w, h);
}

bool Poll(InputEvent* event, std::int32_t) {
    // A page cannot wait inside a frame: nothing more arrives until the frame returns.
    if (page.pending.empty()) return false;
    *event = page.pending.front();
    page.pending.pop_front();
    return true;
}

// ---- the gamepad ----
// The page reads navigator.getGamepads() each frame and hands over what changed on the
// first pad of the standard mapping, numbered as that mapping numbers them; here they
// become the engine's pad layout (the window's, SDL's game controller numbering), and
// reach the pad state as the window's pads do.
constexpr int STANDARD_BUTTONS = 17;
constexpr int STANDARD_AXES = 4;
constexpr std::uint8_t LEFT_TRIGGER_AXIS = 4, RIGHT_TRIGGER_AXIS = 5;
constexpr std::int32_t FIXED_ONE = 65536;
// By the standard mapping's index: A, B, X, Y, left and right shoulder, the triggers (the
// engine's axes 4 and 5: -1 here), Back, Start, the sticks' buttons, the pad's up, down,
// left and right, and the guide button.
constexpr std::int8_t padButtonOf[STANDARD_BUTTONS] = {0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5};

void PadButton(std::uint8_t button, bool down) {
    if (down) page.padButtons |= 1u << button;
    else page.padButtons &= ~(1u << button);
    InputEvent p{};
    p.kind = InputEvent::PAD_BUTTON;
    p.code = button;
    p.down = down ? 1 : 0;
    Queue(p);
}

void PadAxis(std::uint8_t axis, std::int32_t value) {
    value = value > FIXED_ONE ? FIXED_ONE : value < -FIXED_ONE ? -FIXED_ONE : value;
    if (value != 0) page.padAxes |= 1u << axis;
    else page.padAxes &= ~(1u << axis);
    InputEvent p{};
    p.kind = InputEvent::PAD_AXIS;
    p.code = axis;
    p.dx = value;
    Queue(p);
}

void NotifyFatal(const char* text) { zavShowFatal(text); }

void Close() {
    // The canvas stays on the page: it keeps the console's last text (the statistics).
    Present();
    page.open = false;
    UpdatePointer();
    page.pending.clear();
}

const Backend webBackend{"web", true, Present, Poll, NotifyFatal, Close};

void Listen() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, OnKey);
    emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousedown_callback(document, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(document, nullptr, EM_TRUE, OnMouse);
    emscripten_set_pointerlockchange_callback(document, nullptr, EM_TRUE, OnPointerLock);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

}  // namespace

// A pad's button of the standard mapping: pressed or not, and how far (0 to 1 in 16.16
// fixed point), which is what the triggers give.
extern "C" void zav_pad_button(int index, int pressed, int value) {
    if (!page.open || index < 0 || index >= STANDARD_BUTTONS) return;
    if (index == 6 || index == 7) {
        PadAxis(index == 6 ? LEFT_TRIGGER_AXIS : RIGHT_TRIGGER_AXIS, value < 0 ? 0 : value);
        return;
    }
    const auto button = static_cast<std::uint8_t>(padButtonOf[index]);
    if (((page.padButtons >> button) & 1u) != (pressed ? 1u : 0u)) PadButton(button, pressed != 0);
}

// A stick's axis of the standard mapping (left x, left y, right x, right y; y grows
// downward), -1 to 1 in 16.16 fixed point.
extern "C" void zav_pad_axis(int index, int value) {
    if (!page.open || index < 0 || index >= STANDARD_AXES) return;
    PadAxis(static_cast<std::uint8_t>(index), value);
}

// The pad is gone (disconnected, or another taken in its place): what it held lets go.
extern "C" void zav_pad_gone() {
    if (!page.open) return;
    for (std::uint8_t b = 0; b < 32; ++b)
        if ((page.padButtons >> b) & 1u) PadButton(b, false);
    for (std::uint8_t a = 0; a < 32; ++a)
        if ((page.padAxes >> a) & 1u) PadAxis(a, 0);
}

const Backend* OpenWindowBackend(const BackendOptions&, const char**) {
    Listen();
    page = Page{};
    page.open = true;
    return &webBackend;
}
