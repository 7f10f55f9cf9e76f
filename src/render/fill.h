// Filling a view on several threads. The traversal of a view stays on the calling thread
// (visibility, clipping, counters, limits, picture loads); with more than one fill thread
// it records the runs it would draw instead of drawing them, and the threads fill them,
// each one vertical strip of the view. A run is recorded under the strip it lies in (a
// span cut at the strips' edges), so every strip holds its own runs in drawing order:
// every pixel lies in one strip and sees the same writes in the same order as on one
// thread, and the picture never depends on the number of threads or their timing.
//
// The threads fill while the traversal records: a view's strips are handed out when its
// recording begins, and each thread fills its strip's runs as they are published, so
// most of the filling is done by the time the traversal ends.
//
// The draw sites of walls, flats and sprites go through DrawRun / DrawSpanRun /
// DrawQueuedRun: with no recorder the run is drawn at once, as it always was.
//
// The pool is started with the engine and stopped with it; no thread is created per
// frame. While it runs it also does the platform's work in parts (RunInParts: the
// window's conversion of the screen into its texture), a part a thread. Only the calling thread loads pictures or touches the archive and the
// allocator: the fill threads read pixels of pictures drawn this frame, which no cache
// eviction releases until the frame is done.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/video.h"
#include "render/context.h"
#include "render/spans.h"
#include "render/wallrun.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum class RunKind : std::uint8_t {
    COLUMN,  // a textured column (walls, sky): the plain column loop
    SPAN,    // a floor or ceiling span of one row, inside one strip
    QUEUED,  // an entry of the masked-line queue (sprites, see-through walls)
    FINE,    // a span of a magnified or widened view, whole: each strip draws its pieces
    BLOCKS,  // a column of an overlay on a larger screen, drawn after the view's runs
    WALL,    // a wall column whose texture the filling thread works out (shift: its parts)
};

// The row of a FINE run.
struct FineSpanRun {
    const std::uint8_t* texture;
    const std::uint8_t* shade;
    std::uint8_t* dest;  // the span's first pixel
    FineRow row;
};

// One cache line, so that a run is written and read as a whole line.
struct alignas(64) FillRun {
    RunKind kind;
    // A FINE run's span (param: the view's margin), a BLOCKS run's column (param: the
    // block's size).
    std::int8_t shift;
    std::uint16_t param;
    std::uint16_t column;
    std::uint16_t count;
    union {
        ColumnDraw draw;
        SpanDraw span;
        FineSpanRun fine;
        WallColumnRun wall;
    };
};

constexpr std::int32_t MAX_FILL_THREADS = 16;

#if UINTPTR_MAX == UINT64_MAX
// A run's line as eight words, put together from the fields of its draw in registers: the
// recording reads each field as the traversal wrote it (a wide read of fields just written
// narrow would wait for them) and sends the line out whole.
struct RunLine {
    std::uint64_t words[8];
};

inline std::uint64_t Word(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }
inline std::uint64_t Word(std::uint32_t low, std::uint32_t high) { return low | std::uint64_t{high} << 32; }
inline std::uint64_t Word(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return a | std::uint64_t{b} << 16 | std::uint64_t{c} << 32 | std::uint64_t{d} << 48;
}

inline RunLine ColumnLine(RunKind kind, const ColumnDraw& d) {
    return RunLine{{static_cast<std::uint64_t>(kind), Word(d.source), Word(d.shade), Word(d.dest),
                    Word(static_cast<std::uint32_t>(d.v), static_cast<std::uint32_t>(d.vStep)),
                    Word(d.stride, d.count, d.mask, static_cast<std::uint16_t>(d.translucent)), 0, 0}};
}

// A BLOCKS run: an overlay column of n x n blocks from view column `column`.
inline RunLine BlocksLine(const ColumnDraw& d, std::int32_t n, std::int32_t column) {
    return RunLine{{Word(static_cast<std::uint16_t>(RunKind::BLOCKS), static_cast<std::uint16_t>(n),
                         static_cast<std::uint16_t>(column), 0),
                    Word(d.source), Word(d.shade), Word(d.dest),
                    Word(static_cast<std::uint32_t>(d.v), static_cast<std::uint32_t>(d.vStep)),
                    Word(d.stride, d.count, d.mask, static_cast<std::uint16_t>(d.translucent)), 0, 0}};
}

