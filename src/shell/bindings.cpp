// The actions, their names and the two presets' bindings.
#include "shell/bindings.h"

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/keynames.h"

namespace {

// Holds the text names of actions, presets and inputs, and builds the binding table of either
// preset. Names are found from enum values by indexing arrays, and values from names by scanning
// them, so the arrays must keep the order of their enums. A preset first fills its own keys and
// mouse buttons, then the shared bindings are added on top. Lookups that fail return a count
// value, a placeholder text or false, which callers have to check.
struct ActionInfo {
    Action action;
    const char* name;
    const char* label;
};

// In the order of Action.
const ActionInfo actions[] = {
    {Action::Forward, "forward", "walk forward"},
    {Action::Backward, "backward", "walk backward"},
    {Action::TurnLeft, "turn_left", "turn left"},
    {Action::TurnRight, "turn_right", "turn right"},
    {Action::StrafeLeft, "strafe_left", "strafe left"},
    {Action::StrafeRight, "strafe_right", "strafe right"},
    {Action::Strafe, "strafe", "turn keys strafe"},
    {Action::Run, "run", "run"},
    {Action::Fire, "fire", "fire"},
    {Action::FlyUp, "fly_up", "jump, fly up"},
    {Action::FlyDown, "fly_down", "fly down"},
    {Action::FlyToggle, "fly_toggle", "flying on and off"},
    {Action::LookUp, "look_up", "look up"},
    {Action::LookDown, "look_down", "look down"},
    {Action::LookLeft, "look_left", "look left"},
    {Action::LookRight, "look_right", "look right"},
    {Action::LookAhead, "look_ahead", "look ahead again"},
    {Action::MouseToggle, "mouse_toggle", "mouse on and off"},
    {Action::MouseLook, "mouse_look", "hold mouse look"},
    {Action::WindowNarrower, "window_narrower", "window narrower"},
    {Action::WindowWider, "window_wider", "window wider"},
    {Action::WindowShorter, "window_shorter", "window shorter"},
    {Action::WindowTaller, "window_taller", "window taller"},
    {Action::WindowFull, "window_full", "full window"},
    {Action::ShadeShorter, "shade_shorter", "depth shading shorter"},
    {Action::ShadeLonger, "shade_longer", "depth shading longer"},
    {Action::LightNext, "light_next", "next light level"},
    {Action::ZoneOne, "zone_one", "zone ZAV"},
    {Action::ZoneTwo, "zone_two", "zone DOOR3"},
    {Action::Help, "help", "help"},
    {Action::Debug, "debug", "debug screen"},
    {Action::Screenshot, "screenshot", "screenshot"},
    {Action::FreeCaches, "free_caches", "free the picture caches"},
    {Action::Quit, "quit", "quit"},
    {Action::Menu, "menu", "menu"},
    {Action::Automap, "automap", "automap"},
    {Action::Readout, "readout", "position readout"},
    {Action::QuickSave, "quick_save", "quick save"},
    {Action::QuickLoad, "quick_load", "quick load"},
    {Action::Pause, "pause", "pause"},
    {Action::VolumeDown, "volume_down", "sound volume down"},
    {Action::VolumeUp, "volume_up", "sound volume up"},
    {Action::Mute, "mute", "sound on and off"},
    {Action::AutomapZoomIn, "automap_zoom_in", "automap closer"},
    {Action::AutomapZoomOut, "automap_zoom_out", "automap farther"},
};
// Catches a missing or surplus row but not two swapped ones. ActionName and ActionLabel index by
// the enum value, so a swapped row would give the wrong text, while ActionFromName reads the
// action stored in the row.
static_assert(sizeof actions / sizeof actions[0] == ACTION_COUNT);

// Indexed by PadButton. Each entry begins with the four characters "pad_", which PadButtonFromName
// cuts off to accept the short form. Too few entries would still compile and leave null pointers
// at the end.
const char* const padButtons[PAD_BUTTON_COUNT] = {
    "pad_a",          "pad_b",           "pad_x",         "pad_y",         "pad_back",           "pad_guide",
    "pad_start",      "pad_left_stick",  "pad_right_stick", "pad_left_shoulder", "pad_right_shoulder",
    "pad_dpad_up",    "pad_dpad_down",   "pad_dpad_left", "pad_dpad_right", "pad_left_trigger",  "pad_right_trigger",
};

Input Key(std::uint8_t code) { return Input{Input::KEY, code}; }
// Buttons count from 1, and InputHeld tests bit button - 1, so Mouse(2) reads bit 1, the right
// button.
Input Mouse(std::uint8_t button) { return Input{Input::MOUSE, button}; }
Input Pad(std::uint8_t button) { return Input{Input::PAD, button}; }

// What both presets share: the window, shading, zone and program keys, and the pad.
void Common(Bindings& b) {
    // These assignments replace the whole list of an action, whereas the pad lines further down
    // append to what the preset has already put there.
    b.of(Action::WindowNarrower) = {Key(KEY_KP4)};
    b.of(Action::WindowWider) = {Key(KEY_KP6)};
    b.of(Action::WindowShorter) = {Key(KEY_KP8)};
    b.of(Action::WindowTaller) = {Key(KEY_KP2)};
    b.of(Action::WindowFull) = {Key(KEY_KP5)};
    b.of(Action::ShadeShorter) = {Key(KEY_KPSLASH)};
    b.of(Action::ShadeLonger) = {Key(KEY_KPSTAR)};
    b.of(Action::LightNext) = {Key(KEY_KPDOT)};
    b.of(Action::ZoneOne) = {Key(KEY_1)};
    b.of(Action::ZoneTwo) = {Key(KEY_2)};
    b.of(Action::Help) = {Key(KEY_F1)};
    b.of(Action::Debug) = {Key(KEY_F2)};
    b.of(Action::Screenshot) = {Key(KEY_F10)};
    b.of(Action::FreeCaches) = {Key(KEY_F12)};
    // The key code is looked up at run time. InputFromName takes 0 to mean no such key, so a
    // misspelt name here would compile and bind code 0.
    b.of(Action::Readout) = {Key(KeyCodeFromName("f5"))};
    b.of(Action::QuickSave) = {Key(KeyCodeFromName("f6"))};
    b.of(Action::QuickLoad) = {Key(KeyCodeFromName("f9"))};
    b.of(Action::VolumeDown) = {Key(KeyCodeFromName("minus"))};
    b.of(Action::VolumeUp) = {Key(KeyCodeFromName("equals"))};
    b.of(Action::Mute) = {Key(KeyCodeFromName("f8"))};
    b.of(Action::AutomapZoomIn) = {Key(KeyCodeFromName("kpplus")), Key(KeyCodeFromName("pageup"))};
    b.of(Action::AutomapZoomOut) = {Key(KeyCodeFromName("kpminus")), Key(KeyCodeFromName("pagedown"))};
    // The pad: the sticks walk, strafe, turn and look (read as axes); these are its buttons.
    b.of(Action::Fire).push_back(Pad(PAD_RIGHT_TRIGGER));
    b.of(Action::Run).push_back(Pad(PAD_LEFT_TRIGGER));
    b.of(Action::FlyUp).push_back(Pad(PAD_A));
    b.of(Action::FlyDown).push_back(Pad(PAD_B));
    b.of(Action::FlyToggle).push_back(Pad(PAD_Y));
    b.of(Action::LookAhead).push_back(Pad(PAD_RIGHT_STICK));
    b.of(Action::Menu).push_back(Pad(PAD_START));
    b.of(Action::Automap).push_back(Pad(PAD_BACK));
    // The directional pad sets the same actions as the walk and turn keys, so it works beside the
    // sticks, which PadSticks reads separately.
    b.of(Action::Forward).push_back(Pad(PAD_DPAD_UP));
    b.of(Action::Backward).push_back(Pad(PAD_DPAD_DOWN));
    b.of(Action::TurnLeft).push_back(Pad(PAD_DPAD_LEFT));
    b.of(Action::TurnRight).push_back(Pad(PAD_DPAD_RIGHT));
}

}  // namespace

