// Reading the keys and the mouse once per frame.
#include "shell/controls.h"

#include "base/wrap.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/debugscreen.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "world/memory.h"
#include "world/palette.h"
#include "world/pictures.h"
#include "world/zone.h"

ControlsState controls;

namespace {

constexpr std::int32_t WIDTH_STEP = 8;
constexpr std::int32_t HEIGHT_STEP = 6;
constexpr Fixed SHADE_STEP = 16 * FIX_ONE;
constexpr Fixed SHADE_MIN = 2 * FIX_ONE;
constexpr Fixed SHADE_MAX = 1024 * FIX_ONE;

constexpr std::int32_t REPEATS_PER_SECOND = 10;  // window and shade keys held down
constexpr std::int32_t REPEATS_PER_FRAME_LIMIT = 64;
constexpr std::int32_t REPEAT_DELAY_HUNDREDTHS = 25;   // from the press to the first repeat
constexpr Fixed PITCH_PER_SECOND = 140 * FIX_ONE;      // look keys: 4 a frame at 35 frames a second
constexpr Fixed TURN_LOOK_PER_SECOND = 560 * FIX_ONE;  // 16 a frame at 35 frames a second
constexpr std::int32_t MOUSE_SPAN_HUNDREDTHS = 5;      // the span mouse motion is gathered over

bool Held(std::uint8_t code) { return keyState[code] != 0; }

// The tick count the frame loop last read: steady within a frame, and replayed exactly.
std::uint32_t Now() { return tickCount; }

// Timer ticks (at least one) in `hundredths` of a second at the measured tick rate.
std::uint32_t TicksIn(std::int32_t hundredths) {
    const std::int64_t ticks = (std::int64_t{rateMeasure.tickRate} * hundredths / 100) >> 16;
    return ticks < 1 ? 1u : static_cast<std::uint32_t>(ticks);
}

}  // namespace

bool PressLatch::Pressed(bool down) {
    const bool pressed = down && !held;
    held = down;
    return pressed;
}

std::int32_t RepeatKey::Steps(bool down) {
    if (!down) {
        held = false;
        return 0;
    }
    if (!held) {
        held = true;
        pressTick = Now();
        done = 0;
        return 1;
    }
    // After a short delay, so that a tap is one step: one repeat, then REPEATS_PER_SECOND.
    const std::uint32_t elapsed = Now() - pressTick;
    const std::uint32_t delay = TicksIn(REPEAT_DELAY_HUNDREDTHS);
    const std::int64_t due =
        elapsed < delay || rateMeasure.tickRate <= 0
            ? 0
            : 1 + (std::int64_t{elapsed - delay} * REPEATS_PER_SECOND << 16) / rateMeasure.tickRate;
    const std::int64_t steps = due - done;
    done = due;
    return steps <= 0                        ? 0
           : steps > REPEATS_PER_FRAME_LIMIT ? REPEATS_PER_FRAME_LIMIT
                                             : static_cast<std::int32_t>(steps);
}

std::int32_t RateKey::Units(bool down, Fixed perSecond) {
    if (!down) {
        carry = 0;
        return 0;
    }
    carry += ScaleToFrame(perSecond);
    const std::int32_t whole = carry >> 16;
    carry -= IntToFixed(whole);
    return whole;
}

void MouseGather::Reset() { *this = MouseGather{Now()}; }

