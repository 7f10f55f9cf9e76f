// The fill threads and the strips they fill (fill.h).
#include "render/fill.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "platform/host.h"
#include "platform/video.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How long a fill thread looks for the next view before it sleeps: the views of a frame,
// and the frames of a replay as fast as it goes, follow one another in less than this;
// frames at a shown rate do not, and then the threads sleep until a view wakes them.
// The calling thread waits for the strips as long before it lets others run.
constexpr std::int64_t SPIN_NANOS = 200000;
// With more threads than the cores the process may run on, a spinning thread would hold
// a core that another of them is ready to run on: then nothing spins, waiting threads
// sleep at once and the others give their core up while they wait. So it is, for a
// while, when the pool's threads find they are taken off their cores for others (a busy
// machine's other programs) CROWDED_PREEMPTIONS times within CROWDED_WINDOW: a
// thread that spins there is only taken off again, in the middle of its strip, and holds
// the view back.
constexpr std::int64_t CROWDED_NANOS = 100000000;
constexpr std::int64_t CROWDED_WINDOW = 20000000;
constexpr std::int64_t CROWDED_PREEMPTIONS = 4;
constexpr int ROUNDS_PER_CLOCK = 64;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// A view's strips are claimed from one word: the view's number above its strip count
// above a bit for each strip taken. Each fill thread takes its own strip first, so that
// its core keeps that strip's pixels from view to view; then whoever is free (the calling
// thread included) takes what is left, so a thread slow to wake delays no view. Each strip
// is filled by one thread, in recorded order, whichever thread it is.
constexpr std::uint64_t STRIP_BITS = 16;  // MAX_FILL_THREADS bits
constexpr std::uint64_t STRIP_MASK = (std::uint64_t{1} << STRIP_BITS) - 1;
constexpr std::uint64_t COUNT_BITS = 8;

// A view is cut into no more strips than this many pixels each: below it, handing strips
// to other cores (and reading their pixels back) costs more than filling them here.
constexpr std::int64_t MIN_STRIP_PIXELS = 64000;

std::uint64_t Taken(std::uint64_t ticket) { return ticket & STRIP_MASK; }
std::int32_t StripCount(std::uint64_t ticket) {
    return static_cast<std::int32_t>((ticket >> STRIP_BITS) & ((1u << COUNT_BITS) - 1));
}
std::uint64_t AllStrips(std::uint64_t ticket) { return (std::uint64_t{1} << StripCount(ticket)) - 1; }
std::int32_t StripsLeft(std::uint64_t ticket) { return std::popcount(AllStrips(ticket) & ~Taken(ticket)); }

// How each view lately drawn is split: the columns the calling thread fills itself after
// the traversal, as many as lets it finish when the fill threads do (a view whose
// traversal outlasts the threads' filling gives it none), and the fill threads' shares of
// the rest, each as wide as lets it finish with the others: a strip of sky fills faster
// than one of sprites and stairs.
struct ViewShares {
    const std::uint8_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t columns = 0;
    std::int32_t strips = 0;                // the fill threads' strips `weights` are for
    double weights[MAX_FILL_THREADS] = {};  // their widths' shares, together 1
};
constexpr std::size_t SHARES = 8;

// The fill threads' widths for `strips` strips, or null: split them evenly.
const double* SplitWeights(const ViewShares& share, std::int32_t strips) {
    return share.strips == strips ? share.weights : nullptr;
}

struct FillPool {
    std::int32_t threadCount = 1;
    bool recordAlways = false;
    bool crowded = false;  // more threads than cores: no spinning
    // No spinning until then either (Now()): a thread was lately taken off its core.
    alignas(64) std::atomic<std::int64_t> crowdedUntil{0};
    std::int64_t callerPreemptions = 0;  // the calling thread's, as it last saw them
    std::atomic<std::int64_t> windowStart{0};        // of the window the preemptions are counted in
    std::atomic<std::int64_t> recentPreemptions{0};  // in it, by all the pool's threads
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<std::int32_t> sleepers{0};
    // Lines of their own: idle threads poll the ticket, the calling thread the count.
    alignas(64) std::atomic<std::uint64_t> ticket{0};  // view, strip count, strips taken
    std::atomic<bool> stopping{false};
    alignas(64) std::atomic<std::int32_t> filled{0};  // strips of the current view filled
    std::atomic<std::int64_t> threadsDone{0};         // when a fill thread last finished a strip
    ViewShares shares[SHARES];
    std::size_t nextShare = 0;
    ViewShares* share = nullptr;  // the current view's
    // The job the strips are handed out for: the current view's runs, or, once they are
    // filled, its overlays and its copy to the screen.
    bool blitting = false;
    bool overlaysFirst = false;  // with the copy: the strips' overlay runs, then the copy
    PartJob partJob = nullptr;  // or a job in parts lent to the platform (RunInParts)
    void* partContext = nullptr;
    PixelRect blit{};
    RunRecorder recorder;
};