// An action that neither the preset nor Common fills keeps an empty list and is never held through
// its bindings. Classic leaves StrafeLeft and StrafeRight empty; modern leaves Strafe, the four
// directional look actions, MouseLook and Quit empty.
Bindings PresetBindings(Preset preset) {
    Bindings b;
    if (preset == Preset::Classic) {
        b.of(Action::Forward) = {Key(KEY_UP)};
        b.of(Action::Backward) = {Key(KEY_DOWN)};
        b.of(Action::TurnLeft) = {Key(KEY_LEFT)};
        b.of(Action::TurnRight) = {Key(KEY_RIGHT)};
        b.of(Action::Strafe) = {Key(KEY_ALT), Key(KEY_RALT)};
        b.of(Action::Run) = {Key(KEY_RSHIFT)};
        b.of(Action::Fire) = {Key(KEY_CTRL), Key(KEY_RCTRL), Mouse(1)};
        // Tab flies up here, so the automap sits on F4; the modern preset gives Tab to the automap
        // instead.
        b.of(Action::FlyUp) = {Key(KEY_TAB)};
        b.of(Action::FlyDown) = {Key(KEY_CAPS)};
        b.of(Action::FlyToggle) = {Key(KEY_LSHIFT)};
        b.of(Action::LookUp) = {Key(KEY_W)};
        b.of(Action::LookDown) = {Key(KEY_X)};
        b.of(Action::LookLeft) = {Key(KEY_A)};
        b.of(Action::LookRight) = {Key(KEY_D)};
        b.of(Action::LookAhead) = {Key(KEY_S)};
        b.of(Action::MouseToggle) = {Key(KEY_M)};
        b.of(Action::MouseLook) = {Mouse(2)};
        // Escape quits in this preset but opens the menu in the modern one, where Quit has no
        // input.
        b.of(Action::Quit) = {Key(KEY_ESC)};
        b.of(Action::Menu) = {Key(KeyCodeFromName("f3"))};
        b.of(Action::Automap) = {Key(KeyCodeFromName("f4"))};
        b.of(Action::Pause) = {Key(KeyCodeFromName("pause"))};
    } else {
        b.of(Action::Forward) = {Key(KEY_W), Key(KEY_UP)};
        b.of(Action::Backward) = {Key(KEY_S), Key(KEY_DOWN)};
        b.of(Action::TurnLeft) = {Key(KEY_LEFT)};
        b.of(Action::TurnRight) = {Key(KEY_RIGHT)};
        b.of(Action::StrafeLeft) = {Key(KEY_A)};
        b.of(Action::StrafeRight) = {Key(KEY_D)};
        b.of(Action::Run) = {Key(KEY_LSHIFT)};
        // Order within a list does not affect play, since Held accepts the first input found down.
        b.of(Action::Fire) = {Mouse(1), Key(KEY_CTRL)};
        b.of(Action::FlyUp) = {Key(KeyCodeFromName("space"))};
        b.of(Action::FlyDown) = {Key(KeyCodeFromName("c"))};
        b.of(Action::FlyToggle) = {Key(KeyCodeFromName("f"))};
        b.of(Action::LookAhead) = {Mouse(3)};
        b.of(Action::MouseToggle) = {Key(KEY_M)};
        b.of(Action::Menu) = {Key(KEY_ESC), Key(KeyCodeFromName("f3"))};
        b.of(Action::Automap) = {Key(KEY_TAB)};
        b.of(Action::Pause) = {Key(KeyCodeFromName("pause")), Key(KeyCodeFromName("p"))};
    }
    // Must come last: the preset's assignments would wipe pad buttons appended earlier. Classic
    // Fire, for example, ends as both control keys, the left mouse button and the right trigger.
    Common(b);
    return b;
}

