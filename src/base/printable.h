// Text for messages: the control bytes (and DEL) of a name read from a file are shown as
// \xNN, so that printing a name never moves the terminal's cursor or changes its colours.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

inline std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}
