/*
 * Checks the texts and names the program builds around play: the zone file name, banner, closing
 * statistics, memory line and fatal error messages. The functions under test return a string, fill
 * the caller's buffer or throw, and the results are compared with literals down to blanks and
 * newlines. No test sets anything up for another.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "shell/program.h"

TEST(ZoneName, Rules) {
    struct Case {
        const char* argument;
        const char* expected;
    };
    // No argument gives the default name. Otherwise letters become upper case, and .ZON is added
    // only when the argument has no dot, so level.map keeps its own extension.
    const Case cases[] = {
        {nullptr, "ZAV.ZON"}, {"level", "LEVEL.ZON"},   {"level.map", "LEVEL.MAP"},
        {"a.b", "A.B"},       {"-timer", "-TIMER.ZON"}, {"Mixed_9z", "MIXED_9Z.ZON"},
    };
    for (const Case& c : cases) {
        char name[ZONE_NAME_SIZE];
        ASSERT_TRUE(MakeZoneName(c.argument, name));
        EXPECT_STREQ(name, c.expected);
    }
}

TEST(ZoneName, RefusesWhatDoesNotFit) {
    char name[ZONE_NAME_SIZE];
    EXPECT_TRUE(MakeZoneName(std::string(251, 'a').c_str(), name));  // 251 + ".ZON" = 255
    EXPECT_FALSE(MakeZoneName(std::string(252, 'a').c_str(), name));
    // The dot keeps .ZON from being added, so the argument's own length decides: 250 + 5 = 255
    // still fits, 251 + 5 = 256 does not.
    EXPECT_TRUE(MakeZoneName((std::string(250, 'a') + ".zzzz").c_str(), name));
    EXPECT_FALSE(MakeZoneName((std::string(251, 'a') + ".zzzz").c_str(), name));
}

TEST(Banner, SixBoxLinesBehindAnEmptyLine) {
    const std::string banner = BannerText("0.63");
    const std::string indent(23, ' ');
    const std::string rule(34, '\xCD');
    const std::string expected = "\n" + indent + "\xC9" + rule + "\xBB\n" + indent + "\xBA" + std::string(13, ' ') +
                                 "Zavorakt" + std::string(13, ' ') + "\xBA\n" + indent + "\xBA" +
                                 "           version 0.63           " + "\xBA\n" + indent + "\xCC" + rule + "\xB9\n";
    // A mismatch must end the test here, as the substr below throws when the banner is shorter
    // than the expected part.
    ASSERT_EQ(banner.substr(0, expected.size()), expected);
    const std::string rest = banner.substr(expected.size());
    ASSERT_EQ(rest.size(), 2 * (23 + 36 + 1));
    EXPECT_EQ(rest.substr(0, 24), indent + "\xBA");
    // Offset 58 is the right border of the first 60-character line; the second line starts at 60.
    EXPECT_EQ(rest.substr(23 + 35, 2), "\xBA\n");
    EXPECT_EQ(rest.substr(60), indent + "\xC8" + rule + "\xBC\n");
}

TEST(Statistics, RateOnlyAfterMoreThanAHundredth) {
    // Time is in hundredths of a second: 250 x 100 / 1234 = 20.259. At 1 or 0 the rate line is
    // left out.
    EXPECT_EQ(StatisticsText(250, 1234), "\nTotal frames drawn: 250\nFrame rate: 20.259 fps.\n");
    EXPECT_EQ(StatisticsText(7, 1), "\nTotal frames drawn: 7\n");
    EXPECT_EQ(StatisticsText(7, 0), "\nTotal frames drawn: 7\n");
    EXPECT_EQ(StatisticsText(35, 100), "\nTotal frames drawn: 35\nFrame rate: 35.000 fps.\n");
    // A run long enough that frames x 100 no longer fits 32 bits.
    EXPECT_EQ(StatisticsText(30000000, 100000), "\nTotal frames drawn: 30000000\nFrame rate: 30000.000 fps.\n");
    // A frame count past the 32-bit limit.
    EXPECT_EQ(StatisticsText(3000000000LL, 100000000), "\nTotal frames drawn: 3000000000\nFrame rate: 3000.000 fps.\n");
}

TEST(MemoryReport, Kilobytes) { EXPECT_EQ(MemoryReportText(5u << 20), "\nMemory available: 5120K\n"); }

TEST(FatalMessages, TextsAndExitStatus) {
    struct Case {
        std::int32_t code;
        const char* name;
        const char* text;
        int status;
    };
    // A null name selects a general text for some codes. The code -9 has no text, so nothing
    // stands between the colon and the exclamation mark.
    const Case cases[] = {
        {ERR_OPEN, "ZAV.ZON", "Cannot open file ZAV.ZON", 252},
        {ERR_OPEN, "MATH.DAT", "Cannot open file MATH.DAT", 252},
        {ERR_NOT_FOUND, nullptr, "Can't find some stuff", 250},
        {ERR_OUT_OF, nullptr, "Out of internal resources", 249},
        {ERR_OUT_OF, "WLines", "Out of WLines", 249},
        {ERR_CRASH, "inside", "inside", 255},
        {ERR_CRASH, nullptr, "Just a small crash", 255},
        {ERR_NO_MEMORY, "zone buffer", "Not enough memory for zone buffer", 254},
        {ERR_ZERO_REQUEST, nullptr, "ZERO cache request", 253},
        {ERR_FORMAT, "A.PIC", "Bad format in file A.PIC", 251},
        {-9, "x", "", 247},
    };
    for (const Case& c : cases) {
        try {
            FatalError(c.code, c.name);
            FAIL() << "FatalError returned";
        } catch (const FatalErrorException& e) {
            EXPECT_EQ(e.message(), std::string("\nFatal error: ") + c.text + "!\n\n");
            // The status is the low byte of the code: -9 & 0xFF = 247.
            EXPECT_EQ(e.code() & 0xFF, c.status);
        }
    }
}