FillPool* pool;
bool measuring;

bool Crowded(const FillPool* p) {
    return p->crowded || Now() < p->crowdedUntil.load(std::memory_order_relaxed);
}

// Notes that the calling thread was taken off its core since it last looked (`seen`: the
// count it saw then).
void NotePreemptions(FillPool* p, std::int64_t& seen) {
    const std::int64_t now = PlatformThreadPreemptions();
    if (now == seen) return;
    const std::int64_t taken = now - seen;
    seen = now;
    const std::int64_t t = Now();
    if (t - p->windowStart.load(std::memory_order_relaxed) > CROWDED_WINDOW) {
        p->windowStart.store(t, std::memory_order_relaxed);
        p->recentPreemptions.store(taken, std::memory_order_relaxed);
        return;
    }
    if (p->recentPreemptions.fetch_add(taken, std::memory_order_relaxed) + taken >= CROWDED_PREEMPTIONS)
        p->crowdedUntil.store(t + CROWDED_NANOS, std::memory_order_relaxed);
}

// A wait's pause: the pause instruction, or with a crowded pool, the core given up.
inline void Pause(bool crowded) {
    if (crowded)
        std::this_thread::yield();
    else
        Relax();
}
FillTiming timing;

// Fills a run of the strip [first, end).
inline void FillRunNow(const FillRun& run, std::int32_t first, std::int32_t end) {
    switch (run.kind) {
        case RunKind::COLUMN: DrawColumnPixels(run.draw); break;
        case RunKind::QUEUED: DrawQueuedColumn(run.draw); break;
        case RunKind::SPAN: DrawSpan(run.span); break;
        case RunKind::FINE: {
            SpanDraw span{};
            span.texture = run.fine.texture;
            span.shade = run.fine.shade;
            span.dest = run.fine.dest;
            span.startColumn = run.column;
            span.count = run.count;
            span.shift = run.shift;
            span.packedStep = PackTextureCoordinates(static_cast<Fixed>(run.fine.row.du >> 16),
                                                     static_cast<Fixed>(run.fine.row.dv >> 16), run.shift);
            DrawFineSpan(span, run.fine.row, run.param, first, end);
            break;
        }
        case RunKind::BLOCKS: DrawBlockColumn(run.draw, run.param, run.column, first, end); break;
        case RunKind::WALL: DrawWallColumnRun(run.wall, static_cast<std::uint8_t>(run.shift), run.column); break;
    }
}

// Fills one strip's runs as they are published, until the view's recording is complete
// and every run is filled.
void FillStripRuns(const RunRecorder& recorder, std::int32_t strip) {
    const StripRuns& runs = *recorder.strip[static_cast<std::size_t>(strip)];
    const std::int32_t first = recorder.stripStart[static_cast<std::size_t>(strip)];
    const std::int32_t end = recorder.stripStart[static_cast<std::size_t>(strip) + 1];
    std::uint32_t done = 0;
    std::int64_t busy = 0;
    const bool crowded = pool && Crowded(pool);
    for (;;) {
        const std::uint32_t published = runs.published.load(std::memory_order_acquire);
        if (done < published) {
            const std::int64_t began = Now();
            for (; done < published; ++done) {
                // The runs come from memory, written past the recording core's caches.
                if (done + 4 < published) __builtin_prefetch(&runs[done + 4]);
                FillRunNow(runs[done], first, end);
            }
            busy += Now() - began;
            continue;
        }
        if (recorder.complete.load(std::memory_order_acquire)) {
            if (runs.published.load(std::memory_order_acquire) == done) break;
            continue;
        }
        Pause(crowded);
    }
    runs.busy.store(busy, std::memory_order_relaxed);
}

// Copies the strip's columns of the view to the screen.
void BlitStrip(const FillPool* p, std::int32_t strip) {
    const std::int32_t first = p->recorder.stripStart[static_cast<std::size_t>(strip)];
    const std::int32_t end = p->recorder.stripStart[static_cast<std::size_t>(strip) + 1];
    if (first >= end) return;
    const PixelRect& view = p->blit;
    BlitView(PixelRect{view.pixels + first, view.x + first, view.y, end - first, view.height, view.width});
}

