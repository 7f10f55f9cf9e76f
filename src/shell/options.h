// The command line: remembered once, then looked up by option name ("-timer"),
// ignoring the case of ASCII letters. The first match decides.
#pragma once
#include <cstdint>

void SetCommandLine(std::int32_t argc, char** argv);
// The decimal value after the option (white space, a sign, digits up to the first
// non-digit; saturating at the 32-bit limits), or 0 when absent or not a number.
// The last argument is never taken as an option name.
std::int32_t GetOptionInt(const char* name);
// The argument after the option, or null.
const char* GetOptionString(const char* name);
// 1 when the option appears anywhere after the program name, else 0.
std::int32_t FindOptionFlag(const char* name);
