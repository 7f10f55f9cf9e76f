// The command line: remembered once, then looked up by option name ("-timer"),
// ignoring the case of ASCII letters. The first match decides.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void SetCommandLine(std::int32_t argc, char** argv);
// The decimal value after the option (white space, a sign, digits up to the first
// non-digit; saturating at the 32-bit limits), or 0 when absent or not a number.
// The last argument is never taken as an option name.
std::int32_t GetOptionInt(const char* name);
// The argument after the option, or null.
const char* GetOptionString(const char* name);
// The argument after every occurrence of the option, in order (for options that repeat).
std::vector<std::string> GetOptionStrings(const char* name);
// 1 when the option appears anywhere after the program name, else 0.
std::int32_t FindOptionFlag(const char* name);

// Up to `count` whole numbers after the option (-warp X Y ANGLE [HEIGHT [PITCH]]): the
// arguments that follow it up to the first that is not a number. Empty when absent.
std::vector<std::int32_t> GetOptionNumbers(const char* name, std::size_t count);

// An option the program knows, and how many arguments after it are its values (-1: the
// numbers that follow, as GetOptionNumbers reads them).
struct KnownOption {
    const char* name;
    std::int32_t values;
};
// The arguments after the first (the zone) that start with '-' and are no known option
// nor a known option's value, in order.
std::vector<std::string> UnknownOptions(const KnownOption* known, std::size_t count);

// The options added to the engine's own that take whole numbers, with their ranges. A
// value outside its range, a value that is not a whole decimal number, and an option
// with no value after it are usage errors.
struct OptionRange {
    const char* name;
    std::int64_t lo;
    std::int64_t hi;
};
extern const OptionRange ENGINE_OPTION_RANGES[];
extern const std::size_t ENGINE_OPTION_RANGE_COUNT;
// Checks every option of the table that is given; false, with *error set to what is
// wrong with the first one that is not usable.
bool CheckOptionValues(const OptionRange* ranges, std::size_t count, std::string* error);