// Waits for the strips other threads took and are still working on.
void WaitForStrips(FillPool* p, std::int32_t strips) {
    const std::int64_t until = Now() + SPIN_NANOS;
    bool patient = !Crowded(p);
    for (int i = 1; p->filled.load(std::memory_order_acquire) != strips; ++i) {
        if (patient)
            Relax();
        else
            std::this_thread::yield();
        if (patient && i % ROUNDS_PER_CLOCK == 0) patient = Now() <= until;
    }
}

// Claims and fills strips of the current view until none is left, strip `own` first
// when it is free; a fill thread notes when it finished. Returns how many it filled.
std::int32_t FillClaimedStrips(FillPool* p, std::int32_t own, bool fillThread) {
    std::int32_t count = 0;
    std::uint64_t ticket = p->ticket.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t left = AllStrips(ticket) & ~Taken(ticket);
        if (!left) return count;
        const std::int32_t strip =
            own >= 0 && own < StripCount(ticket) && (left >> own & 1) ? own : std::countr_zero(left);
        if (!p->ticket.compare_exchange_weak(ticket, ticket | std::uint64_t{1} << strip, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            continue;
        if (p->partJob) {
            p->partJob(p->partContext, strip, StripCount(ticket));
        } else if (p->blitting) {
            if (p->overlaysFirst) FillStripRuns(p->recorder, strip);
            BlitStrip(p, strip);
        } else {
            FillStripRuns(p->recorder, strip);
            if (fillThread) p->threadsDone.store(Now(), std::memory_order_relaxed);
        }
        ++count;
        p->filled.fetch_add(1, std::memory_order_acq_rel);
        ticket = p->ticket.load(std::memory_order_acquire);
    }
}

bool Waiting(FillPool* p) {
    return !StripsLeft(p->ticket.load(std::memory_order_seq_cst)) && !p->stopping.load(std::memory_order_acquire);
}

void FillThread(FillPool* p, std::int32_t own) {
    std::int64_t preemptions = PlatformThreadPreemptions();
    for (;;) {
        const bool crowded = Crowded(p);
        const std::int64_t until = crowded ? 0 : Now() + SPIN_NANOS;
        for (int i = 1; Waiting(p); ++i) {
            if (!crowded) Relax();
            if (crowded || (i % ROUNDS_PER_CLOCK == 0 && Now() > until)) {
                std::unique_lock<std::mutex> lock(p->mutex);
                p->sleepers.fetch_add(1, std::memory_order_seq_cst);
                p->wake.wait(lock, [&] { return !Waiting(p); });
                p->sleepers.fetch_sub(1, std::memory_order_seq_cst);
                break;
            }
        }
        if (p->stopping.load(std::memory_order_acquire)) return;
        // Wake one more sleeper while strips are left: the calling thread wakes only
        // the first, so that a view does not wait on the system for all of them.
        const std::uint64_t ticket = p->ticket.load(std::memory_order_acquire);
        if (p->sleepers.load(std::memory_order_seq_cst) > 0 && StripsLeft(ticket) > 1) p->wake.notify_one();
        FillClaimedStrips(p, own, true);
        NotePreemptions(p, preemptions);
    }
}

// Hands the pool's recorder, with its strips cleared, to the fill threads. The calling
// thread's strip is taken from the start.
void HandOver(FillPool* p) {
    RunRecorder& recorder = p->recorder;
    p->filled.store(0, std::memory_order_relaxed);
    recorder.complete.store(false, std::memory_order_relaxed);
    const std::uint64_t view = (p->ticket.load(std::memory_order_relaxed) >> (STRIP_BITS + COUNT_BITS)) + 1;
    const std::uint64_t taken = recorder.callerStrip >= 0 ? std::uint64_t{1} << recorder.callerStrip : 0;
    p->ticket.store(
        view << (STRIP_BITS + COUNT_BITS) | static_cast<std::uint64_t>(recorder.strips) << STRIP_BITS | taken,
        std::memory_order_seq_cst);
    if (p->sleepers.load(std::memory_order_seq_cst) > 0) {
        // The lock orders this with a sleeper between its test and its wait.
        { std::lock_guard<std::mutex> lock(p->mutex); }
        p->wake.notify_one();
    }
}

// The platform's job in parts (RunInParts): a part for each thread, the calling thread's
// among them, handed out as a view's strips are; the recorder is left as it was.
void RunPartsOnPool(PartJob job, void* context) {
    FillPool* p = pool;
    if (!p || p->threadCount <= 1) {
        job(context, 0, 1);
        return;
    }
    const std::int32_t parts = p->threadCount;
    p->partJob = job;
    p->partContext = context;
    p->filled.store(0, std::memory_order_relaxed);
    const std::uint64_t view = (p->ticket.load(std::memory_order_relaxed) >> (STRIP_BITS + COUNT_BITS)) + 1;
    p->ticket.store(view << (STRIP_BITS + COUNT_BITS) | static_cast<std::uint64_t>(parts) << STRIP_BITS,
                    std::memory_order_seq_cst);
    if (p->sleepers.load(std::memory_order_seq_cst) > 0) {
        { std::lock_guard<std::mutex> lock(p->mutex); }
        p->wake.notify_one();
    }
    FillClaimedStrips(p, -1, false);
    WaitForStrips(p, parts);
    p->partJob = nullptr;
    p->partContext = nullptr;
}

// The strips of a view: one a fill thread, the calling thread being busy with the
// traversal (it fills the strips a thread was too slow to take), and none smaller than
// MIN_STRIP_PIXELS. 0: the view is drawn directly, too small to be worth handing over.
std::int32_t StripsFor(std::int32_t width, std::int32_t height) {
    const std::int32_t strips = pool ? std::max(pool->threadCount - 1, 1) : 1;
    if (height <= 0) return strips;
    const std::int64_t most = std::int64_t{width} * height / MIN_STRIP_PIXELS;
    if (most < 2) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(most, strips));
}

