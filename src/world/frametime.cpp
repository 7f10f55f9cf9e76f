// The time one frame stands for.
#include "world/frametime.h"

#include "base/fatal.h"
#include "base/wrap.h"
#include "world/memory.h"

Fixed fps = 12 * FIX_ONE;
// This and tu match the 12 frames per second above, with the fraction cut off: 65536 / 12 gives
// 5461.
Fixed secondsPerFrame = 5461;
Fixed tu = 546133;
Fixed* frameScaleTable;
Fixed measuredFrames;
Stamp framesDrawn;

void InitFrameTime() {
    MemFree(frameScaleTable);
    frameScaleTable =
        static_cast<Fixed*>(MemAllocZeroed(FRAME_SCALE_ENTRIES * static_cast<std::int64_t>(sizeof(Fixed))));
    if (!frameScaleTable) FatalError(ERR_NO_MEMORY);
}

void FreeFrameTime() {
    MemFree(frameScaleTable);
    frameScaleTable = nullptr;
}

void SetFrameRate(Fixed f) {
    fps = f;
    secondsPerFrame = FixDiv(FIX_ONE, f);
    tu = FixDiv(100 * FIX_ONE, f);
    // The three rates are set even without a table, and ScaleToFrame then multiplies by
    // secondsPerFrame.
    if (!frameScaleTable) return;
    Fixed entry = 0;
    for (int i = 0; i < FRAME_SCALE_ENTRIES; ++i) {
        frameScaleTable[i] = entry;
        entry = FixAdd(entry, secondsPerFrame);
    }
}

Fixed ScaleToFrame(Fixed v) {
    constexpr Fixed limit = FRAME_SCALE_ENTRIES * FIX_ONE;
    if (frameScaleTable) {
        // The lookup drops the fraction of v: at 12 frames per second, 10.5 uses entry 10, which
        // is 54610. Negative values are looked up by magnitude, so v and -v give exactly opposite
        // results.
        if (v >= 0 && v < limit) return frameScaleTable[v >> 16];
        if (v < 0 && v > -limit) return -frameScaleTable[(-v) >> 16];
    }
    return FixMul(v, secondsPerFrame);
}
