/*
 * Checks how option names are found on the command line and how their values are read as integers,
 * strings or flags. Each case installs its own argument list through CommandLine and then does its
 * lookups.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/options.h"

namespace {

// Keeps the argument strings alive for the lookups.
struct CommandLine {
    std::vector<std::string> text;
    std::vector<char*> argv;
    // argv points into the strings of text, so text must not change after this loop, and the
    // object must stay in scope, uncopied, while lookups are made.
    explicit CommandLine(std::vector<std::string> args) : text(std::move(args)) {
        for (std::string& s : text) argv.push_back(s.data());
        SetCommandLine(static_cast<std::int32_t>(argv.size()), argv.data());
    }
};

}  // namespace

TEST(Options, IntegerValues) {
    struct Case {
        std::vector<std::string> args;
        const char* name;
        std::int32_t expected;
    };
    // Leading spaces and a sign are accepted and reading stops at the first other character, so "
    // -12x" gives -12. Text without digits gives 0, the same as a missing value. Values out of
    // range are clamped: 2147483648, one above INT_MAX, gives INT_MAX.
    const Case cases[] = {
        {{"zav", "ZAV", "-timer", "50"}, "-timer", 50},
        {{"zav", "ZAV", "-TIMER", "50"}, "-timer", 50},
        {{"zav", "ZAV", "-timer", "  -12x"}, "-timer", -12},
        {{"zav", "ZAV", "-timer", "+7"}, "-timer", 7},
        {{"zav", "ZAV", "-moutx", "abc"}, "-moutx", 0},
        {{"zav", "ZAV", "-timer"}, "-timer", 0},  // the last argument is never an option name
        {{"zav", "-timer", "50"}, "-timer", 50},  // position 1 is examined too
        {{"zav", "ZAV", "-timer", "1", "-timer", "2"}, "-timer", 1},
        {{"zav", "ZAV", "-timer", "99999999999999999999"}, "-timer", INT_MAX},
        {{"zav", "ZAV", "-timer", "-99999999999999999999"}, "-timer", INT_MIN},
        {{"zav", "ZAV", "-timer", "2147483648"}, "-timer", INT_MAX},
        {{"zav", "ZAV", "-timer", "-2147483648"}, "-timer", INT_MIN},
    };
    for (const Case& c : cases) {
        CommandLine line(c.args);
        EXPECT_EQ(GetOptionInt(c.name), c.expected) << c.args.back();
    }
}

// The last argument has no value after it, so -headless yields a null string yet still counts as a
// flag. Names ignore case but must match whole: -head does not find -headless.
TEST(Options, StringsAndFlags) {
    CommandLine line({"prog", "ZAV", "-script", "a.txt", "-headless"});
    ASSERT_NE(GetOptionString("-SCRIPT"), nullptr);
    EXPECT_STREQ(GetOptionString("-script"), "a.txt");
    EXPECT_EQ(GetOptionString("-headless"), nullptr);
    EXPECT_EQ(FindOptionFlag("-headless"), 1);
    EXPECT_EQ(FindOptionFlag("-Headless"), 1);
    EXPECT_EQ(FindOptionFlag("prog"), 0);  // the program name is never examined
    EXPECT_EQ(FindOptionFlag("zav"), 1);   // position 1 is
    EXPECT_EQ(FindOptionFlag("-frames"), 0);
    EXPECT_EQ(FindOptionFlag("-head"), 0);
}