constexpr std::int32_t LINE = 64;  // bytes of a cache line, pixels of a view row

// Lays out `strips` strips over `width` columns and clears their runs. With `lineStart`,
// the pixel of column 0 within its cache line (0 to 63), the inner edges fall where a
// line begins, so that no two threads write one line: a row of a view whose width is a
// multiple of the line, as the large screens' are, then shares none at all.
//
// With `callerColumns` (0 or more) a last strip of about that many columns is added, for the
// calling thread; the others share the rest.
//
// `weights`, if given, are the shares of the first `strips` strips in the columns they
// split, together 1; else they split them evenly.
void SetUpStrips(RunRecorder& recorder, std::int32_t width, std::int32_t strips, std::int32_t lineStart = -1,
                 std::int32_t callerColumns = -1, const double* weights = nullptr) {
    const std::int32_t shared = strips;
    const std::int32_t split = width - std::clamp(callerColumns, 0, width);
    if (callerColumns >= 0) strips += 1;
    recorder.width = width;
    recorder.strips = strips;
    recorder.callerStrip = callerColumns >= 0 ? shared : -1;
    recorder.filledInStrips = false;
    recorder.overlays = false;
    recorder.recorded = 0;
    recorder.wallSetUpCount = 0;
    while (recorder.strip.size() < static_cast<std::size_t>(strips))
        recorder.strip.push_back(std::make_unique<StripRuns>());
    for (std::int32_t s = 0; s < strips; ++s)
        recorder.strip[static_cast<std::size_t>(s)]->Clear(recorder.blocksPerStrip);
    recorder.stripStart.resize(static_cast<std::size_t>(strips) + 1);
    double before = 0;  // the weights of the strips before s
    for (std::int32_t s = 0; s <= strips; ++s) {
        std::int32_t edge =
            s > shared ? width : shared > 0 ? static_cast<std::int32_t>(std::int64_t{split} * s / shared) : 0;
        if (weights && s > 0 && s < shared) {
            before += weights[s - 1];
            edge = static_cast<std::int32_t>(split * before + 0.5);
        }
        if (lineStart >= 0 && s > 0 && s < strips) edge = (edge + lineStart + LINE / 2) / LINE * LINE - lineStart;
        recorder.stripStart[static_cast<std::size_t>(s)] =
            s == 0 ? 0 : std::clamp(edge, recorder.stripStart[static_cast<std::size_t>(s) - 1], width);
    }
    recorder.stripOfColumn.resize(static_cast<std::size_t>(std::max(width, 0)));
    for (std::int32_t s = 0; s < strips; ++s)
        for (std::int32_t c = recorder.stripStart[static_cast<std::size_t>(s)];
             c < recorder.stripStart[static_cast<std::size_t>(s) + 1]; ++c)
            recorder.stripOfColumn[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(s);
}


void FlushOverlays(RunRecorder& recorder);
void ClearStrips(RunRecorder& recorder);

// Publishes every strip's runs, the last of the view's or job's.
void PublishStrips(RunRecorder& recorder) {
    for (std::int32_t s = 0; s < recorder.strips; ++s) recorder.strip[static_cast<std::size_t>(s)]->Publish();
    recorder.complete.store(true, std::memory_order_release);
}

// The calling thread's part of the strips handed out: its own strip (its runs, its copy
// to the screen, or both), then any strip no thread has taken; returns when all are done,
// with what its own strip took, when that was done, and how many others it filled.
struct CallerPart {
    std::int64_t spent;
    std::int64_t done;
    std::int32_t left;
};
CallerPart DoCallerPart(RunRecorder& recorder, bool fill, bool blit) {
    const std::int64_t begin = Now();
    if (fill) FillStripRuns(recorder, recorder.callerStrip);
    if (blit) BlitStrip(pool, recorder.callerStrip);
    pool->filled.fetch_add(1, std::memory_order_acq_rel);
    const std::int64_t done = Now();
    const std::int32_t left = FillClaimedStrips(pool, -1, false);
    WaitForStrips(pool, recorder.strips);
    NotePreemptions(pool, pool->callerPreemptions);
    return CallerPart{done - begin, done, left};
}

}  // namespace

