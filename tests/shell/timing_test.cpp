/*
 * Checks how a measured frame rate becomes the time step of a frame, the bar that shows it, and
 * the pass that ticks the world. The tests drive the clock by hand: they set tickCount and
 * rateMeasure.measuredFrames, call AdvanceFrame, then read what it left in frameTime. These are
 * globals, so the fixture restarts them for each test and StartFrameTiming has to follow the reset
 * of tickCount. The last test ticks the run list and then compares the rays and eye height of two
 * views.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include "engine_fixture.h"

#include "platform/timer.h"

namespace {

constexpr Fixed RATE = 100 * FIX_ONE;  // 100 ticks a second keeps the arithmetic exact
// Half a second at RATE; the ticks since the measurement began must exceed this before a new rate
// is adopted.
constexpr Fixed WINDOW = 50 * FIX_ONE;

struct Timing : EngineFixture {
    void SetUp() override {
        EngineFixture::SetUp();
        RemoveTimer();  // GetTicks then reads tickCount as set here
        tickCount = 0;
        SetRateMeasurement(RATE, WINDOW);
        StartFrameTiming();
    }
    // One frame at tick t: AdvanceFrame, then the renderer's count.
    void Frame(std::uint32_t t) {
        tickCount = t;
        AdvanceFrame();
        // Counted after AdvanceFrame, so the call at frame n sees n finished frames and frames
        // match elapsed ticks: frame 10 at tick 1 gives 10 frames over 1 tick.
        rateMeasure.measuredFrames += FIX_ONE;
    }
};

}  // namespace

TEST_F(Timing, TwelveFramesASecondAtStart) {
    EXPECT_EQ(frameTime.fps, 12 * FIX_ONE);
    // 100 ticks / 12 frames = 8.3333 ticks, times 65536 and cut to a whole number; 65536 / 12
    // gives the 5461 below in the same way.
    EXPECT_EQ(frameTime.tu, 546133);
    EXPECT_EQ(frameTime.secondsPerFrame, 5461);
}

TEST_F(Timing, ScaleToFrame) {
    struct Case {
        Fixed v;
        Fixed expected;
    };
    // Below 1024 in size only the whole part is scaled, cut toward zero: 2.75 gives 2 * 5461 =
    // 10922 and -2.75 gives -10922. From 1024 on the result is the full FixMul; 655 (about 0.01)
    // under that limit still counts as 1023.
    const Case cases[] = {
        {24 * FIX_ONE, 131064},
        {2 * FIX_ONE + 49152, 10922},
        {-(2 * FIX_ONE + 49152), -10922},
        {2048 * FIX_ONE, 11184128},
        {0, 0},
        {1024 * FIX_ONE - 655, 1023 * 5461},
        {1024 * FIX_ONE, FixMul(1024 * FIX_ONE, 5461)},
        {INT32_MIN, FixMul(INT32_MIN, 5461)},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleToFrame(c.v), c.expected) << c.v;
}

TEST_F(Timing, AdoptsOnlyAHalfFramePerSecondChange) {
    struct Case {
        Fixed measured;  // frames in one second
        bool adopted;
    };
    const Case cases[] = {
        {12 * FIX_ONE + 26214, false},  // 12.4
        {12 * FIX_ONE + 32768, true},   // 12.5
        {11 * FIX_ONE + 32768, true},   // 11.5
        {58982, false},                 // 0.9, never
    };
    for (const Case& c : cases) {
        // An adopted rate would carry over into the next case, so each one starts from 12 again.
        SetFrameRate(12 * FIX_ONE);
        tickCount = 0;
        StartFrameTiming();
        rateMeasure.measuredFrames = c.measured;
        tickCount = 100;
        AdvanceFrame();
        if (c.adopted) {
            // Frames per tick, then times ticks a second. 11.5 / 100 has no exact Fixed value, so
            // the expected rate takes the same two rounded steps.
            EXPECT_EQ(frameTime.fps, FixMul(FixDiv(c.measured, RATE), RATE));
            EXPECT_EQ(rateMeasure.measuredFrames, 0);
            EXPECT_EQ(rateMeasure.measureStartTick, 100);
        } else {
            EXPECT_EQ(frameTime.fps, 12 * FIX_ONE);
            // A rejected rate keeps both the count and the start tick, so the same measurement
            // goes on growing.
            EXPECT_EQ(rateMeasure.measuredFrames, c.measured);
            EXPECT_EQ(rateMeasure.measureStartTick, 0);
        }
    }
}

TEST_F(Timing, NothingAdoptedWithinTheWindow) {
    // 40 frames in 50 ticks would be 80 a second, far from 12, so only the window can hold the
    // change back. One tick later 40 / 51 * 100 gives about 78.4.
    rateMeasure.measuredFrames = 40 * FIX_ONE;
    tickCount = 50;  // exactly the window: not more
    AdvanceFrame();
    EXPECT_EQ(frameTime.fps, 12 * FIX_ONE);
    tickCount = 51;
    AdvanceFrame();
    EXPECT_EQ(frameTime.fps, FixMul(FixDiv(40 * FIX_ONE, 51 * FIX_ONE), RATE));
    EXPECT_EQ(frameTime.tu, FixDiv(100 * FIX_ONE, frameTime.fps));
}

TEST_F(Timing, InactiveMeasurementTicksNothing) {
    StopFrameTiming();
    rateMeasure.measuredFrames = 40 * FIX_ONE;
    tickCount = 100;
    AdvanceFrame();
    EXPECT_EQ(frameTime.fps, 12 * FIX_ONE);
}

// At 1000 frames a second the frame count passes 32767 within a measurement; the rate
// and the time unit must survive it. A window of 30 seconds lets the first measurement
// be exact, after which the measurement runs on without a change.
TEST_F(Timing, ManyFramesKeepTheirRate) {
    // The window is first exceeded at tick 3001, on frame 30010: 30010 frames over 3001 ticks is
    // exactly 1000 a second, and the count is still under 32767.
    SetRateMeasurement(RATE, 3000 * FIX_ONE);
    for (std::uint32_t i = 0; i < 200000; ++i) {
        Frame(i / 10);
        // Until the first measurement ends the rate is still the starting 12, so the checks begin
        // well after frame 30010.
        if (i < 40000) continue;
        ASSERT_NEAR(frameTime.fps, 1000 * FIX_ONE, 32768) << i;
        ASSERT_EQ(frameTime.tu, FixDiv(100 * FIX_ONE, frameTime.fps));
    }
    EXPECT_GE(rateMeasure.measuredFrames, 0);
}

// At 12 frames a second and 100 ticks a second the tick span passes 32767.
TEST_F(Timing, LongSpansKeepTheirRate) {
    SetFrameRate(12 * FIX_ONE);
    // 12000 frames reach tick 99991. The rate stays near 12, so no adopted change restarts the
    // measurement before the span outgrows a Fixed.
    for (std::uint32_t i = 0; i < 12000; ++i) {
        Frame(i * 100 / 12);
        ASSERT_NEAR(frameTime.fps, 12 * FIX_ONE, 32768) << i;
    }
    EXPECT_EQ(frameTime.tu, FixDiv(100 * FIX_ONE, frameTime.fps));
}

TEST_F(Timing, CountStartedNearItsLimit) {
    SetFrameRate(30 * FIX_ONE);
    // One more frame would bring the count to the largest whole Fixed. The measurement is dropped
    // after only 2 ticks, inside the window, and the rate stays.
    rateMeasure.measuredFrames = 32766 * FIX_ONE;
    tickCount = 2;
    AdvanceFrame();
    EXPECT_EQ(frameTime.fps, 30 * FIX_ONE);
    EXPECT_EQ(rateMeasure.measuredFrames, 0);
    rateMeasure.measuredFrames = INT32_MIN + 5;  // already wrapped
    tickCount = 60;
    AdvanceFrame();
    EXPECT_EQ(frameTime.fps, 30 * FIX_ONE);
}

TEST_F(Timing, FpsBarCells) {
    // The bottom row of the 320 pixel wide screen: 80 cells, one every 4 pixels, with colour 1 in
    // the first pixel of a lit cell.
    std::uint8_t* row = Screen.pixels + 199 * 320;
    auto lit = [&] {
        int n = 0;
        for (int i = 0; i < 80; ++i) n += row[4 * i] == 1;
        return n;
    };
    struct Case {
        Fixed rate;
        int cells;
    };
    // The length is the rate rounded to nearest, 35.4 to 35 and 35.5 to 36, and stops at the 80
    // cells the row holds.
    const Case cases[] = {{35 * FIX_ONE + 26214, 35}, {35 * FIX_ONE + 32768, 36}, {120 * FIX_ONE, 80}};
    for (const Case& c : cases) {
        ClearScreen();
        rateMeasure.fpsBarLength = 0;
        frameTime.fps = c.rate;
        DrawFpsBar();
        EXPECT_EQ(lit(), c.cells);
        EXPECT_EQ(row[4 * (c.cells - 1)], 1);
        EXPECT_EQ(row[4 * (c.cells - 1) + 1], 0);
    }
    // From 40 to 30: cells 30 to 39 are cleared, the others stay.
    ClearScreen();
    frameTime.fps = 40 * FIX_ONE;
    DrawFpsBar();
    // A mark beyond both bars shows that shortening does not wipe the whole row; its colour is not
    // 1, so lit() passes over it.
    row[4 * 50] = 7;
    frameTime.fps = 30 * FIX_ONE;
    DrawFpsBar();
    EXPECT_EQ(lit(), 30);
    EXPECT_EQ(row[4 * 29], 1);
    EXPECT_EQ(row[4 * 30], 0);
    EXPECT_EQ(row[4 * 39], 0);
    EXPECT_EQ(row[4 * 50], 7);
}

namespace {

int ticked = 0;
Handler tickHandler{MSG_TICK, "TEST", nullptr};

// Only the entity &ticked enrols another; the one added has a null entity, so the chain ends at
// two ticks.
std::int32_t CountTick(void* entity, std::uint32_t message, void*) {
    EXPECT_EQ(message, MSG_TICK);
    ++ticked;
    // The first entity enrols another one: it is ticked in the same pass.
    if (entity == &ticked) RteAdd(&tickHandler, nullptr);
    return 0;
}

}  // namespace

TEST_F(Timing, TickWorldTicksTheListThenEveryView) {
    tickHandler.function = CountTick;
    ticked = 0;
    RteAdd(&tickHandler, &ticked);
    View* second = AddView(0, 0, 160, 100);
    view->object->angle = 100;
    view->angleOffset = 16;
    view->object->z = 5 * FIX_ONE;
    view->eyeHeight = 2 * FIX_ONE;
    second->object->angle = -300;
    second->angleOffset = -40;
    TickWorld();
    EXPECT_EQ(ticked, 2);
    for (View* v : {view, second}) {
        // The first view gives -100 - 16 = -116 and the second 300 + 40 = 340. The edge rays lie
        // 205 of 2048 angle units, about 36 degrees, to either side.
        const std::int32_t a = -v->object->angle - v->angleOffset;
        EXPECT_EQ(v->leftRayX, FixCos(a - 205));
        EXPECT_EQ(v->leftRayY, FixSin(a - 205));
        EXPECT_EQ(v->rayStepX, FixDiv(FixCos(a + 205) - FixCos(a - 205), IntToFixed(v->width)));
        EXPECT_EQ(v->rayStepY, FixDiv(FixSin(a + 205) - FixSin(a - 205), IntToFixed(v->width)));
        EXPECT_EQ(v->eyeZ, v->object->z + v->eyeHeight);
    }
    EXPECT_NE(view->leftRayX, second->leftRayX);
}
