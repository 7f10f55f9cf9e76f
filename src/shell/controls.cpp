// Reading the keys and the mouse once per tick.
#include "shell/controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/wrap.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/debugscreen.h"
#include "shell/level.h"
#include "shell/padstate.h"
#include "shell/timing.h"
#include "sim/movement.h"
#include "world/frametime.h"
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

bool KeyHeld(std::uint8_t code) { return keyState[code] != 0 || controls.pendingKeys[code] != 0; }

// The mouse buttons the tick reads: those of the frames since the last tick and now.
std::int32_t tickButtons = 0;

bool InputHeld(const Input& input) {
    switch (input.kind) {
        case Input::KEY: return KeyHeld(input.code);
        case Input::MOUSE: return input.code >= 1 && input.code <= 3 && (tickButtons & (1 << (input.code - 1))) != 0;
        case Input::PAD: return PadButtonHeld(input.code);
    }
    return false;
}

bool Held(Action action) {
    for (const Input& input : controls.bindings.of(action))
        if (InputHeld(input)) return true;
    return false;
}

}  // namespace

bool ActionHeld(Action action) { return Held(action); }

void UseControlSettings(const Settings& settings) {
    controls.bindings = settings.bindings;
    controls.preset = settings.preset;
    controls.mouseSensitivity = settings.mouse.sensitivity;
    controls.mouseInvert = settings.mouse.invert;
    controls.padDeadZone = settings.pad.deadZone;
    controls.padSensitivity = settings.pad.sensitivity;
}

bool PressLatch::Pressed(bool down) {
    const bool pressed = down && !held;
    held = down;
    return pressed;
}

void SwitchZone(const char* name) {
    StopFrameTiming();
    LoadZone(name);
    StartFrameTiming();
}

void ActOnZoneRequest() {
    const std::int32_t number = world.zoneRequest;
    if (number == 0) return;
    world.zoneRequest = 0;
    if (const char* entry = NumberedZoneEntry(number)) SwitchZone(entry);
}