#if UINTPTR_MAX == UINT64_MAX
// RunLine's words are FillRun's fields.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(FillRun) == 64 && offsetof(FillRun, draw) == 8 && offsetof(FillRun, span) == 8);
static_assert(offsetof(ColumnDraw, source) == 0 && offsetof(ColumnDraw, shade) == 8 &&
              offsetof(ColumnDraw, dest) == 16 && offsetof(ColumnDraw, v) == 24 && offsetof(ColumnDraw, vStep) == 28 &&
              offsetof(ColumnDraw, stride) == 32 && offsetof(ColumnDraw, count) == 34 &&
              offsetof(ColumnDraw, mask) == 36 && offsetof(ColumnDraw, translucent) == 38);
static_assert(offsetof(FillRun, shift) == 1 && offsetof(FillRun, param) == 2 && offsetof(FillRun, column) == 4 &&
              offsetof(FillRun, count) == 6 && offsetof(FineSpanRun, texture) == 0 &&
              offsetof(FineSpanRun, shade) == 8 && offsetof(FineSpanRun, dest) == 16 &&
              offsetof(FineSpanRun, row) == 24 && sizeof(FineSpanRun) == 56);
static_assert(offsetof(FillRun, wall) == 8 && offsetof(WallColumnRun, setUp) == 0 &&
              offsetof(WallColumnRun, shade) == 8 && offsetof(WallColumnRun, floorY) == 16 &&
              offsetof(WallColumnRun, ceilingY) == 20 && offsetof(WallColumnRun, a) == 24 &&
              offsetof(WallColumnRun, b) == 28 && offsetof(WallColumnRun, lowerY) == 32 &&
              offsetof(WallColumnRun, middleY) == 36 && offsetof(WallColumnRun, rows) == 40 &&
              sizeof(WallColumnRun) <= 56);
static_assert(offsetof(SpanDraw, texture) == 0 && offsetof(SpanDraw, shade) == 8 && offsetof(SpanDraw, dest) == 16 &&
              offsetof(SpanDraw, packedStart) == 24 && offsetof(SpanDraw, packedStep) == 28 &&
              offsetof(SpanDraw, startColumn) == 32 && offsetof(SpanDraw, count) == 34 &&
              offsetof(SpanDraw, shift) == 36);
#endif

void AppendToFullStrip(RunRecorder& recorder, std::int32_t strip, const RunLine& run) {
    if (recorder.overlays) {
        FlushOverlays(recorder);
        recorder.strip[static_cast<std::size_t>(strip)]->Append(run);
        return;
    }
    // A strip full (far beyond any view the engine draws): what is recorded is filled,
    // and the view goes on with empty strips laid out as they were, so that the run's
    // strip, and those of the runs still to come, stay the ones they were found to be.
    const bool handedOver = recorder.handedOver;
    FillRecordedRuns(recorder);
    recorder.filledInStrips = false;
    ClearStrips(recorder);
    recorder.handedOver = handedOver;
    if (handedOver) HandOver(pool);
    recorder.strip[static_cast<std::size_t>(strip)]->Append(run);
}

void StripRuns::Publish() {
    FenceStreamedRuns();
    published.store(count_, std::memory_order_release);
}

bool StripRuns::Grow() {
    const std::uint32_t block = end_ >> BLOCK_BITS;
    if (block >= limit_) return false;
    if (!blocks_[block]) blocks_[block] = std::make_unique<FillRun[]>(BLOCK);
    end_ += BLOCK;
    return true;
}

void StripRuns::Clear(std::uint32_t blocks) {
    count_ = 0;
    end_ = 0;
    limit_ = std::clamp<std::uint32_t>(blocks, 1, MAX_BLOCKS);
    published.store(0, std::memory_order_relaxed);
}