const char* ActionName(Action action) {
    const auto i = static_cast<std::size_t>(action);
    // Action::Count is outside the table and gives an empty string, so the result is never null.
    return i < ACTION_COUNT ? actions[i].name : "";
}

const char* ActionLabel(Action action) {
    const auto i = static_cast<std::size_t>(action);
    return i < ACTION_COUNT ? actions[i].label : "";
}

// The match is exact, including case.
Action ActionFromName(std::string_view name) {
    for (const ActionInfo& a : actions)
        if (name == a.name) return a.action;
    return Action::Count;
}

// A value other than Modern reads as "classic".
const char* PresetName(Preset preset) { return preset == Preset::Modern ? "modern" : "classic"; }

// On an unknown name the preset pointed to is left as it was.
bool PresetFromName(std::string_view name, Preset* preset) {
    if (name == "classic") *preset = Preset::Classic;
    else if (name == "modern") *preset = Preset::Modern;
    else return false;
    return true;
}

namespace {
// In the order of PadAxis, as both lookups below go by position.
const char* const padAxisNames[PAD_AXIS_COUNT] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
}  // namespace

PadAxis PadAxisFromName(std::string_view name) {
    for (int a = 0; a < PAD_AXIS_COUNT; ++a)
        if (name == padAxisNames[a]) return static_cast<PadAxis>(a);
    return PAD_AXIS_COUNT;
}