namespace {

// The program keys up to F2; the controls after it are read once the screen has closed.
void ProgramKeysToDebugScreen() {
    if (controls.zoneOneLatch.Pressed(Held(Action::ZoneOne))) SwitchZone(NumberedZoneEntry(1));
    if (controls.zoneTwoLatch.Pressed(Held(Action::ZoneTwo))) SwitchZone(NumberedZoneEntry(2));
    if (Held(Action::FreeCaches)) EvictCaches(1000000);
    if (Held(Action::Debug)) OpenDebugScreen();
}

void ProgramKeysAfterDebugScreen() {
    if (Held(Action::Quit)) controls.quitRequested = 1;
    if (Held(Action::Help)) {
        if (controls.helpLatch) viewBehaviours.showHelp = !viewBehaviours.showHelp;
        controls.helpLatch = 0;
    } else {
        controls.helpLatch = 1;
    }
    if (controls.mouseModeLatch.Pressed(Held(Action::MouseToggle))) {
        controls.mouseMode = !controls.mouseMode;
        if (!mousePresent) controls.mouseMode = 0;
    }
}

void WindowKeys(View* view) {
    if (world.views.count != 1) return;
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
    if (Held(Action::WindowFull)) {
        view->margin = static_cast<std::int16_t>(margin);
        apply(0, 0, maxW, maxH);
    }
    if (Held(Action::WindowNarrower)) {
        std::int32_t w = view->width - 2 * view->margin - widthStep;
        if (w < (fieldMax >> 1)) w = fieldMax >> 1;
        applyField(w);
    }
    if (Held(Action::WindowWider)) {
        std::int32_t w = view->width - 2 * view->margin + widthStep;
        if (w > fieldMax) w = fieldMax;
        applyField(w);
    }
    if (Held(Action::WindowShorter)) {
        std::int32_t h = view->height - heightStep;
        if (h < (maxH >> 1)) h = maxH >> 1;
        apply(view->screenX, (maxH - h) / 2, view->width, h);
    }
    if (Held(Action::WindowTaller)) {
        std::int32_t h = view->height + heightStep;
        if (h > maxH) h = maxH;
        apply(view->screenX, (maxH - h) / 2, view->width, h);
    }
}

void ShadeKeys(View* view) {
    if (Held(Action::ShadeShorter)) {
        view->shadeDistance = Saturate(std::int64_t{view->shadeDistance} - SHADE_STEP);
        if (view->shadeDistance < SHADE_MIN) view->shadeDistance = SHADE_MIN;
    }
    if (Held(Action::ShadeLonger)) {
        view->shadeDistance = Saturate(std::int64_t{view->shadeDistance} + SHADE_STEP);
        if (view->shadeDistance > SHADE_MAX) view->shadeDistance = SHADE_MAX;
    }
    if (controls.lightLatch.Pressed(Held(Action::LightNext))) {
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

// Whole units of an amount in Fixed, the rest kept in the carry for the next tick.
std::int32_t WholeOf(std::int64_t& carry) {
    const std::int64_t whole = carry >> 16;  // toward minus infinity: the carry stays in [0, 1)
    carry -= whole << 16;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, -65536, 65536));
}

// The modern preset's mouse: the motion turns the player (one Angle unit per count at
// sensitivity 1) and pitches the view (a quarter step per count), however it is spread
// over the ticks.
void MouseByDistance(View* view, std::int32_t dx, std::int32_t dy) {
    controls.turnCarry -= std::int64_t{dx} * controls.mouseSensitivity;
    playerAnalog.turn += WholeOf(controls.turnCarry);
    controls.pitchCarry += (controls.mouseInvert ? 1 : -1) * std::int64_t{dy} * controls.mouseSensitivity / 4;
    const std::int32_t pitch = WholeOf(controls.pitchCarry);
    if (pitch != 0) {
        view->pitch = static_cast<std::int16_t>(std::clamp(view->pitch + pitch, -127, 128));
        ConfigureView(view);
    }
}

// Mouse look with the right button; otherwise the mouse's motion steers (x, y): the
// tick's motion, with the frames' since the last tick, past the dead zone.
void MouseLook(View* view, std::int32_t& x, std::int32_t& y) {
    const std::int32_t maxX = ScreenWidth() - 1;
    const std::int32_t maxY = ScreenHeight() - 1;
    if (Held(Action::MouseLook)) {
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
        return;
    }
    x = controls.pendingDx;
    y = controls.pendingDy;
    controls.pendingDx = controls.pendingDy = 0;
    if (controls.mouseMode) {
        std::int32_t dx = 0, dy = 0;
        ReadMouseMotion(&dx, &dy);
        x += dx;
        y += dy;
    }
    if (controls.preset == Preset::Modern) {
        MouseByDistance(view, x, y);
        x = y = 0;  // the mouse does not walk
        return;
    }
    if ((x < 0 ? -x : x) < MouseDeadX()) x = 0;
    if ((y < 0 ? -y : y) < MouseDeadY()) y = 0;
    if (controls.mouseLook) {
        LookStraight(view);
        controls.mouseLook = 0;
        x = y = 0;
    }
}

void LookKeys(View* view) {
    if (Held(Action::LookUp)) {
        view->pitch = static_cast<std::int16_t>(view->pitch + 4);
        ConfigureView(view);
    }
    if (Held(Action::LookDown)) {
        view->pitch = static_cast<std::int16_t>(view->pitch - 4);
        ConfigureView(view);
    }
    if (Held(Action::LookLeft)) {
        std::int32_t a = view->angleOffset + 16;
        view->angleOffset = static_cast<Angle>(a > 512 ? 512 : a);
    }
    if (Held(Action::LookRight)) {
        std::int32_t a = view->angleOffset - 16;
        view->angleOffset = static_cast<Angle>(a < -512 ? -512 : a);
    }
    if (Held(Action::LookAhead)) LookStraight(view);
}

void MovementKeys(Object* player, std::int32_t x, std::int32_t y) {
    const bool strafe = Held(Action::Strafe);
    std::uint32_t bits = 0;
    if (Held(Action::TurnLeft) || x < 0) bits |= strafe ? CMD_STRAFE_LEFT : CMD_TURN_LEFT;
    if (Held(Action::TurnRight) || x > 0) bits |= strafe ? CMD_STRAFE_RIGHT : CMD_TURN_RIGHT;
    if (Held(Action::StrafeLeft)) bits |= CMD_STRAFE_LEFT;
    if (Held(Action::StrafeRight)) bits |= CMD_STRAFE_RIGHT;
    if (Held(Action::Forward) || y < 0) bits |= CMD_FORWARD;
    if (Held(Action::Backward) || y > 0) bits |= CMD_BACKWARD;
    if (Held(Action::FlyUp)) bits |= strafe ? (CMD_UP | CMD_FORWARD) : CMD_UP;
    if (Held(Action::FlyDown)) bits |= CMD_DOWN;
    if (Held(Action::Fire)) bits |= CMD_FIRE;
    if (Held(Action::Run)) bits |= CMD_RUN;
    player->controls |= bits;
    if (controls.flyLatch.Pressed(Held(Action::FlyToggle))) {
        player->velocity.vertical = 0;
        player->flags ^= OBJ_FLYING;
    }
}

// A stick's axis past the dead zone (as it stands; 0 within the dead zone).
Fixed PastDeadZone(PadAxis axis) {
    const Fixed v = pad.axes[axis];
    return (v < 0 ? -v : v) < controls.padDeadZone ? 0 : v;
}

constexpr Fixed PAD_TURN_RATE = 1024 * FIX_ONE;  // Angle units a second at full deflection (180 degrees)
constexpr Fixed PAD_PITCH_RATE = 256 * FIX_ONE;  // pitch steps a second at full deflection

// The sticks: the left one walks and strafes, the right one turns and looks. In the modern
// preset they are analog (the walk as a fraction of the top speed, the turn and the look
// at a rate in proportion); in the classic preset they set the command bits and the look
// steps of the keys they stand for, so that the engine's own arithmetic moves the player.
void PadSticks(View* view, Object* player) {
    const Fixed lx = PastDeadZone(PAD_LEFT_X), ly = PastDeadZone(PAD_LEFT_Y);
    const Fixed rx = PastDeadZone(PAD_RIGHT_X), ry = PastDeadZone(PAD_RIGHT_Y);
    if (controls.preset == Preset::Classic) {
        std::uint32_t bits = 0;
        if (ly < 0) bits |= CMD_FORWARD;
        if (ly > 0) bits |= CMD_BACKWARD;
        if (lx < 0) bits |= CMD_STRAFE_LEFT;
        if (lx > 0) bits |= CMD_STRAFE_RIGHT;
        if (rx < 0) bits |= CMD_TURN_LEFT;
        if (rx > 0) bits |= CMD_TURN_RIGHT;
        if (player) player->controls |= bits;
        if (ry != 0) {
            view->pitch = static_cast<std::int16_t>(view->pitch + (ry < 0 ? 4 : -4));
            ConfigureView(view);
        }
        return;
    }
    playerAnalog.forward = -ly;
    playerAnalog.side = -lx;
    if (rx != 0) {
        controls.turnCarry -= (std::int64_t{FixMul(rx, controls.padSensitivity)} * ScaleToFrame(PAD_TURN_RATE)) >> 16;
        playerAnalog.turn += WholeOf(controls.turnCarry);
    }
    if (ry != 0) {
        const std::int64_t look = (std::int64_t{FixMul(ry, controls.padSensitivity)} * ScaleToFrame(PAD_PITCH_RATE)) >> 16;
        controls.pitchCarry += controls.mouseInvert ? look : -look;
        const std::int32_t pitch = WholeOf(controls.pitchCarry);
        if (pitch != 0) {
            view->pitch = static_cast<std::int16_t>(std::clamp(view->pitch + pitch, -127, 128));
            ConfigureView(view);
        }
    }
}

}  // namespace