namespace {

// A span recorded under each strip it crosses, cut at the strips' edges: each of its
// pixels still reads the texel of its own view column.
void RecordSpanPieces(RunRecorder& recorder, const SpanDraw& span, std::int32_t column, std::int32_t count) {
    std::uint8_t* const dest = span.dest;
    if (recorder.strips == 1) {
        AppendRun(recorder, 0, SpanLine(span, dest, column, count));
        return;
    }
    const std::int32_t end = column + count;
    const std::int32_t last = StripAt(recorder, end - 1);
    for (std::int32_t s = StripAt(recorder, column); s <= last; ++s) {
        const std::int32_t start = std::max(column, recorder.stripStart[static_cast<std::size_t>(s)]);
        const std::int32_t stop = std::min(end, recorder.stripStart[static_cast<std::size_t>(s) + 1]);
        if (start < stop) AppendRun(recorder, s, SpanLine(span, dest + (start - column), start, stop - start));
    }
}

// The same run under each strip the span crosses: each draws its own columns.
void RecordFineRun(RunRecorder& recorder, const SpanDraw& span, const FineRow& row, std::int32_t margin) {
    recorder.recorded += 1;
    const RunLine line = FineLine(span, row, margin);
    if (recorder.strips == 1) {
        AppendRun(recorder, 0, line);
        return;
    }
    const std::int32_t last = StripAt(recorder, span.startColumn + span.count - 1);
    for (std::int32_t s = StripAt(recorder, span.startColumn); s <= last; ++s) AppendRun(recorder, s, line);
}

void RecordColumnRun(RunRecorder& recorder, RunKind kind, const ColumnDraw& draw, std::int32_t column) {
    recorder.recorded += 1;
    AppendRun(recorder, recorder.strips == 1 ? 0 : StripAt(recorder, column), ColumnLine(kind, draw));
}

}  // namespace

void RecordRun(RunRecorder& recorder, const FillRun& run, std::int32_t column) {
    if (run.kind == RunKind::BLOCKS) {
        RecordBlockColumn(recorder, run.draw, run.param, column);
    } else if (run.kind == RunKind::FINE) {
        SpanDraw span{};
        span.texture = run.fine.texture;
        span.shade = run.fine.shade;
        span.dest = run.fine.dest;
        span.startColumn = static_cast<std::uint16_t>(column);
        span.count = run.count;
        span.shift = run.shift;
        RecordFineRun(recorder, span, run.fine.row, run.param);
    } else if (run.kind == RunKind::SPAN) {
        recorder.recorded += 1;
        RecordSpanPieces(recorder, run.span, column, run.span.count);
    } else if (run.kind == RunKind::WALL) {
        recorder.recorded += 1;
        AppendRun(recorder, recorder.strips == 1 ? 0 : StripAt(recorder, column),
               WallLine(run.wall, static_cast<std::uint8_t>(run.shift), column));
    } else {
        RecordColumnRun(recorder, run.kind, run.draw, column);
    }
}

void RecordColumn(RenderContext& rc, const ColumnDraw& draw, std::int32_t column) {
    RecordColumnRun(*rc.recorder, RunKind::COLUMN, draw, column);
}

void RecordSpan(RenderContext& rc, const SpanDraw& span) {
    rc.recorder->recorded += 1;
    RecordSpanPieces(*rc.recorder, span, span.startColumn, span.count);
}

void RecordFineSpan(RenderContext& rc, const SpanDraw& span, const FineRow& row) {
    RecordFineRun(*rc.recorder, span, row, ViewMargin(*rc.view));
}

WallSetUp& NewWallSetUp(RunRecorder& recorder) {
    constexpr std::uint32_t BLOCK_BITS = 8;
    const std::uint32_t i = recorder.wallSetUpCount++;
    const std::size_t block = i >> BLOCK_BITS;
    if (block >= recorder.wallSetUps.size())
        recorder.wallSetUps.push_back(std::make_unique<WallSetUp[]>(std::size_t{1} << BLOCK_BITS));
    return recorder.wallSetUps[block][i & ((1u << BLOCK_BITS) - 1)];
}


void RecordQueuedColumn(RenderContext& rc, const ColumnDraw& entry) {
    RecordColumnRun(*rc.recorder, RunKind::QUEUED, entry,
                    static_cast<std::int32_t>((entry.dest - rc.view->pixels) % rc.view->width));
}

