// Parsing input scripts.
#include "shell/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/keyboard.h"
#include "platform/keynames.h"
#include "shell/bindings.h"

namespace {

// Turns script text into frame-ordered lists of events, shots and saves, and holds the word
// parsers and formatters for single events. ParseScript cuts each line into words, reads the frame
// number and hands the rest to the parser for the verb. Those parsers answer failure with their
// result and write their output on success alone, so ParseScript words the error and adds the
// line. Verbs and pad words are lowered first, ASCII letters only, while file names keep their
// case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

bool ParseNumber(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* value) {
    // strtoll reads empty text as 0 with `end` at the terminator, so without this test "" would
    // pass for zero.
    if (text.empty()) return false;
    // strtoll clamps a number that overflows and tells so through errno, which it does not clear
    // on success; a stale value would refuse good numbers.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

std::vector<std::string> LineWords(std::string line) {
    // The cut is at the first '#', even inside a word: "shot a#1.png" names the file "a".
    if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    return w;
}

bool ParseMouseEvent(const std::string& dx, const std::string& dy, const std::string& buttons, InputEvent* event) {
    std::int64_t x = 0, y = 0, b = 0;
    if (!ParseNumber(dx, -32768, 32767, &x) || !ParseNumber(dy, -32768, 32767, &y) || !ParseNumber(buttons, 0, 3, &b))
        return false;
    *event = InputEvent{};
    event->kind = InputEvent::MOUSE;
    event->dx = static_cast<std::int32_t>(x);
    event->dy = static_cast<std::int32_t>(y);
    event->buttons = static_cast<std::int32_t>(b);
    return true;
}

std::int32_t KeyCodeByName(const std::string& name) {
    // The name table is asked first, with 0 for no match, so a word that is both a name and a
    // number means the named key.
    if (const std::uint8_t code = KeyCodeFromName(name)) return code;
    const std::string lower = Lower(name);
    if (lower.size() > 2 && lower[0] == '0' && lower[1] == 'x') {
        errno = 0;
        char* end = nullptr;
        // The digits after "0x" are read as hex: "0xC8" gives 12 * 16 + 8 = 200, the same code as
        // "200". A bare "0x" is too short for this branch and fails as a decimal below.
        long v = std::strtol(lower.c_str() + 2, &end, 16);
        if (errno == 0 && *end == '\0' && v >= 1 && v <= 255) return static_cast<std::int32_t>(v);
        return -1;
    }
    std::int64_t v = 0;
    if (ParseNumber(lower, 1, 255, &v)) return static_cast<std::int32_t>(v);
    return -1;
}

namespace {

// A decimal from -1 to 1 ("0.5", "-1", ".25") in 16.16 fixed point, rounded to nearest.
bool ParseUnitDecimal(const std::string& text, std::int32_t* value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) ++i;
    // The value is held as whole + fraction / scale in integers, so no floating-point rounding
    // enters the result.
    std::int64_t whole = 0, fraction = 0, scale = 1;
    bool digits = false;
    // Leaving as soon as the whole part exceeds 1 also keeps a long row of digits from overflowing
    // it.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
        if ((whole = whole * 10 + (text[i] - '0')) > 1) return false;
    if (i < text.size() && text[i] == '.') {
        // Nine decimals count; further digits are accepted but dropped, which keeps the product
        // below well within 64 bits.
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
            if (scale < 1000000000) fraction = fraction * 10 + (text[i] - '0'), scale *= 10;
    }
    if (!digits || i != text.size()) return false;
    // Doubling both sides and adding one `scale` rounds to nearest: "0.3" is (3 * 131072 + 10) /
    // 20 = 19661. The sign goes on afterwards, so both directions round alike.
    const std::int64_t magnitude = ((whole * scale + fraction) * 65536 * 2 + scale) / (2 * scale);
    // The limit is tested after rounding: "1.000001" still passes as 65536, while "1.5" gives
    // 98304 and is refused.
    if (magnitude > 65536) return false;
    *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

bool ParsePadEvent(const std::string& what, const std::string& value, InputEvent* event) {
    const std::string name = Lower(what);
    const std::uint8_t button = PadButtonFromName(name);
    // A button name is settled here: a value other than down or up fails at once and is not tried
    // as an axis.
    if (button < PAD_BUTTON_COUNT) {
        const std::string v = Lower(value);
        if (v != "down" && v != "up") return false;
        *event = InputEvent{};
        event->kind = InputEvent::PAD_BUTTON;
        event->code = button;
        event->down = v == "down" ? 1 : 0;
        return true;
    }
    const PadAxis axis = PadAxisFromName(name);
    std::int32_t fixed = 0;
    if (axis == PAD_AXIS_COUNT || !ParseUnitDecimal(value, &fixed)) return false;
    *event = InputEvent{};
    event->kind = InputEvent::PAD_AXIS;
    event->code = axis;
    event->dx = fixed;
    return true;
}

std::string FormatPadEvent(const InputEvent& event) {
    // Every kind but PAD_BUTTON is written as an axis below, so callers must pass pad events only.
    if (event.kind == InputEvent::PAD_BUTTON)
        return std::string("pad ") + PadButtonName(event.code) + (event.down ? " down" : " up");
    // Six decimals are within half a 1/65536 step: the value reads back exactly.
    char text[48];
    // For example, 19661 is written as 0.300003, which ParseUnitDecimal turns into 19660.997 and
    // rounds back to 19661.
    std::snprintf(text, sizeof text, "pad %s %.6f", PadAxisName(static_cast<PadAxis>(event.code)),
                  static_cast<double>(event.dx) / 65536.0);
    return text;
}

std::string KeyCodeName(std::uint8_t code) {
    char text[8];
    // The hex form needs no name table and is read back by KeyCodeByName for codes 1 to 255.
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

ScriptParse ParseScript(const std::string& text) {
    ScriptParse result;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error matches the one an editor
    // shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::vector<std::string> w = LineWords(line);
        if (w.empty()) continue;
        // The first bad line ends the parse. The lists are emptied so that a caller never gets
        // half a script along with an error.
        auto fail = [&](const std::string& why) {
            result.error = "line " + std::to_string(number) + ": " + why;
            result.events.clear();
            result.shots.clear();
            result.saves.clear();
            return result;
        };
        ScriptEvent e{};
        if (!ParseNumber(w[0], 0, INT32_MAX, &e.frame)) return fail("a frame number must come first");
        // A line with a frame number alone gets an empty verb and ends in the last branch's error.
        const std::string verb = w.size() > 1 ? Lower(w[1]) : "";
        if (verb == "down" || verb == "up") {
            if (w.size() != 3) return fail("expected \"FRAME " + verb + " KEY\"");
            std::int32_t code = KeyCodeByName(w[2]);
            if (code < 0) return fail("unknown key \"" + w[2] + "\"");
            e.event.kind = InputEvent::KEY;
            // The cast loses nothing: KeyCodeByName gives 1 to 255 once -1 is ruled out.
            e.event.code = static_cast<std::uint8_t>(code);
            e.event.down = verb == "down" ? 1 : 0;
        } else if (verb == "mouse") {
            if (w.size() != 5 || !ParseMouseEvent(w[2], w[3], w[4], &e.event))
                return fail("expected \"FRAME mouse DX DY BUTTONS\" (buttons 0 to 3)");
        } else if (verb == "pad") {
            if (w.size() != 4 || !ParsePadEvent(w[2], w[3], &e.event))
                return fail("expected \"FRAME pad BUTTON down|up\" or \"FRAME pad AXIS VALUE\" (VALUE -1 to 1)");
        } else if (verb == "shot") {
            if (w.size() != 3) return fail("expected \"FRAME shot FILE\" (a file name without spaces)");
            // Shots and saves go to their own lists and skip the push at the loop's end, which
            // would add an empty input event.
            result.shots.push_back({e.frame, w[2]});
            continue;
        } else if (verb == "save" || verb == "load") {
            if (w.size() != 3) return fail("expected \"FRAME " + verb + " FILE\" (a file name without spaces)");
            result.saves.push_back({e.frame, w[2], verb == "load"});
            continue;
        } else {
            return fail("expected down, up, mouse, pad, shot, save or load after the frame number");
        }
        result.events.push_back(e);
    }
    // Lines may come in any frame order. The sort must be stable: with "10 down a", "5 down b",
    // "10 up a", frame 5 moves to the front, and the key still goes down before it comes up.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    std::stable_sort(result.shots.begin(), result.shots.end(),
                     [](const ScriptShot& a, const ScriptShot& b) { return a.frame < b.frame; });
    std::stable_sort(result.saves.begin(), result.saves.end(),
                     [](const ScriptSave& a, const ScriptSave& b) { return a.frame < b.frame; });
    return result;
}