void ResetControlState() {
    for (PressLatch* l : {&controls.zoneOneLatch, &controls.zoneTwoLatch, &controls.mouseModeLatch,
                          &controls.lightLatch, &controls.flyLatch})
        *l = PressLatch{};
    TickInputSpent();
}

void GatherFrameInput() {
    for (int code = 0; code < 256; ++code) controls.pendingKeys[code] |= keyState[code];
    if (controls.mouseMode) {
        std::int32_t x = 0, y = 0, dx = 0, dy = 0;
        controls.pendingButtons |= ReadMouse(&x, &y);
        if (!(controls.pendingButtons & 2)) {
            ReadMouseMotion(&dx, &dy);
            controls.pendingDx += dx;
            controls.pendingDy += dy;
        }
    }
    if (Held(Action::Quit)) controls.quitRequested = 1;
}

void TickInputSpent() {
    std::fill(std::begin(controls.pendingKeys), std::end(controls.pendingKeys), std::uint8_t{0});
    controls.pendingDx = controls.pendingDy = controls.pendingButtons = 0;
}

void ReadControls() {
    ReadControlsToDebugScreen();
    while (!AdvanceDebugScreen()) {}
    ReadControlsAfterDebugScreen();
}

void StartControls() {
    TickInputSpent();
    // A run starts with no quit asked and nothing of an earlier run's mouse or pad.
    controls.quitRequested = 0;
    controls.turnCarry = controls.pitchCarry = 0;
    ResetPad();
    if (mousePresent) controls.mouseMode = 1;
    WantMouse(controls.mouseMode != 0);
}

void ReadControlsToDebugScreen() {
    if (world.playerView && world.playerView->object) world.playerView->object->controls = 0;
    playerAnalog = AnalogControls{};
    ProgramKeysToDebugScreen();
    WantMouse(controls.mouseMode != 0);
}

void ReadControlsAfterDebugScreen() {
    ProgramKeysAfterDebugScreen();
    // A zone switch above may have brought a new player view.
    View* view = world.playerView;
    std::int32_t x = 0, y = 0;
    tickButtons = controls.pendingButtons;
    if (controls.mouseMode) tickButtons |= ReadMouse(&x, &y);
    if (!view) return;
    WindowKeys(view);
    ShadeKeys(view);
    MouseLook(view, x, y);
    LookKeys(view);
    if (view->object) MovementKeys(view->object, x, y);
    PadSticks(view, view->object);
}