namespace {

ViewShares* ShareOf(FillPool* p, const std::uint8_t* pixels, std::int32_t width) {
    for (ViewShares& share : p->shares)
        if (share.pixels == pixels && share.width == width) return &share;
    ViewShares& share = p->shares[p->nextShare++ % SHARES];
    share = ViewShares{};
    share.pixels = pixels;
    share.width = width;
    return &share;
}

// Each fill thread's strip as wide as it could have filled in the time all of them took
// together, halfway from where it was: a strip's columns are as costly as they were.
void AdjustThreadWeights(ViewShares& share, const RunRecorder& recorder, std::int32_t strips) {
    double speeds[MAX_FILL_THREADS];
    double total = 0;
    for (std::int32_t s = 0; s < strips; ++s) {
        const std::int32_t columns =
            recorder.stripStart[static_cast<std::size_t>(s) + 1] - recorder.stripStart[static_cast<std::size_t>(s)];
        const std::int64_t busy = recorder.strip[static_cast<std::size_t>(s)]->busy.load(std::memory_order_relaxed);
        if (columns <= 0 || busy <= 0) return;  // nothing to go by
        speeds[s] = static_cast<double>(columns) / static_cast<double>(busy);
        total += speeds[s];
    }
    if (share.strips != strips) {
        share.strips = strips;
        for (std::int32_t s = 0; s < strips; ++s) share.weights[s] = 1.0 / strips;
    }
    for (std::int32_t s = 0; s < strips; ++s) share.weights[s] = (share.weights[s] + speeds[s] / total) / 2;
}

// `spent`: what the calling thread took for its strip; `lateBy`: how much later than it
// the threads finished theirs (less than 0: sooner).
void AdjustViewShares(ViewShares& share, std::int64_t spent, std::int64_t lateBy, std::int32_t threads) {
    constexpr std::int64_t CLOSE_ENOUGH = 5000;  // nanoseconds
    if (lateBy > -CLOSE_ENOUGH && lateBy < CLOSE_ENOUGH) return;
    std::int32_t columns = share.columns;
    if (columns == 0) {
        if (lateBy > 0) columns = LINE;
    } else {
        // A column moved to this thread costs it what its columns cost on average, and
        // saves the threads a share of that.
        const double perColumn = static_cast<double>(std::max<std::int64_t>(spent, 1)) / columns;
        const double moved = static_cast<double>(lateBy) / (perColumn * (1.0 + 1.0 / std::max(threads, 1)));
        columns = static_cast<std::int32_t>(std::clamp<double>(columns + moved, columns / 2.0, columns * 2.0));
        if (columns < LINE / 4) columns = 0;
    }
    share.columns = std::clamp(columns, 0, share.width / 2);
}

}  // namespace

bool BeginRecording(RunRecorder& recorder, std::int32_t width, std::int32_t height, const std::uint8_t* pixels) {
    const std::int32_t strips = width > 0 ? StripsFor(width, height) : 0;
    const bool workers = pool && pool->threadCount > 1;
    if ((strips == 0 || !workers) && !(pool && pool->recordAlways)) return false;
    const bool handedOver = pool && &recorder == &pool->recorder && (workers || pool->recordAlways);
    recorder.pixels = pixels;
    if (handedOver && !workers) {
        // Recording always with no fill thread: the view is one strip, the calling
        // thread's, and goes through the strips' overlays and copy as with threads.
        SetUpStrips(recorder, width, 0, -1, width);
        recorder.handedOver = true;
        HandOver(pool);
        return true;
    }
    std::int32_t callerColumns = -1;
    if (handedOver) {
        pool->share = ShareOf(pool, pixels, width);
        callerColumns = pool->share->columns;
    }
    SetUpStrips(recorder, width, std::max(strips, 1),
                pixels ? static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(pixels) % LINE) : -1, callerColumns,
                handedOver ? SplitWeights(*pool->share, std::max(strips, 1)) : nullptr);
    recorder.handedOver = handedOver;
    if (handedOver) HandOver(pool);
    return true;
}

void BeginRecordingStrips(RunRecorder& recorder, std::int32_t width, std::int32_t strips) {
    SetUpStrips(recorder, width, std::clamp<std::int32_t>(strips, 1, std::min<std::int32_t>(width, 255)));
    recorder.handedOver = false;
}

void FillRecordedRuns(RunRecorder& recorder) {
    std::chrono::steady_clock::time_point start;
    if (measuring) start = std::chrono::steady_clock::now();
    PublishStrips(recorder);
    if (!recorder.handedOver) {
        for (std::int32_t s = 0; s < recorder.strips; ++s) FillStripRuns(recorder, s);
    } else {
        const CallerPart part = DoCallerPart(recorder, true, false);
        // Only its own strip filled here: the threads' finish against this thread's tells
        // how to share the next frame of this view.
        if (part.left == 0 && recorder.strips > 1) {
            AdjustViewShares(*pool->share, part.spent, pool->threadsDone.load(std::memory_order_relaxed) - part.done,
                             recorder.strips - 1);
            AdjustThreadWeights(*pool->share, recorder, recorder.strips - 1);
        }
        recorder.handedOver = false;
        recorder.filledInStrips = true;
    }
    if (measuring) {
        timing.views += 1;
        timing.runs += recorder.recorded;
        timing.nanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    }
}

