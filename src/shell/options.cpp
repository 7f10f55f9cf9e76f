// Option lookups over the remembered command line.
#include "shell/options.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/video.h"

namespace {

// Looks options up by scanning the remembered argument vector afresh on every call. SetCommandLine
// stores the count and the pointer; until then each lookup finds nothing. Find gives the position
// of the first match, and the getters differ in how far they let it search and how they read what
// follows. UnknownOptions and CheckOptionValues judge the command line as a whole, the first by
// walking the arguments, the second by going through a table of ranges.
std::int32_t argCount = 0;
char** argVector = nullptr;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // The loop ends at the shorter name's end, so equality here means both ended: "-fp" against
    // "-fps" compares '\0' with 's' and fails.
    return *a == *b;
}

// Position of the first match among 1 .. last, or 0.
std::int32_t Find(const char* name, std::int32_t last) {
    if (!argVector) return 0;
    for (std::int32_t i = 1; i <= last && i < argCount; ++i)
        if (argVector[i] && SameName(argVector[i], name)) return i;
    // 0 can stand for "not found" because the search starts at 1, after the program name.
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
        // Holding the value at 2147483648 after each digit keeps any length of input from
        // overflowing 64 bits. That is one above INT32_MAX so that "-2147483648" still comes out
        // exactly; the positive case is cut to 2147483647 below.
        if (value > static_cast<std::int64_t>(INT32_MAX) + 1) value = static_cast<std::int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void SetCommandLine(std::int32_t argc, char** argv) {
    // Only the pointer is kept, so the arguments must outlive every lookup.
    argCount = argc;
    argVector = argv;
}

std::int32_t GetOptionInt(const char* name) {
    const char* value = GetOptionString(name);
    return value ? ToInt(value) : 0;
}

const char* GetOptionString(const char* name) {
    // Stopping at argCount - 2 guarantees that argVector[i + 1] lies inside the arguments. The
    // value is taken as it is, even when it looks like another option.
    std::int32_t i = Find(name, argCount - 2);
    return i ? argVector[i + 1] : nullptr;
}

std::int32_t FindOptionFlag(const char* name) { return Find(name, argCount - 1) ? 1 : 0; }

namespace {

// A whole decimal number, nothing else: "-12", "300".
bool IsNumber(const char* text) {
    if (*text == '+' || *text == '-') ++text;
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

}  // namespace

std::vector<std::int32_t> GetOptionNumbers(const char* name, std::size_t count) {
    std::vector<std::int32_t> numbers;
    const std::int32_t i = Find(name, argCount - 1);
    // The test of i keeps an absent option (0) from reading numbers from argument 1 on. With
    // "-warp 10 -20 90 -fps" and a count of 5 the result is 10, -20, 90.
    for (std::int32_t at = i + 1; i && at < argCount && numbers.size() < count && IsNumber(argVector[at]); ++at)
        numbers.push_back(ToInt(argVector[at]));
    return numbers;
}

std::vector<std::string> UnknownOptions(const KnownOption* known, std::size_t count) {
    std::vector<std::string> unknown;
    for (std::int32_t i = 2; argVector && i < argCount; ++i) {
        const KnownOption* option = nullptr;
        for (std::size_t k = 0; k < count && !option; ++k)
            if (SameName(argVector[i], known[k].name)) option = &known[k];
        if (!option) {
            // A negative number such as "-5" starts with '-' but is not reported as an option.
            if (argVector[i][0] == '-' && !IsNumber(argVector[i])) unknown.push_back(argVector[i]);
            continue;
        }
        if (option->values >= 0) {
            // Steps over the values so that they are not judged as options; the loop's own ++i
            // then moves to the next argument.
            i += option->values;
        } else {
            while (i + 1 < argCount && IsNumber(argVector[i + 1])) ++i;
        }
    }
    return unknown;
}

// The '-moutx', '-mouty', '-timer' and '-check' values keep their old lenient reading.
const OptionRange ENGINE_OPTION_RANGES[] = {
    {"-frames", 1, INT32_MAX},     {"-fps", 1, 1000},   {"-maxfps", 0, 1000}, {"-scale", 1, 16},
    {"-res", 1, MAX_SCREEN_SCALE}, {"-threads", 1, 16},
};
// Counted here because the header declares the array without a size, so sizeof cannot be used on
// it elsewhere.
const std::size_t ENGINE_OPTION_RANGE_COUNT = sizeof ENGINE_OPTION_RANGES / sizeof ENGINE_OPTION_RANGES[0];

namespace {

// A value as a message shows it: at most 40 characters, control bytes as '?'.
std::string Shown(const char* value) {
    std::string out;
    for (const char* p = value; *p && out.size() < 40; ++p)
        out += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) ? '?' : *p;
    if (std::strlen(value) > 40) out += "...";
    return out;
}

}  // namespace

bool CheckOptionValues(const OptionRange* ranges, std::size_t count, std::string* error) {
    for (std::size_t i = 0; i < count; ++i) {
        const OptionRange& r = ranges[i];
        const std::string range = std::to_string(r.lo) + " to " + std::to_string(r.hi);
        const char* value = GetOptionString(r.name);
        if (!value) {
            // No value but the name is present: the option is the last argument, which
            // GetOptionString does not search.
            if (FindOptionFlag(r.name)) {
                *error = std::string(r.name) + " needs a whole number from " + range + " after it";
                return false;
            }
            continue;
        }
        const char* digits = value + ((*value == '-' || *value == '+') ? 1 : 0);
        bool number = *digits != '\0';
        for (const char* p = digits; *p; ++p) number = number && *p >= '0' && *p <= '9';
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // refuse a good value. ToInt would not do here: it would turn 99999999999 into INT32_MAX,
        // which the range of "-frames" accepts.
        errno = 0;
        const long long v = number ? std::strtoll(value, nullptr, 10) : 0;
        if (!number || errno == ERANGE || v < r.lo || v > r.hi) {
            *error = std::string(r.name) + " takes a whole number from " + range + ", not \"" + Shown(value) + "\"";
            return false;
        }
    }
    return true;
}

std::vector<std::string> GetOptionStrings(const char* name) {
    std::vector<std::string> values;
    if (!argVector) return values;
    // Taking a value also advances i, so a value that equals the option's name is not read as a
    // further occurrence: "-x -x a" gives just "-x".
    for (std::int32_t i = 1; i + 1 < argCount; ++i)
        if (argVector[i] && SameName(argVector[i], name) && argVector[i + 1]) values.push_back(argVector[++i]);
    return values;
}
