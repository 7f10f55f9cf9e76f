// Filling a view on several threads. The traversal of a view stays on the calling thread
// (visibility, clipping, counters, limits, picture loads); with more than one fill thread
// it records the runs it would draw instead of drawing them, in drawing order, and the
// threads then fill the recorded runs, each one vertical strip of the view (a span is cut
// at the strip's edges), each in the recorded order. Every pixel lies in one strip, so it
// sees the same writes in the same order as on one thread, and the picture never depends
// on the number of threads or their timing.
//
// The draw sites of walls, flats and sprites go through DrawRun / DrawSpanRun /
// DrawQueuedRun: with no recorder the run is drawn at once, as it always was.
//
// The pool is started with the engine and stopped with it; no thread is created per
// frame. Only the calling thread loads pictures or touches the archive and the
// allocator: the fill threads read pixels of pictures drawn this frame, which no cache
// eviction releases until the frame is done.
#pragma once
#include <cstdint>
#include <vector>

#include "render/context.h"
#include "render/spans.h"

enum class RunKind : std::uint8_t {
    COLUMN,  // a textured column (walls, sky): the plain column loop
    SPAN,    // a floor or ceiling span of one row
    QUEUED,  // an entry of the masked-line queue (sprites, see-through walls)
};

struct FillRun {
    RunKind kind;
    std::int32_t column;  // the view column of a column run
    union {
        ColumnDraw draw;
        SpanDraw span;
    };
};

constexpr std::int32_t MAX_FILL_THREADS = 16;

// The runs of one view, in drawing order. Grows as needed; kept from view to view. When
// the view's strips are known as it is recorded (BeginRecording), each run's index is also
// filed under every strip it touches, in recorded order, so that a strip visits its own
// runs only.
struct RunRecorder {
    std::vector<FillRun> runs;
    std::int32_t width = 0;
    std::int32_t strips = 0;  // 0 or 1: not filed by strip
    std::vector<std::uint32_t> byStrip[MAX_FILL_THREADS];
    std::vector<std::uint8_t> stripOfColumn;  // for `width` columns
};

// Starts recording a view `width` x `height` (height 0: one strip a fill thread). False
// when the view is filled in one strip (and the pool was not started to record always):
// then it is drawn as its runs come, on the calling thread, without recording.
bool BeginRecording(RunRecorder& recorder, std::int32_t width, std::int32_t height);
// Files the last recorded run under the strips it touches.
void FileLastRun(RunRecorder& recorder);

// Draws one queued masked column (the masked-line queue's loop body, sprites.cpp).
void DrawQueuedColumn(const ColumnDraw& entry);

// Recording, out of the drawing loops' way.
[[gnu::cold]] void RecordColumn(RenderContext& rc, const ColumnDraw& draw, std::int32_t column);
[[gnu::cold]] void RecordSpan(RenderContext& rc, const SpanDraw& span);
[[gnu::cold]] void RecordQueuedColumn(RenderContext& rc, const ColumnDraw& entry);

// The seam: a run is drawn now, or recorded for the fill threads.
inline void DrawRun(RenderContext& rc, const ColumnDraw& draw, std::int32_t column) {
    if (rc.recorder) [[unlikely]]
        RecordColumn(rc, draw, column);
    else
        DrawColumnPixels(draw);
}

inline void DrawSpanRun(RenderContext& rc, const SpanDraw& span) {
    if (rc.recorder) [[unlikely]]
        RecordSpan(rc, span);
    else
        DrawSpan(span);
}

inline void DrawQueuedRun(RenderContext& rc, const ColumnDraw& entry) {
    if (rc.recorder) [[unlikely]]
        RecordQueuedColumn(rc, entry);
    else
        DrawQueuedColumn(entry);
}

// Fills the recorded runs that fall in view columns [first, end), in recorded order.
void FillStrip(const std::vector<FillRun>& runs, std::int32_t first, std::int32_t end);

// The fill threads: `threads` strips, the calling thread filling the first one. 1 (or
// less) starts no thread and the views are drawn as their runs come. At most
// MAX_FILL_THREADS.
// `recordAlways` records and fills the runs even with one thread (on the calling thread):
// for measuring what the recording and the filling cost.
void StartFillThreads(std::int32_t threads, bool recordAlways = false);
void StopFillThreads();
std::int32_t FillThreadCount();
// The recorder the frame driver gives a view's context: null with one thread.
RunRecorder* FillRecorder();
// Fills `runs` over a view `width` columns wide, strip by strip on the pool, and returns
// when every strip is done. The runs are then cleared. Given the view's `height`, a small
// view is cut into fewer strips (down to one, filled here) so that each holds enough
// pixels to be worth handing over; without it, one strip a thread.
void FillRecordedRuns(RunRecorder& recorder, std::int32_t width, std::int32_t height = 0);

// What filling has cost since the pool started, when measured (for the benchmarks).
struct FillTiming {
    std::int64_t views = 0;
    std::int64_t runs = 0;
    std::int64_t nanoseconds = 0;  // in FillRecordedRuns: hand-over, the strips, the wait
};
void MeasureFillTime(bool on);
FillTiming FillTimes();

// The default number of fill threads: 1, or the machine's cores (at most 16) when the
// screen is larger than the standard one.
std::int32_t DefaultFillThreads(bool largeScreen);
