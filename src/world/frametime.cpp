// The time one frame stands for.
#include "world/frametime.h"

#include "base/fatal.h"
#include "base/wrap.h"
#include "world/memory.h"

FrameTime frameTime;

// May be called again: the earlier table is freed first. Until SetFrameRate fills the new one,
// ScaleToFrame gives 0 for values within its range.
void InitFrameTime() {
    MemFree(frameTime.frameScaleTable);
    frameTime.frameScaleTable =
        static_cast<Fixed*>(MemAllocZeroed(FRAME_SCALE_ENTRIES * static_cast<std::int64_t>(sizeof(Fixed))));
    if (!frameTime.frameScaleTable) FatalError(ERR_NO_MEMORY);
}

void FreeFrameTime() {
    MemFree(frameTime.frameScaleTable);
    frameTime.frameScaleTable = nullptr;
}

void SetFrameRate(Fixed f) {
    frameTime.fps = f;
    frameTime.secondsPerFrame = FixDiv(FIX_ONE, f);
    frameTime.tu = FixDiv(100 * FIX_ONE, f);
    if (!frameTime.frameScaleTable) return;
    Fixed entry = 0;
    // Running sums replace multiplications: at 12 fps the step is 5461, so entry 24 is 131064,
    // just under 2.0.
    for (int i = 0; i < FRAME_SCALE_ENTRIES; ++i) {
        frameTime.frameScaleTable[i] = entry;
        entry = FixAdd(entry, frameTime.secondsPerFrame);
    }
}

Fixed ScaleToFrame(Fixed v) {
    constexpr Fixed limit = FRAME_SCALE_ENTRIES * FIX_ONE;
    if (frameTime.frameScaleTable) {
        // The index is the whole part, so the fraction is dropped: 1.5 scales like 1.
        if (v >= 0 && v < limit) return frameTime.frameScaleTable[v >> 16];
        // Negated before the shift, so that -1.5 mirrors 1.5 and the index stays non-negative.
        if (v < 0 && v > -limit) return -frameTime.frameScaleTable[(-v) >> 16];
    }
    return FixMul(v, frameTime.secondsPerFrame);
}
