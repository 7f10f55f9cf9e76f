/*
 * Checks the timer under virtual time, where the tick count follows from the frame number and the
 * rate rather than from a clock. The fixture sets 35 frames a second and frame -1, before the
 * first frame. Tests then install a rate, move the frame and compare GetTicks with the same sum in
 * integers.
 */
#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/timer.h"

namespace {

struct Timer : ::testing::Test {
    void SetUp() override {
        UseVirtualTime(35);
        SetVirtualFrame(-1);
    }
    void TearDown() override { RemoveTimer(); }
};

}  // namespace

TEST_F(Timer, Divisors) {
    struct Case {
        std::int32_t rate;
        std::int32_t divisor;
    };
    // Rates the 16-bit counter cannot hold (1 to 18) and negative ones are the standard rate.
    const Case cases[] = {{0, 65536}, {70, 17045}, {100, 11931}, {19, 62799}, {18, 65536}, {1, 65536}, {-5, 65536}};
    for (const Case& c : cases) {
        InstallTimer(c.rate);
        EXPECT_EQ(TimerDivisor(), c.divisor) << c.rate;
        RemoveTimer();
        EXPECT_EQ(TimerDivisor(), 65536);
    }
}

TEST_F(Timer, SecondInstallChangesNothing) {
    InstallTimer(70);
    InstallTimer(100);
    EXPECT_EQ(TimerDivisor(), 17045);
    RemoveTimer();
    RemoveTimer();
    EXPECT_FALSE(TimerInstalled());
}

TEST_F(Timer, VirtualTicksFollowTheFrames) {
    InstallTimer(0);
    EXPECT_EQ(GetTicks(), 0u);  // before the first frame
    const std::int64_t frames[] = {0, 1, 2, 35, 350, 1000000};
    for (std::int64_t f : frames) {
        SetVirtualFrame(f);
        // The 64-bit frame number keeps the product from overflowing at frame 1000000. Frame 35
        // gives 18 ticks, from 18.2.
        EXPECT_EQ(GetTicks(), static_cast<std::uint32_t>(f * 1193182 / (65536 * 35))) << f;
    }
    RemoveTimer();
    SetVirtualFrame(-1);
    InstallTimer(50);
    for (std::int64_t f : frames) {
        SetVirtualFrame(f);
        // The count follows the requested rate, not its rounded divisor: frame 1000000 gives
        // 1428571 ticks.
        EXPECT_EQ(GetTicks(), static_cast<std::uint32_t>(f * 50 / 35)) << f;
    }
}

TEST_F(Timer, DivisorChangeKeepsTheCount) {
    InstallTimer(0);
    SetVirtualFrame(70);
    const std::uint32_t before = GetTicks();  // 36
    SetTimerDivisor(11931);                   // 100 a second from here
    SetVirtualFrame(105);
    // Only the 35 new frames run at the new rate, so 100 ticks are added to 36.
    EXPECT_EQ(GetTicks(), before + 35 * 1193182 / (11931 * 35));
}

TEST_F(Timer, ReplayAndLog) {
    InstallTimer(0);
    std::vector<std::uint32_t> log;
    SetTickLog(&log);
    SetTickReplay(true);
    FeedTicks({5, 9});
    EXPECT_EQ(GetTicks(), 5u);
    EXPECT_EQ(GetTicks(), 9u);
    EXPECT_EQ(GetTicks(), 9u);
    SetTickReplay(false);
    SetTickLog(nullptr);
    EXPECT_EQ(log, (std::vector<std::uint32_t>{5, 9, 9}));
}
