/*
 * Checks the debug screen's text and its key handling. The text comes straight from
 * DebugScreenText and is compared line by line, while ShowDebugScreen is run for real with a
 * scripted feed behind its waits. The feed has to be started before the screen is shown, and both
 * tests that start one finish it at the end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine_fixture.h"
#include "platform/console.h"
#include "shell/debugscreen.h"
#include "shell/inputfeed.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using DebugScreen = EngineFixture;

}  // namespace

TEST_F(DebugScreen, Figures) {
    // FPS is printed as the raw 16.16 number, 25 * 65536 = 1638400. TU is raw too: 262144 is 4 *
    // 65536.
    SetFrameRate(25 * FIX_ONE);
    // The extra 5 is 5/65536 of a unit and must vanish from the printed X.
    player->position->x = 100 * FIX_ONE + 5;
    player->position->y = -3 * FIX_ONE;
    player->z = 7 * FIX_ONE;
    player->angle = 1024;
    const std::vector<std::string> lines = Lines(DebugScreenText());
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "ZAV Debug screen. Press [F2] to go back.");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "General data:");
    EXPECT_EQ(lines[3].rfind("    Heap info: Entries: ", 0), 0u);
    EXPECT_EQ(lines[4], "    Total frames drawn: " + std::to_string(frameTime.framesDrawn));
    EXPECT_EQ(lines[5], "    FPS: 1638400");
    EXPECT_EQ(lines[6], "    TU:  262144");
    EXPECT_EQ(lines[7], "    RTE: 0");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "Last frame data:");
    EXPECT_EQ(lines[10].rfind("    NumVDraws: ", 0), 0u);
    EXPECT_EQ(lines[12], "Player's data:");
    EXPECT_EQ(lines[13], "    X=100, Y=-3, H=7, Angle=180");
    EXPECT_EQ(lines[14], "Walls: 0");
    EXPECT_EQ(lines[15], "Objs:  1");
    EXPECT_EQ(lines[16], "Total PICs: 0");
    EXPECT_EQ(lines[17].rfind("Count: W=", 0), 0u);
    // One step below zero is about -0.18 degrees, which must print as 0 and not as 359.
    player->angle = -1;
    EXPECT_EQ(Lines(DebugScreenText())[13], "    X=100, Y=-3, H=7, Angle=0");
}

TEST_F(DebugScreen, ClosesAfterReleasePressRelease) {
    // Everything is due on frame 0, yet the waits take just the three F2 events they need and
    // leave Esc queued.
    const ScriptParse script = ParseScript("0 up f2\n0 down f2\n0 up f2\n0 down esc\n");
    ASSERT_EQ(script.error, "");
    FeedSetup setup;
    setup.source = FEED_SCRIPT;
    setup.script = script.events;
    std::string error;
    ASSERT_TRUE(StartInputFeed(setup, &error));
    keyState[KEY_F2] = 1;  // the press that opened it
    rateMeasure.timingActive = 1;
    ShowDebugScreen();
    EXPECT_EQ(keyState[KEY_F2], 0);
    EXPECT_EQ(keyState[KEY_ESC], 0);  // taken only by the next frame
    EXPECT_EQ(graphicsMode, 1);
    EXPECT_EQ(rateMeasure.timingActive, 1);
    BeginFrameInput(1);
    EXPECT_EQ(keyState[KEY_ESC], 1);
    FinishInputFeed(2);
}

TEST_F(DebugScreen, AWaitWithoutInputEnds) {
    FeedSetup setup;
    // The script stays empty, so a wait that insisted on a key would hang the test here.
    setup.source = FEED_SCRIPT;
    std::string error;
    ASSERT_TRUE(StartInputFeed(setup, &error));
    keyState[KEY_F2] = 1;
    ShowDebugScreen();  // returns: no more input can come
    EXPECT_EQ(graphicsMode, 1);
    FinishInputFeed(1);
}
