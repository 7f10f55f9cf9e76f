// Every action the player can take, and the one table that binds actions to keys, mouse
// buttons and gamepad buttons. The classic preset is the engine's own keys and mouse;
// the modern preset is WASD with mouse look by distance. A player may bind any action to
// any input; an input bound to two actions is a conflict the menu shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Preset : std::uint8_t { Classic, Modern };

enum class Action : std::uint8_t {
    Forward,
    Backward,
    TurnLeft,
    TurnRight,
    StrafeLeft,
    StrafeRight,
    Strafe,  // held: the turn actions strafe, and fly up also moves forward
    Run,
    Fire,
    FlyUp,
    FlyDown,
    FlyToggle,
    LookUp,
    LookDown,
    LookLeft,
    LookRight,
    LookAhead,
    MouseToggle,
    MouseLook,
    WindowNarrower,
    WindowWider,
    WindowShorter,
    WindowTaller,
    WindowFull,
    ShadeShorter,
    ShadeLonger,
    LightNext,
    ZoneOne,
    ZoneTwo,
    Help,
    Debug,
    Screenshot,
    FreeCaches,
    Quit,
    Menu,
    Automap,
    Readout,
    QuickSave,
    QuickLoad,
    Pause,
    VolumeDown,
    VolumeUp,
    Mute,
    AutomapZoomIn,
    AutomapZoomOut,
    Count
};
constexpr std::size_t ACTION_COUNT = static_cast<std::size_t>(Action::Count);

// One input: a key (its code in the key-state table), a mouse button (1 left, 2 right,
// 3 middle) or a gamepad button (the standard layout's numbering, see PadButtonName).
struct Input {
    enum Kind : std::uint8_t { KEY, MOUSE, PAD } kind = KEY;
    std::uint8_t code = 0;
    bool operator==(const Input&) const = default;
};

struct Bindings {
    std::array<std::vector<Input>, ACTION_COUNT> inputs;
    const std::vector<Input>& of(Action a) const { return inputs[static_cast<std::size_t>(a)]; }
    std::vector<Input>& of(Action a) { return inputs[static_cast<std::size_t>(a)]; }
};

// Gamepad buttons in the standard layout, numbered as SDL's game controller and the
// page's standard Gamepad mapping both can be read into.
enum PadButton : std::uint8_t {
    PAD_A,
    PAD_B,
    PAD_X,
    PAD_Y,
    PAD_BACK,
    PAD_GUIDE,
    PAD_START,
    PAD_LEFT_STICK,
    PAD_RIGHT_STICK,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_LEFT_TRIGGER,  // the triggers read as buttons past half their travel
    PAD_RIGHT_TRIGGER,
    PAD_BUTTON_COUNT
};

// The pad's axes in the standard layout (y grows downward, as the sticks report it).
enum PadAxis : std::uint8_t {
    PAD_LEFT_X,
    PAD_LEFT_Y,
    PAD_RIGHT_X,
    PAD_RIGHT_Y,
    PAD_TRIGGER_LEFT,
    PAD_TRIGGER_RIGHT,
    PAD_AXIS_COUNT
};
// "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"; PAD_AXIS_COUNT for
// another name.
PadAxis PadAxisFromName(std::string_view name);
const char* PadAxisName(PadAxis axis);
// A pad button by its name with or without "pad_" ("a", "pad_a"); PAD_BUTTON_COUNT if none.
std::uint8_t PadButtonFromName(std::string_view name);

Bindings PresetBindings(Preset preset);

const char* ActionName(Action action);  // "forward", "turn_left", "quick_save"
// What the controls chart says of it: "walk forward", "quick save".
const char* ActionLabel(Action action);
// Action::Count when no action has that name.
Action ActionFromName(std::string_view name);
const char* PresetName(Preset preset);  // "classic", "modern"
bool PresetFromName(std::string_view name, Preset* preset);

// "up", "kp5", "mouse1", "pad_a"; false for a name no input has.
bool InputFromName(std::string_view name, Input* input);
std::string InputName(const Input& input);
const char* PadButtonName(std::uint8_t button);

// The actions other than `action` that `input` is also bound to.
std::vector<Action> Conflicts(const Bindings& bindings, Action action, const Input& input);
