// Reading the keys and the mouse once per frame.
#include "shell/controls.h"

#include "base/wrap.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/debugscreen.h"
#include "shell/timing.h"
#include "world/memory.h"
#include "world/palette.h"
#include "world/pictures.h"
#include "world/zone.h"

std::int32_t quitRequested;

namespace {

std::uint8_t helpLatch;  // set while F1 is up: the next press toggles

constexpr std::int32_t WIDTH_STEP = 8;
constexpr std::int32_t HEIGHT_STEP = 6;
constexpr Fixed SHADE_STEP = 16 * FIX_ONE;
constexpr Fixed SHADE_MIN = 2 * FIX_ONE;
constexpr Fixed SHADE_MAX = 1024 * FIX_ONE;

bool Held(std::uint8_t code) { return keyState[code] != 0; }

void SwitchZone(const char* name) {
    StopFrameTiming();
    LoadZone(name);
    StartFrameTiming();
}

void ProgramKeys() {
    if (Held(KEY_1)) SwitchZone("ZAV.ZON");
    if (Held(KEY_2)) SwitchZone("DOOR3.ZON");
    if (Held(KEY_F12)) EvictCaches(1000000);
    if (Held(KEY_F2)) ShowDebugScreen();
    if (Held(KEY_ESC)) quitRequested = 1;
    if (Held(KEY_F1)) {
        if (helpLatch) showHelp = !showHelp;
        helpLatch = 0;
    } else {
        helpLatch = 1;
    }
    if (Held(KEY_M)) {
        mouseMode = !mouseMode;
        if (!mousePresent) mouseMode = 0;
    }
}

void WindowKeys(View* view) {
    if (views.count != 1) return;
    const std::int32_t maxW = maxViewWidth;
    const std::int32_t maxH = maxViewHeight;
    auto apply = [view](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        view->screenX = static_cast<std::int16_t>(x);
        view->screenY = static_cast<std::int16_t>(y);
        view->width = static_cast<std::int16_t>(w);
        view->height = static_cast<std::int16_t>(h);
        ConfigureView(view);
    };
    if (Held(KEY_KP5)) apply(0, 0, maxW, maxH);
    if (Held(KEY_KP4)) {
        std::int32_t w = view->width - WIDTH_STEP;
        if (w < (maxW >> 1)) w = maxW >> 1;
        apply((maxW - w) / 2, view->screenY, w, view->height);
    }
    if (Held(KEY_KP6)) {
        std::int32_t w = view->width + WIDTH_STEP;
        if (w > maxW) w = maxW;
        apply((maxW - w) / 2, view->screenY, w, view->height);
    }
    if (Held(KEY_KP8)) {
        std::int32_t h = view->height - HEIGHT_STEP;
        if (h < (maxH >> 1)) h = maxH >> 1;
        apply(view->screenX, (maxH - h) / 2, view->width, h);
    }
    if (Held(KEY_KP2)) {
        std::int32_t h = view->height + HEIGHT_STEP;
        if (h > maxH) h = maxH;
        apply(view->screenX, (maxH - h) / 2, view->width, h);
    }
}

void ShadeKeys(View* view) {
    if (Held(KEY_KPSLASH)) {
        view->shadeDistance = Saturate(std::int64_t{view->shadeDistance} - SHADE_STEP);
        if (view->shadeDistance < SHADE_MIN) view->shadeDistance = SHADE_MIN;
    }
    if (Held(KEY_KPSTAR)) {
        view->shadeDistance = Saturate(std::int64_t{view->shadeDistance} + SHADE_STEP);
        if (view->shadeDistance > SHADE_MAX) view->shadeDistance = SHADE_MAX;
    }
    if (Held(KEY_KPDOT)) {
        if (view->lightLevel >= static_cast<std::int32_t>(lightLevels) - 1)
            view->lightLevel = 0;
        else
            view->lightLevel = static_cast<std::int16_t>(view->lightLevel + 1);
    }
}

void LookStraight(View* view) {
    view->pitch = 0;
    view->angleOffset = 0;
    ConfigureView(view);
}

// Mouse look with the right button; otherwise the mouse's motion steers (x, y).
void MouseLook(View* view, std::int32_t buttons, std::int32_t& x, std::int32_t& y) {
    const std::int32_t maxX = ScreenWidth() - 1;
    const std::int32_t maxY = ScreenHeight() - 1;
    if (buttons & 2) {
        if (!mouseLook) {
            SetMousePosition(maxX / 2, maxY / 2);
            x = maxX / 2;
            y = maxY / 2;
            mouseLook = 1;
        }
        view->pitch = static_cast<std::int16_t>((y * 256) / maxY - 127);
        view->angleOffset = static_cast<Angle>(((maxX / 2) - x) * 1024 / maxX);
        ConfigureView(view);
        x = y = 0;
        return;
    }
    if (mouseMode) ReadMouseMotion(&x, &y);
    if ((x < 0 ? -x : x) < MouseDeadX()) x = 0;
    if ((y < 0 ? -y : y) < MouseDeadY()) y = 0;
    if (mouseLook) {
        LookStraight(view);
        mouseLook = 0;
        x = y = 0;
    }
}

void LookKeys(View* view) {
    if (Held(KEY_W)) {
        view->pitch = static_cast<std::int16_t>(view->pitch + 4);
        ConfigureView(view);
    }
    if (Held(KEY_X)) {
        view->pitch = static_cast<std::int16_t>(view->pitch - 4);
        ConfigureView(view);
    }
    if (Held(KEY_A)) {
        std::int32_t a = view->angleOffset + 16;
        view->angleOffset = static_cast<Angle>(a > 512 ? 512 : a);
    }
    if (Held(KEY_D)) {
        std::int32_t a = view->angleOffset - 16;
        view->angleOffset = static_cast<Angle>(a < -512 ? -512 : a);
    }
    if (Held(KEY_S)) LookStraight(view);
}

void MovementKeys(Object* player, std::int32_t x, std::int32_t y, std::int32_t buttons) {
    const bool alt = Held(KEY_ALT) || Held(KEY_RALT);
    std::uint32_t bits = 0;
    if (Held(KEY_LEFT) || x < 0) bits |= alt ? CMD_STRAFE_LEFT : CMD_TURN_LEFT;
    if (Held(KEY_RIGHT) || x > 0) bits |= alt ? CMD_STRAFE_RIGHT : CMD_TURN_RIGHT;
    if (Held(KEY_UP) || y < 0) bits |= CMD_FORWARD;
    if (Held(KEY_DOWN) || y > 0) bits |= CMD_BACKWARD;
    if (Held(KEY_TAB)) bits |= alt ? (CMD_UP | CMD_FORWARD) : CMD_UP;
    if (Held(KEY_CAPS)) bits |= CMD_DOWN;
    if (Held(KEY_CTRL) || Held(KEY_RCTRL) || (buttons & 1)) bits |= CMD_FIRE;
    if (Held(KEY_RSHIFT)) bits |= CMD_RUN;
    player->controls |= bits;
    if (Held(KEY_LSHIFT)) {
        player->velocity.vertical = 0;
        player->flags ^= OBJ_FLYING;
    }
}

}  // namespace

void ReadControls() {
    if (playerView && playerView->object) playerView->object->controls = 0;
    ProgramKeys();
    // A zone switch above may have brought a new player view.
    View* view = playerView;
    std::int32_t x = 0, y = 0, buttons = 0;
    if (mouseMode) buttons = ReadMouse(&x, &y);
    if (!view) return;
    WindowKeys(view);
    ShadeKeys(view);
    MouseLook(view, buttons, x, y);
    LookKeys(view);
    if (view->object) MovementKeys(view->object, x, y, buttons);
}