namespace {

// Hands out the strips for the job set up in the pool, whose runs are all recorded, and
// does the calling thread's share: its own strip, then any a thread has not taken.
void RunStripJob(RunRecorder& recorder, bool fill, bool blit) {
    const std::int64_t start = measuring ? Now() : 0;
    HandOver(pool);
    PublishStrips(recorder);
    DoCallerPart(recorder, fill, blit);
    if (measuring) timing.nanoseconds += Now() - start;
}

void ClearStrips(RunRecorder& recorder) {
    for (std::int32_t s = 0; s < recorder.strips; ++s)
        recorder.strip[static_cast<std::size_t>(s)]->Clear(recorder.blocksPerStrip);
}

// A strip full of overlay runs (far beyond what overlays draw): they are drawn, and the
// recording goes on with empty strips.
void FlushOverlays(RunRecorder& recorder) {
    pool->blitting = false;
    RunStripJob(recorder, true, false);
    ClearStrips(recorder);
}

}  // namespace

RunRecorder* OverlayRecorder(const std::uint8_t* pixels, std::int32_t width) {
    if (!pool) return nullptr;
    RunRecorder& recorder = pool->recorder;
    if (!recorder.filledInStrips || recorder.callerStrip < 0 || recorder.pixels != pixels || recorder.width != width)
        return nullptr;
    if (!recorder.overlays) {
        ClearStrips(recorder);
        recorder.overlays = true;
    }
    return &recorder;
}

void RecordBlockColumn(RunRecorder& recorder, const ColumnDraw& run, std::int32_t n, std::int32_t column) {
    const std::int32_t first = std::max(column, 0);
    const std::int32_t last = std::min(column + n, recorder.width) - 1;
    if (first > last) return;
    recorder.recorded += 1;
    const RunLine line = BlocksLine(run, n, column);
    for (std::int32_t s = StripAt(recorder, first); s <= StripAt(recorder, last); ++s) AppendRun(recorder, s, line);
}

void DrawRecordedOverlays(RunRecorder& recorder) {
    if (!pool || &recorder != &pool->recorder || !recorder.overlays) return;
    FlushOverlays(recorder);
    recorder.overlays = false;
    recorder.filledInStrips = false;
}

bool BlitInStrips(RunRecorder& recorder, const PixelRect& view) {
    if (!pool || &recorder != &pool->recorder || !recorder.filledInStrips || recorder.callerStrip < 0 ||
        view.pixels != recorder.pixels || view.width != recorder.width || view.stride != 0) {
        DrawRecordedOverlays(recorder);
        return false;
    }
    recorder.filledInStrips = false;
    pool->blitting = true;
    pool->overlaysFirst = recorder.overlays;
    pool->blit = view;
    RunStripJob(recorder, recorder.overlays, true);
    pool->blitting = false;
    pool->overlaysFirst = false;
    recorder.overlays = false;
    return true;
}

void StartFillThreads(std::int32_t threads, bool recordAlways) {
    StopFillThreads();
    threads = std::clamp<std::int32_t>(threads, 1, MAX_FILL_THREADS);
    timing = FillTiming{};
    if (threads <= 1 && !recordAlways) return;
    pool = new FillPool{};
    pool->threadCount = threads;
    pool->recordAlways = recordAlways;
    pool->crowded = threads > PlatformUsableCores();
    pool->callerPreemptions = PlatformThreadPreemptions();
    pool->threads.reserve(static_cast<std::size_t>(threads - 1));
    for (std::int32_t own = 0; own < threads - 1; ++own) pool->threads.emplace_back(FillThread, pool, own);
    if (threads > 1) SetPartRunner(RunPartsOnPool);
}

void StopFillThreads() {
    if (!pool) return;
    SetPartRunner(nullptr);
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping.store(true, std::memory_order_release);
    }
    pool->wake.notify_all();
    for (std::thread& thread : pool->threads) thread.join();
    delete pool;
    pool = nullptr;
}

std::int32_t FillThreadCount() { return pool ? pool->threadCount : 1; }

RunRecorder* FillRecorder() { return pool ? &pool->recorder : nullptr; }

void MeasureFillTime(bool on) { measuring = on; }
FillTiming FillTimes() { return timing; }

std::int32_t DefaultFillThreads(bool largeScreen) {
    if (!largeScreen) return 1;
    return std::clamp<std::int32_t>(PlatformUsableCores(), 1, MAX_DEFAULT_FILL_THREADS);
}

std::int32_t FillThreadsToStart(std::int32_t asked) {
    return std::clamp<std::int32_t>(std::min(asked, PlatformUsableCores()), 1, MAX_FILL_THREADS);
}