inline RunLine FineLine(const SpanDraw& s, const FineRow& row, std::int32_t margin) {
    return RunLine{{Word(static_cast<std::uint16_t>(static_cast<std::uint8_t>(RunKind::FINE) |
                                                    static_cast<std::uint8_t>(s.shift) << 8),
                         static_cast<std::uint16_t>(margin), s.startColumn, s.count),
                    Word(s.texture), Word(s.shade), Word(s.dest), static_cast<std::uint64_t>(row.u),
                    static_cast<std::uint64_t>(row.v), static_cast<std::uint64_t>(row.du),
                    static_cast<std::uint64_t>(row.dv)}};
}

// A wall column's run (parts: WALL_UPPER | ...).
inline RunLine WallLine(const WallColumnRun& w, std::uint32_t parts, std::int32_t column) {
    return RunLine{{Word(static_cast<std::uint16_t>(static_cast<std::uint8_t>(RunKind::WALL) | parts << 8), 0,
                         static_cast<std::uint16_t>(column), 0),
                    Word(w.setUp), Word(w.shade),
                    Word(static_cast<std::uint32_t>(w.floorY), static_cast<std::uint32_t>(w.ceilingY)),
                    Word(static_cast<std::uint32_t>(w.a), static_cast<std::uint32_t>(w.b)),
                    Word(static_cast<std::uint32_t>(w.lowerY), static_cast<std::uint32_t>(w.middleY)),
                    Word(static_cast<std::uint16_t>(w.rows[0]), static_cast<std::uint16_t>(w.rows[1]),
                         static_cast<std::uint16_t>(w.rows[2]), static_cast<std::uint16_t>(w.rows[3])),
                    Word(static_cast<std::uint16_t>(w.rows[4]), static_cast<std::uint16_t>(w.rows[5]), 0, 0)}};
}

// A span from `column`, `count` pixels, its first at `dest`.
inline RunLine SpanLine(const SpanDraw& s, std::uint8_t* dest, std::int32_t column, std::int32_t count) {
    return RunLine{{static_cast<std::uint64_t>(RunKind::SPAN), Word(s.texture), Word(s.shade), Word(dest),
                    Word(s.packedStart, s.packedStep),
                    Word(static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(count),
                         static_cast<std::uint16_t>(s.shift), 0),
                    0, 0}};
}
#else
// Where pointers are narrower (WebAssembly), the line is the run itself.
struct RunLine {
    FillRun run;
};

inline RunLine ColumnLine(RunKind kind, const ColumnDraw& d) {
    RunLine line{};
    line.run.kind = kind;
    line.run.draw = d;
    return line;
}

inline RunLine BlocksLine(const ColumnDraw& d, std::int32_t n, std::int32_t column) {
    RunLine line{};
    line.run.kind = RunKind::BLOCKS;
    line.run.param = static_cast<std::uint16_t>(n);
    line.run.column = static_cast<std::uint16_t>(column);
    line.run.draw = d;
    return line;
}

inline RunLine FineLine(const SpanDraw& s, const FineRow& row, std::int32_t margin) {
    RunLine line{};
    line.run.kind = RunKind::FINE;
    line.run.shift = static_cast<std::int8_t>(s.shift);
    line.run.param = static_cast<std::uint16_t>(margin);
    line.run.column = s.startColumn;
    line.run.count = s.count;
    line.run.fine = FineSpanRun{s.texture, s.shade, s.dest, row};
    return line;
}

inline RunLine WallLine(const WallColumnRun& w, std::uint32_t parts, std::int32_t column) {
    RunLine line{};
    line.run.kind = RunKind::WALL;
    line.run.shift = static_cast<std::int8_t>(parts);
    line.run.column = static_cast<std::uint16_t>(column);
    line.run.wall = w;
    return line;
}

inline RunLine SpanLine(const SpanDraw& s, std::uint8_t* dest, std::int32_t column, std::int32_t count) {
    RunLine line{};
    line.run.kind = RunKind::SPAN;
    line.run.span = s;
    line.run.span.dest = dest;
    line.run.span.startColumn = static_cast<std::uint16_t>(column);
    line.run.span.count = static_cast<std::uint16_t>(count);
    return line;
}
#endif

// A run is written past this core's caches, to be read by a fill thread on another: a
// line cached there would otherwise first be taken back from that core, which costs
// more than the recording itself. Such writes are ordered only by a fence.
inline void StreamRun(FillRun* to, const RunLine& run) {
#if UINTPTR_MAX == UINT64_MAX
    auto* words = reinterpret_cast<long long*>(to);
    for (std::size_t i = 0; i < 8; ++i) {
#if defined(__SSE2__) && defined(__x86_64__)
        _mm_stream_si64(words + i, static_cast<long long>(run.words[i]));
#else
        words[i] = static_cast<long long>(run.words[i]);
#endif
    }
#else
    *to = run.run;
#endif
}