const char* PadAxisName(PadAxis axis) { return axis < PAD_AXIS_COUNT ? padAxisNames[axis] : "?"; }

std::uint8_t PadButtonFromName(std::string_view name) {
    for (std::uint8_t b = 0; b < PAD_BUTTON_COUNT; ++b) {
        const std::string_view full = padButtons[b];
        // Both "pad_start" and "start" give PAD_START.
        if (name == full || name == full.substr(4)) return b;
    }
    return PAD_BUTTON_COUNT;
}

const char* PadButtonName(std::uint8_t button) { return button < PAD_BUTTON_COUNT ? padButtons[button] : "pad_?"; }

// Tries mouse, pad and key names in that order and writes the input only on success. Pad names
// need their prefix here, so a bare "a" goes on to the key names instead of meaning the pad's
// button.
bool InputFromName(std::string_view name, Input* input) {
    // Exactly "mouse1" to "mouse3" pass; "mouse4" or "mouse" falls through to the later lookups.
    if (name.size() == 6 && name.substr(0, 5) == "mouse" && name[5] >= '1' && name[5] <= '3') {
        *input = Mouse(static_cast<std::uint8_t>(name[5] - '0'));
        return true;
    }
    for (std::uint8_t b = 0; b < PAD_BUTTON_COUNT; ++b)
        if (name == padButtons[b]) {
            *input = Pad(b);
            return true;
        }
    // Code 0 stands for no match, so no name can yield a key with that code.
    if (const std::uint8_t code = KeyCodeFromName(name)) {
        *input = Key(code);
        return true;
    }
    return false;
}

std::string InputName(const Input& input) {
    switch (input.kind) {
        case Input::MOUSE: return "mouse" + std::to_string(input.code);
        case Input::PAD: return PadButtonName(input.code);
        default: break;
    }
    // A key without a name is shown by its code in hex, such as 0x5A. That takes four characters
    // and the terminator at most, which fits the buffer.
    if (const char* name = KeyName(input.code)) return name;
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", input.code);
    return text;
}

// Results come in the order of Action. In the classic preset, asking about Mouse(1) for Quit
// returns Fire.
std::vector<Action> Conflicts(const Bindings& bindings, Action action, const Input& input) {
    std::vector<Action> found;
    for (std::size_t i = 0; i < ACTION_COUNT; ++i) {
        if (static_cast<Action>(i) == action) continue;
        // Equality covers both kind and code, so key code 1 does not clash with mouse button 1. An
        // action that lists the input twice is reported twice.
        for (const Input& other : bindings.inputs[i])
            if (other == input) found.push_back(static_cast<Action>(i));
    }
    return found;
}
