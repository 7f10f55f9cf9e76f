// Frame timing: the measured frame rate, the time unit of one frame, the world tick
// and the frame-rate bar.
#include "shell/timing.h"

#include <cstdint>
#include <cstring>

#include "base/wrap.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/ticks.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/palette.h"

RateMeasure rateMeasure;

namespace {

constexpr Fixed HALF_FRAME_PER_SECOND = 32768;

void RestartMeasurement(std::int32_t now) {
    rateMeasure.measureStartTick = now;
    rateMeasure.measuredFrames = 0;
}

}  // namespace

void SetRateMeasurement(Fixed rate, Fixed window) {
    rateMeasure.tickRate = rate;
    rateMeasure.minMeasureTicks = window;
}

void StartFrameTiming() {
    SetPalette(world.palette);
    PaintBackdrop();
    rateMeasure.timingActive = 1;
    RestartMeasurement(static_cast<std::int32_t>(GetTicks()));
    RestartTickClock();
}

void StopFrameTiming() { rateMeasure.timingActive = 0; }

void AdvanceFrame() {
    if (!rateMeasure.timingActive) return;
    const auto now = static_cast<std::int32_t>(GetTicks());
    // Ticking by the clock, the frame time is that of 35 frames a second; the measurement
    // starts afresh should the frame rate bring the world back to a tick per frame.
    if (FixedTicks() || rateMeasure.lastTickFixed) {
        rateMeasure.lastTickFixed = FixedTicks();
        if (rateMeasure.lastTickFixed) {
            TickWorld();
            return;
        }
        RestartMeasurement(now);
    }
    const std::uint32_t span =
        static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(rateMeasure.measureStartTick);
    // Counts of MEASURE_COUNT_LIMIT or more would no longer fit the Fixed arithmetic below.
    const bool countsValid = span < static_cast<std::uint32_t>(MEASURE_COUNT_LIMIT) && rateMeasure.measuredFrames >= 0;
    bool restarted = false;
    if (countsValid) {
        const Fixed elapsed = static_cast<Fixed>(span << 16);
        if (elapsed > rateMeasure.minMeasureTicks) {
            const Fixed perTick = FixDiv(rateMeasure.measuredFrames, elapsed);
            const std::int64_t measured = (static_cast<std::int64_t>(perTick) * rateMeasure.tickRate) >> 16;
            if (measured > FIX_ONE && measured <= INT32_MAX) {
                const std::int64_t difference = measured - frameTime.fps;
                if (difference >= HALF_FRAME_PER_SECOND || difference <= -HALF_FRAME_PER_SECOND) {
                    RestartMeasurement(now);
                    SetFrameRate(static_cast<Fixed>(measured));
                    restarted = true;
                }
            }
        }
    }
    // Restart, keeping the rate, before either count reaches its limit.
    if (!restarted && (!countsValid || span + 1 >= static_cast<std::uint32_t>(MEASURE_COUNT_LIMIT) ||
                       rateMeasure.measuredFrames >= (MEASURE_COUNT_LIMIT - 1) * FIX_ONE))
        RestartMeasurement(now);
    TickWorld();
}

void DrawFrame() {
    RenderAllViews();
    frameTime.framesDrawn += 1;
    rateMeasure.measuredFrames += FIX_ONE;
}

void TickWorld() {
    for (std::int32_t i = 0; i < world.rteCount; ++i) {
        const RteEntry entry = world.rteList[i];
        if (entry.handler && entry.handler->function) entry.handler->function(entry.entity, MSG_TICK, nullptr);
    }
    UpdateViewRays();
}

void UpdateViewRays() {
    for (std::int32_t i = 0; i < world.views.count; ++i) UpdateViewRaysOf(world.views.at<View>(i));
}

void UpdateViewRaysOf(View* view) {
    if (!view->object) return;
    const EdgeRays edges = ViewEdgeRays(*view);
    view->leftRayX = edges.leftX;
    view->leftRayY = edges.leftY;
    if (view->width > 0) {
        // A widened view's rays go on along the same line beyond its 4:3 field.
        const std::int32_t margin = ViewMargin(*view);
        const Fixed width = IntToFixed(view->width - 2 * margin);
        // 64-bit differences: whatever the maths tables hold, nothing overflows.
        view->rayStepX = FixDivWide(std::int64_t{edges.rightX} - view->leftRayX, width);
        view->rayStepY = FixDivWide(std::int64_t{edges.rightY} - view->leftRayY, width);
        if (margin > 0) {
            view->leftRayX = FixSub(view->leftRayX, FixMul(IntToFixed(margin), view->rayStepX));
            view->leftRayY = FixSub(view->leftRayY, FixMul(IntToFixed(margin), view->rayStepY));
        }
    }
    view->eyeZ = Saturate(std::int64_t{view->object->z} + view->eyeHeight);
}

void DrawFpsBar() {
    std::int32_t n = (frameTime.fps + HALF_FRAME_PER_SECOND) >> 16;
    if (n >= 80) n = 80;
    if (n < 0) n = 0;
    // On a larger screen each mark is an N x N block, the bar laid out as on the 4:3 screen.
    const std::int32_t scale = ScreenScale();
    const std::int32_t margin = ScreenMargin();
    if (scale == 1 && margin == 0) {
        std::uint8_t* row = Screen.pixels + static_cast<std::ptrdiff_t>(Screen.height - 1) * Screen.width;
        for (std::int32_t i = 0; i < n; ++i) row[4 * i] = 1;
        for (std::int32_t i = n; i < rateMeasure.fpsBarLength; ++i) row[4 * i] = 0;
    } else {
        for (std::int32_t r = 1; r <= scale && r <= Screen.height; ++r) {
            std::uint8_t* row = Screen.pixels + static_cast<std::ptrdiff_t>(Screen.height - r) * Screen.width + margin;
            for (std::int32_t i = 0; i < n; ++i) std::memset(row + 4 * i * scale, 1, static_cast<std::size_t>(scale));
            for (std::int32_t i = n; i < rateMeasure.fpsBarLength; ++i)
                std::memset(row + 4 * i * scale, 0, static_cast<std::size_t>(scale));
        }
    }
    rateMeasure.fpsBarLength = n;
}