namespace {

void SwitchZone(const char* name) {
    StopFrameTiming();
    LoadZone(name);
    StartFrameTiming();
}

// The program keys up to F2; the controls after it are read once the screen has closed.
void ProgramKeysToDebugScreen() {
    if (controls.zoneOneLatch.Pressed(Held(KEY_1))) SwitchZone("ZAV.ZON");
    if (controls.zoneTwoLatch.Pressed(Held(KEY_2))) SwitchZone("DOOR3.ZON");
    if (Held(KEY_F12)) EvictCaches(1000000);
    if (Held(KEY_F2)) OpenDebugScreen();
}

void ProgramKeysAfterDebugScreen() {
    if (Held(KEY_ESC)) controls.quitRequested = 1;
    if (Held(KEY_F1)) {
        if (controls.helpLatch) viewBehaviours.showHelp = !viewBehaviours.showHelp;
        controls.helpLatch = 0;
    } else {
        controls.helpLatch = 1;
    }
    if (controls.mouseModeLatch.Pressed(Held(KEY_M))) {
        controls.mouseMode = !controls.mouseMode;
        if (!mousePresent) controls.mouseMode = 0;
    }
}

void WindowKeys(View* view) {
    if (world.views.count != 1) {
        for (RepeatKey* k :
             {&controls.kp5Repeat, &controls.kp4Repeat, &controls.kp6Repeat, &controls.kp8Repeat, &controls.kp2Repeat})
            k->Steps(false);
        return;
    }
    const std::int32_t maxW = maxViewWidth;
    const std::int32_t maxH = maxViewHeight;
    // The steps are screen pixels of the 320 x 200 screen: N times as many with -res N.
    const std::int32_t widthStep = WIDTH_STEP * ScreenScale();
    const std::int32_t heightStep = HEIGHT_STEP * ScreenScale();
    auto apply = [view](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        view->screenX = static_cast<std::int16_t>(x);
        view->screenY = static_cast<std::int16_t>(y);
        view->width = static_cast<std::int16_t>(w);
        view->height = static_cast<std::int16_t>(h);
        ConfigureView(view);
    };
    // On a widened screen the steps are those of the 4:3 field: the view is widened (by
    // the screen's margins) only while its field is the whole 4:3 width, a smaller window
    // is the 4:3 screen's window at the same place relative to the centre.
    const std::int32_t margin = ScreenMargin();
    const std::int32_t fieldMax = maxW - 2 * margin;
    auto applyField = [&](std::int32_t field) {
        const bool widened = margin > 0 && field >= fieldMax;
        const std::int32_t w = widened ? field + 2 * margin : field;
        view->margin = static_cast<std::int16_t>(widened ? margin : 0);
        apply((maxW - w) / 2, view->screenY, w, view->height);
    };
    if (controls.kp5Repeat.Steps(Held(KEY_KP5)) > 0) {
        view->margin = static_cast<std::int16_t>(margin);
        apply(0, 0, maxW, maxH);
    }
    for (std::int32_t n = controls.kp4Repeat.Steps(Held(KEY_KP4)); n > 0; --n) {
        std::int32_t w = view->width - 2 * view->margin - widthStep;
        if (w < (fieldMax >> 1)) w = fieldMax >> 1;
        applyField(w);
    }
    for (std::int32_t n = controls.kp6Repeat.Steps(Held(KEY_KP6)); n > 0; --n) {
        std::int32_t w = view->width - 2 * view->margin + widthStep;
        if (w > fieldMax) w = fieldMax;
        applyField(w);
    }
    for (std::int32_t n = controls.kp8Repeat.Steps(Held(KEY_KP8)); n > 0; --n) {
        std::int32_t h = view->height - heightStep;
        if (h < (maxH >> 1)) h = maxH >> 1;
        apply(view->screenX, (maxH - h) / 2, view->width, h);
    }
    for (std::int32_t n = controls.kp2Repeat.Steps(Held(KEY_KP2)); n > 0; --n) {
        std::int32_t h = view->height + heightStep;
        if (h > maxH) h = maxH;
        apply(view->screenX, (maxH - h) / 2, view->width, h);
    }
}

void ShadeKeys(View* view) {
    for (std::int32_t n = controls.shadeDownRepeat.Steps(Held(KEY_KPSLASH)); n > 0; --n) {
        view->shadeDistance = Saturate(std::int64_t{view->shadeDistance} - SHADE_STEP);
        if (view->shadeDistance < SHADE_MIN) view->shadeDistance = SHADE_MIN;
    }
    for (std::int32_t n = controls.shadeUpRepeat.Steps(Held(KEY_KPSTAR)); n > 0; --n) {
        view->shadeDistance = Saturate(std::int64_t{view->shadeDistance} + SHADE_STEP);
        if (view->shadeDistance > SHADE_MAX) view->shadeDistance = SHADE_MAX;
    }
    if (controls.lightLatch.Pressed(Held(KEY_KPDOT))) {
        if (view->lightLevel >= static_cast<std::int32_t>(world.lightLevels) - 1)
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
        if (!controls.mouseLook) {
            SetMousePosition(maxX / 2, maxY / 2);
            x = maxX / 2;
            y = maxY / 2;
            controls.mouseLook = 1;
        }
        view->pitch = static_cast<std::int16_t>((y * 256) / maxY - 127);
        view->angleOffset = static_cast<Angle>(((maxX / 2) - x) * 1024 / maxX);
        ConfigureView(view);
        x = y = 0;
        controls.mouseGather.Reset();  // motion while looking does not steer afterwards
        return;
    }
    if (controls.mouseMode) {
        std::int32_t dx = 0, dy = 0;
        ReadMouseMotion(&dx, &dy);
        controls.mouseGather.x += dx;
        controls.mouseGather.y += dy;
    }
    if (Now() - controls.mouseGather.spanStart >= TicksIn(MOUSE_SPAN_HUNDREDTHS)) {
        // The span is complete: its whole motion, past the dead zone, steers until the next.
        controls.mouseGather.steerX =
            (controls.mouseGather.x < 0 ? -controls.mouseGather.x : controls.mouseGather.x) < MouseDeadX()
                ? 0
                : controls.mouseGather.x;
        controls.mouseGather.steerY =
            (controls.mouseGather.y < 0 ? -controls.mouseGather.y : controls.mouseGather.y) < MouseDeadY()
                ? 0
                : controls.mouseGather.y;
        controls.mouseGather.x = controls.mouseGather.y = 0;
        controls.mouseGather.spanStart = Now();
    }
    x = controls.mouseGather.steerX;
    y = controls.mouseGather.steerY;
    if (controls.mouseLook) {
        LookStraight(view);
        controls.mouseLook = 0;
        x = y = 0;
    }
}

void LookKeys(View* view) {
    const std::int32_t up = controls.lookUpRate.Units(Held(KEY_W), PITCH_PER_SECOND);
    const std::int32_t down = controls.lookDownRate.Units(Held(KEY_X), PITCH_PER_SECOND);
    if (Held(KEY_W)) {
        view->pitch = static_cast<std::int16_t>(view->pitch + up);
        ConfigureView(view);
    }
    if (Held(KEY_X)) {
        view->pitch = static_cast<std::int16_t>(view->pitch - down);
        ConfigureView(view);
    }
    const std::int32_t left = controls.lookLeftRate.Units(Held(KEY_A), TURN_LOOK_PER_SECOND);
    const std::int32_t right = controls.lookRightRate.Units(Held(KEY_D), TURN_LOOK_PER_SECOND);
    if (Held(KEY_A)) {
        std::int32_t a = view->angleOffset + left;
        view->angleOffset = static_cast<Angle>(a > 512 ? 512 : a);
    }
    if (Held(KEY_D)) {
        std::int32_t a = view->angleOffset - right;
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
    if (controls.flyLatch.Pressed(Held(KEY_LSHIFT))) {
        player->velocity.vertical = 0;
        player->flags ^= OBJ_FLYING;
    }
}

}  // namespace

void ResetControlState() {
    for (PressLatch* l : {&controls.zoneOneLatch, &controls.zoneTwoLatch, &controls.mouseModeLatch,
                          &controls.lightLatch, &controls.flyLatch})
        *l = PressLatch{};
    for (RepeatKey* k : {&controls.kp5Repeat, &controls.kp4Repeat, &controls.kp6Repeat, &controls.kp8Repeat,
                         &controls.kp2Repeat, &controls.shadeDownRepeat, &controls.shadeUpRepeat})
        *k = RepeatKey{};
    for (RateKey* k : {&controls.lookUpRate, &controls.lookDownRate, &controls.lookLeftRate, &controls.lookRightRate})
        *k = RateKey{};
    controls.mouseGather.Reset();
}

void ReadControls() {
    ReadControlsToDebugScreen();
    while (!AdvanceDebugScreen()) {}
    ReadControlsAfterDebugScreen();
}

void StartControls() {
    if (mousePresent) controls.mouseMode = 1;
    WantMouse(controls.mouseMode != 0);
}

void ReadControlsToDebugScreen() {
    if (world.playerView && world.playerView->object) world.playerView->object->controls = 0;
    ProgramKeysToDebugScreen();
    WantMouse(controls.mouseMode != 0);
}

void ReadControlsAfterDebugScreen() {
    ProgramKeysAfterDebugScreen();
    // A zone switch above may have brought a new player view.
    View* view = world.playerView;
    std::int32_t x = 0, y = 0, buttons = 0;
    if (controls.mouseMode) buttons = ReadMouse(&x, &y);
    if (!view) return;
    WindowKeys(view);
    ShadeKeys(view);
    MouseLook(view, buttons, x, y);
    LookKeys(view);
    if (view->object) MovementKeys(view->object, x, y, buttons);
}
