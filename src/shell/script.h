// Input scripts: one event a line, "FRAME down KEY", "FRAME up KEY" or
// "FRAME mouse DX DY BUTTONS", and "FRAME shot FILE"; '#' starts a comment. KEY is a name ("esc", "f2",
// "kp4", ...) or a key code such as 0xC8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

struct ScriptEvent {
    std::int64_t frame;
    InputEvent event;
};

// "FRAME shot FILE": the screen as it stands after that frame, written as a PNG.
struct ScriptShot {
    std::int64_t frame;
    std::string file;
};

// "FRAME save FILE" and "FRAME load FILE": the game saved to or loaded from FILE once that
// frame is drawn, before the next one starts.
struct ScriptSave {
    std::int64_t frame;
    std::string file;
    bool load;
};

struct ScriptParse {
    std::vector<ScriptEvent> events;  // in frame order, file order within a frame
    std::vector<ScriptShot> shots;    // in frame order; not input, so never recorded
    std::vector<ScriptSave> saves;    // in frame order, file order within a frame
    std::string error;                // empty when the text is a valid script
};

ScriptParse ParseScript(const std::string& text);
// A whole decimal number (optionally signed) within [lo, hi].
bool ParseNumber(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* value);
// The words of a line of a script or recording, a '#' comment left out.
std::vector<std::string> LineWords(std::string line);
// A mouse event from its three words "DX DY BUTTONS" (DX and DY 16-bit, buttons 0 to 3).
bool ParseMouseEvent(const std::string& dx, const std::string& dy, const std::string& buttons, InputEvent* event);
// A pad event from the words after "pad": "BUTTON down|up" (a button name, "a" or "pad_a")
// or "AXIS VALUE" ("leftx" ... "righttrigger", VALUE a decimal from -1 to 1).
bool ParsePadEvent(const std::string& what, const std::string& value, InputEvent* event);
// "pad BUTTON down", "pad AXIS VALUE" as scripts and recordings write them (no newline).
std::string FormatPadEvent(const InputEvent& event);
// The key code of a key name or number, or -1.
std::int32_t KeyCodeByName(const std::string& name);
// The name of a key code as scripts and recordings write it.
std::string KeyCodeName(std::uint8_t code);