inline void FenceStreamedRuns() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The runs of one strip, in drawing order, in blocks that never move: a fill thread reads
// the first `published` runs while more are appended behind them.
class alignas(64) StripRuns {
public:
    static constexpr std::uint32_t BLOCK_BITS = 8;
    static constexpr std::uint32_t BLOCK = 1u << BLOCK_BITS;  // runs a block
    static constexpr std::uint32_t MAX_BLOCKS = 64;           // a view's most before a flush

    const FillRun& operator[](std::uint32_t i) const { return blocks_[i >> BLOCK_BITS][i & (BLOCK - 1)]; }
    // False when the strip is full: the caller fills what it holds and starts again.
    // Inline, so that the recording passes the run's line in registers.
    bool Append(const RunLine& run) {
        if (count_ == end_ && !Grow()) [[unlikely]]
            return false;
        StreamRun(&blocks_[count_ >> BLOCK_BITS][count_ & (BLOCK - 1)], run);
        ++count_;
        // Published in batches: the fill thread polls this word.
        if ((count_ & 31) == 0) Publish();
        return true;
    }
    void Publish();
    // Empties the strip, which then holds up to `blocks` blocks (at most MAX_BLOCKS).
    void Clear(std::uint32_t blocks);

    // Lines of their own: the one the fill thread polls, the ones it reads on every run,
    // and the recording's counts, which change on every run.
    std::atomic<std::uint32_t> published{0};
    mutable std::atomic<std::int64_t> busy{0};  // nanoseconds the last fill of the strip took, waits left out

private:
    bool Grow();
    alignas(64) std::unique_ptr<FillRun[]> blocks_[MAX_BLOCKS];
    alignas(64) std::uint32_t count_ = 0;
    std::uint32_t end_ = 0;  // runs of the blocks taken this view
    std::uint32_t limit_ = MAX_BLOCKS;
};

// A view's runs, recorded strip by strip. Kept from view to view, with its blocks.
struct alignas(64) RunRecorder {
    std::int32_t width = 0;
    std::int32_t strips = 0;
    std::int32_t callerStrip = -1;            // the strip the calling thread fills, or -1
    bool filledInStrips = false;              // filled by the pool, its strips still laid out
    bool overlays = false;                    // then recording its overlays, filled before its copy
    const std::uint8_t* pixels = nullptr;     // the view's, as BeginRecording was given them
    bool handedOver = false;                  // the pool's threads are filling as it records
    std::vector<std::uint8_t> stripOfColumn;  // for `width` columns
    std::vector<std::int32_t> stripStart;     // strips + 1 column edges
    std::vector<std::unique_ptr<StripRuns>> strip;
    std::int64_t recorded = 0;                             // runs recorded this view, a span counted once
    // The set-ups of the view's wall nodes whose columns are recorded whole, in blocks
    // that never move (the fill threads read them while more are added).
    std::vector<std::unique_ptr<WallSetUp[]>> wallSetUps;
    std::uint32_t wallSetUpCount = 0;
    std::uint32_t blocksPerStrip = StripRuns::MAX_BLOCKS;  // fewer in tests
    alignas(64) std::atomic<bool> complete{false};         // no more runs come for this view
};

// The strip that holds column `column` (kept inside the view).
inline std::int32_t StripAt(const RunRecorder& recorder, std::int32_t column) {
    if (recorder.strips == 1) return 0;
    const std::int32_t c = column < 0 ? 0 : column >= recorder.width ? recorder.width - 1 : column;
    return recorder.stripOfColumn[static_cast<std::size_t>(c)];
}

// Appends a run to a strip that is full: what the view has recorded is filled first.
void AppendToFullStrip(RunRecorder& recorder, std::int32_t strip, const RunLine& run);
inline void AppendRun(RunRecorder& recorder, std::int32_t strip, const RunLine& run) {
    if (recorder.strip[static_cast<std::size_t>(strip)]->Append(run)) [[likely]]
        return;
    AppendToFullStrip(recorder, strip, run);
}

// Starts recording a view `width` x `height` for the pool's threads (height 0: one strip
// a fill thread), whose column 0 of row 0 is at `pixels` (null: strips placed by width
// alone). False when the view is filled in one strip (and the pool was not
// started to record always): then it is drawn as its runs come, on the calling thread,
// without recording.
bool BeginRecording(RunRecorder& recorder, std::int32_t width, std::int32_t height,
                    const std::uint8_t* pixels = nullptr);
