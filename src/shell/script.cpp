// Parsing input scripts.
#include "shell/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/keyboard.h"
#include "platform/keynames.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

bool ParseNumber(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

std::vector<std::string> LineWords(std::string line) {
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
    if (const std::uint8_t code = KeyCodeFromName(name)) return code;
    const std::string lower = Lower(name);
    if (lower.size() > 2 && lower[0] == '0' && lower[1] == 'x') {
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(lower.c_str() + 2, &end, 16);
        if (errno == 0 && *end == '\0' && v >= 1 && v <= 255) return static_cast<std::int32_t>(v);
        return -1;
    }
    std::int64_t v = 0;
    if (ParseNumber(lower, 1, 255, &v)) return static_cast<std::int32_t>(v);
    return -1;
}

std::string KeyCodeName(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

ScriptParse ParseScript(const std::string& text) {
    ScriptParse result;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::vector<std::string> w = LineWords(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            result.error = "line " + std::to_string(number) + ": " + why;
            result.events.clear();
            result.shots.clear();
            return result;
        };
        ScriptEvent e{};
        if (!ParseNumber(w[0], 0, INT32_MAX, &e.frame)) return fail("a frame number must come first");
        const std::string verb = w.size() > 1 ? Lower(w[1]) : "";
        if (verb == "down" || verb == "up") {
            if (w.size() != 3) return fail("expected \"FRAME " + verb + " KEY\"");
            std::int32_t code = KeyCodeByName(w[2]);
            if (code < 0) return fail("unknown key \"" + w[2] + "\"");
            e.event.kind = InputEvent::KEY;
            e.event.code = static_cast<std::uint8_t>(code);
            e.event.down = verb == "down" ? 1 : 0;
        } else if (verb == "mouse") {
            if (w.size() != 5 || !ParseMouseEvent(w[2], w[3], w[4], &e.event))
                return fail("expected \"FRAME mouse DX DY BUTTONS\" (buttons 0 to 3)");
        } else if (verb == "shot") {
            if (w.size() != 3) return fail("expected \"FRAME shot FILE\" (a file name without spaces)");
            result.shots.push_back({e.frame, w[2]});
            continue;
        } else {
            return fail("expected down, up, mouse or shot after the frame number");
        }
        result.events.push_back(e);
    }
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    std::stable_sort(result.shots.begin(), result.shots.end(),
                     [](const ScriptShot& a, const ScriptShot& b) { return a.frame < b.frame; });
    return result;
}
