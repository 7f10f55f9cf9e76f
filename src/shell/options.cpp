// Option lookups over the remembered command line.
#include "shell/options.h"

#include <climits>
#include <cstdint>

namespace {

std::int32_t argCount = 0;
char** argVector = nullptr;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}

// Position of the first match among 1 .. last, or 0.
std::int32_t Find(const char* name, std::int32_t last) {
    if (!argVector) return 0;
    for (std::int32_t i = 1; i <= last && i < argCount; ++i)
        if (argVector[i] && SameName(argVector[i], name)) return i;
    return 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::int32_t ToInt(const char* text) {
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<std::int64_t>(INT32_MAX) + 1) value = static_cast<std::int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void SetCommandLine(std::int32_t argc, char** argv) {
    argCount = argc;
    argVector = argv;
}

std::int32_t GetOptionInt(const char* name) {
    const char* value = GetOptionString(name);
    return value ? ToInt(value) : 0;
}

const char* GetOptionString(const char* name) {
    std::int32_t i = Find(name, argCount - 2);
    return i ? argVector[i + 1] : nullptr;
}

std::int32_t FindOptionFlag(const char* name) { return Find(name, argCount - 1) ? 1 : 0; }