// Starts recording in `strips` strips that the calling thread fills itself (tests).
void BeginRecordingStrips(RunRecorder& recorder, std::int32_t width, std::int32_t strips);
// Records a run that begins at view column `column`.
void RecordRun(RunRecorder& recorder, const FillRun& run, std::int32_t column);
// Ends the view's recording and returns when every strip is filled: the calling thread
// fills the strips no fill thread took.
void FillRecordedRuns(RunRecorder& recorder);

// The recorder for the overlays of the view at `pixels`, `width` columns wide, when the
// pool's strips have just filled it: its behaviour's draw message then records them, in
// order, and each strip's thread draws them over its strip before copying it to the screen
// (BlitInStrips, or DrawRecordedOverlays for a view not on the screen). Until then the
// view's pixels lack them. Null otherwise: draw them at once.
RunRecorder* OverlayRecorder(const std::uint8_t* pixels, std::int32_t width);
// Records an overlay column of n x n blocks from view column `column` (DrawBlockColumn).
void RecordBlockColumn(RunRecorder& recorder, const ColumnDraw& run, std::int32_t n, std::int32_t column);

// Draws the overlays recorded for a view that is not copied to the screen.
void DrawRecordedOverlays(RunRecorder& recorder);

// Copies a view just filled by the pool's strips to the screen, each strip by the thread
// that filled it (the view's pixels are then in that thread's cache), its recorded overlays
// drawn first. False when the view was not filled so: then BlitView it.
bool BlitInStrips(RunRecorder& recorder, const PixelRect& view);

// Draws one queued masked column (the masked-line queue's loop body, sprites.cpp).
void DrawQueuedColumn(const ColumnDraw& entry);

// Recording, out of line: the drawing loops keep only the test of the recorder.
void RecordColumn(RenderContext& rc, const ColumnDraw& draw, std::int32_t column);
void RecordSpan(RenderContext& rc, const SpanDraw& span);
void RecordQueuedColumn(RenderContext& rc, const ColumnDraw& entry);
void RecordFineSpan(RenderContext& rc, const SpanDraw& span, const FineRow& row);
// A wall node's set-up for its recorded columns, kept until the view's next recording.
WallSetUp& NewWallSetUp(RunRecorder& recorder);
// Records wall column `column` whole (parts: WALL_UPPER | ..., not 0).
inline void RecordWallColumn(RenderContext& rc, const WallColumnRun& run, std::uint32_t parts, std::int32_t column) {
    RunRecorder& recorder = *rc.recorder;
    recorder.recorded += 1;
    AppendRun(recorder, StripAt(recorder, column), WallLine(run, parts, column));
}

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

// A span of a magnified or widened view (spans.h).
inline void DrawFineSpanRun(RenderContext& rc, const SpanDraw& span, const FineRow& row) {
    if (rc.recorder) [[unlikely]]
        RecordFineSpan(rc, span, row);
    else
        DrawFineSpan(span, row, ViewMargin(*rc.view), 0, rc.view->width);
}

inline void DrawQueuedRun(RenderContext& rc, const ColumnDraw& entry) {
    if (rc.recorder) [[unlikely]]
        RecordQueuedColumn(rc, entry);
    else
        DrawQueuedColumn(entry);
}

// The fill threads: `threads` in all, the calling thread among them; the others fill a
// strip each as the traversal records, and the calling thread fills what they leave.
// 1 (or less) starts no thread and the views are drawn as their runs come. At most
// MAX_FILL_THREADS.
// `recordAlways` records and fills the runs even with one thread (on the calling thread,
// one strip, whose overlays and copy to the screen go through the strips as with threads):
// for measuring what the recording and the filling cost.
void StartFillThreads(std::int32_t threads, bool recordAlways = false);
void StopFillThreads();
std::int32_t FillThreadCount();
// The recorder the frame driver gives a view's context: null with one thread.
RunRecorder* FillRecorder();

// What filling has cost since the pool started, when measured (for the benchmarks).
struct FillTiming {
    std::int64_t views = 0;
    std::int64_t runs = 0;
    std::int64_t nanoseconds = 0;  // in FillRecordedRuns (the strips left, the wait), and in the
                                   // strips' overlays and copies to the screen
};
void MeasureFillTime(bool on);
FillTiming FillTimes();

// The default number of fill threads: 1, or the cores the process may run on (at most
// MAX_DEFAULT_FILL_THREADS) when the screen is larger than the standard one.
constexpr std::int32_t MAX_DEFAULT_FILL_THREADS = 8;
std::int32_t DefaultFillThreads(bool largeScreen);
// The threads a run starts when `asked` for: no more than the cores the process may run
// on, since a thread beyond them only takes a core from another (the picture is the same
// for any number). StartFillThreads itself starts as many as it is given.
std::int32_t FillThreadsToStart(std::int32_t asked);
