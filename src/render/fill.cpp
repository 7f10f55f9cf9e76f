// The fill threads and the strips they fill (fill.h).
#include "render/fill.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How long a fill thread looks for the next view before it sleeps: the views of a frame,
// and the frames of a replay as fast as it goes, follow one another in far less than
// this; frames at a shown rate do not, and then the threads sleep until woken. The
// calling thread waits for the strips as long before it lets others run.
constexpr std::int64_t SPIN_NANOS = 50000;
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

// A view's strips are claimed one at a time from one word, the view's number above its
// strip count above its next strip, so that whoever is free (the calling thread included)
// fills the next one: a thread that is slow to wake delays no view. Each strip is filled by
// one thread, in recorded order, whichever thread it is.
constexpr std::uint64_t STRIP_BITS = 8;
constexpr std::uint64_t STRIP_MASK = (1u << STRIP_BITS) - 1;

// A view is cut into no more strips than this many pixels each: below it, handing strips
// to other cores (and reading their pixels back) costs more than filling them here.
constexpr std::int64_t MIN_STRIP_PIXELS = 64000;

std::int32_t NextStrip(std::uint64_t ticket) { return static_cast<std::int32_t>(ticket & STRIP_MASK); }
std::int32_t StripCount(std::uint64_t ticket) { return static_cast<std::int32_t>((ticket >> STRIP_BITS) & STRIP_MASK); }

struct FillPool {
    std::int32_t strips = 1;
    bool recordAlways = false;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<std::uint64_t> ticket{STRIP_MASK};  // view << 2 STRIP_BITS | strips << STRIP_BITS | next
    std::atomic<bool> stopping{false};
    std::atomic<std::int32_t> filled{0};  // strips of the current view filled
    // The work of the current view, written before its ticket is published.
    const std::vector<FillRun>* runs = nullptr;
    const RunRecorder* filed = nullptr;  // the runs filed by strip, or null
    std::int32_t width = 0;
    RunRecorder recorder;
};

FillPool* pool;
bool measuring;
FillTiming timing;

void StripOf(std::int32_t strip, std::int32_t strips, std::int32_t width, std::int32_t* first, std::int32_t* end) {
    *first = static_cast<std::int32_t>(std::int64_t{width} * strip / strips);
    *end = static_cast<std::int32_t>(std::int64_t{width} * (strip + 1) / strips);
}

// The strip that holds view column `column` (StripOf's inverse).
std::int32_t StripOfColumn(std::int32_t column, std::int32_t strips, std::int32_t width) {
    return static_cast<std::int32_t>((std::int64_t{column + 1} * strips - 1) / width);
}

inline void FillRunIn(const FillRun& run, std::int32_t first, std::int32_t end) {
    switch (run.kind) {
        case RunKind::COLUMN:
            if (run.column >= first && run.column < end) DrawColumnPixels(run.draw);
            break;
        case RunKind::QUEUED:
            if (run.column >= first && run.column < end) DrawQueuedColumn(run.draw);
            break;
        case RunKind::SPAN: {
            // A span is cut at the strip's edges: each of its pixels still reads the texel
            // of its own view column.
            const std::int32_t start = std::max<std::int32_t>(run.column, first);
            const std::int32_t stop = std::min<std::int32_t>(run.column + run.span.count, end);
            if (start >= stop) break;
            SpanDraw span = run.span;
            span.dest += start - run.column;
            span.startColumn = static_cast<std::uint16_t>(start);
            span.count = static_cast<std::uint16_t>(stop - start);
            DrawSpan(span);
            break;
        }
    }
}

void FillFiledStrip(const std::vector<FillRun>& runs, const std::vector<std::uint32_t>& filed, std::int32_t first,
                    std::int32_t end) {
    for (const std::uint32_t i : filed) FillRunIn(runs[i], first, end);
}

std::int32_t StripsFor(std::int32_t width, std::int32_t height);

bool StripsLeft(const FillPool*, std::uint64_t ticket) { return NextStrip(ticket) < StripCount(ticket); }

// Claims and fills strips of the current view until none is left.
void FillClaimedStrips(FillPool* p) {
    std::uint64_t ticket = p->ticket.load(std::memory_order_acquire);
    while (StripsLeft(p, ticket)) {
        if (!p->ticket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        std::int32_t first = 0;
        std::int32_t end = 0;
        StripOf(NextStrip(ticket), StripCount(ticket), p->width, &first, &end);
        if (first < end) {
            if (p->filed)
                FillFiledStrip(*p->runs, p->filed->byStrip[NextStrip(ticket)], first, end);
            else
                FillStrip(*p->runs, first, end);
        }
        p->filled.fetch_add(1, std::memory_order_acq_rel);
        ticket = p->ticket.load(std::memory_order_acquire);
    }
}

void FillThread(FillPool* p) {
    for (;;) {
        const std::int64_t until = Now() + SPIN_NANOS;
        for (int i = 1;
             !StripsLeft(p, p->ticket.load(std::memory_order_acquire)) && !p->stopping.load(std::memory_order_acquire);
             ++i) {
            Relax();
            if (i % ROUNDS_PER_CLOCK == 0 && Now() > until) {
                std::unique_lock<std::mutex> lock(p->mutex);
                p->wake.wait(lock, [&] {
                    return StripsLeft(p, p->ticket.load(std::memory_order_acquire)) ||
                           p->stopping.load(std::memory_order_acquire);
                });
                break;
            }
        }
        if (p->stopping.load(std::memory_order_acquire)) return;
        FillClaimedStrips(p);
    }
}

}  // namespace

void RecordColumn(RenderContext& rc, const ColumnDraw& draw, std::int32_t column) {
    FillRun& run = rc.recorder->runs.emplace_back();
    run.kind = RunKind::COLUMN;
    run.column = column;
    run.draw = draw;
    FileLastRun(*rc.recorder);
}

void RecordSpan(RenderContext& rc, const SpanDraw& span) {
    FillRun& run = rc.recorder->runs.emplace_back();
    run.kind = RunKind::SPAN;
    run.column = span.startColumn;
    run.span = span;
    FileLastRun(*rc.recorder);
}

void RecordQueuedColumn(RenderContext& rc, const ColumnDraw& entry) {
    FillRun& run = rc.recorder->runs.emplace_back();
    run.kind = RunKind::QUEUED;
    run.column = static_cast<std::int32_t>((entry.dest - rc.view->pixels) % rc.view->width);
    run.draw = entry;
    FileLastRun(*rc.recorder);
}

void FillStrip(const std::vector<FillRun>& runs, std::int32_t first, std::int32_t end) {
    for (const FillRun& run : runs) FillRunIn(run, first, end);
}

bool BeginRecording(RunRecorder& recorder, std::int32_t width, std::int32_t height) {
    recorder.runs.clear();
    recorder.width = width;
    recorder.strips = width > 0 ? StripsFor(width, height) : 0;
    if (recorder.strips <= 1) return pool && pool->recordAlways;
    for (std::int32_t s = 0; s < recorder.strips; ++s) recorder.byStrip[s].clear();
    recorder.stripOfColumn.resize(static_cast<std::size_t>(width));
    for (std::int32_t c = 0; c < width; ++c)
        recorder.stripOfColumn[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(StripOfColumn(c, recorder.strips, width));
    return true;
}

void FileLastRun(RunRecorder& recorder) {
    if (recorder.strips <= 1) return;
    const FillRun& run = recorder.runs.back();
    const auto index = static_cast<std::uint32_t>(recorder.runs.size() - 1);
    const std::int32_t last = run.kind == RunKind::SPAN ? run.column + run.span.count - 1 : run.column;
    const std::int32_t from =
        recorder.stripOfColumn[static_cast<std::size_t>(std::clamp<std::int32_t>(run.column, 0, recorder.width - 1))];
    const std::int32_t to =
        recorder.stripOfColumn[static_cast<std::size_t>(std::clamp<std::int32_t>(last, 0, recorder.width - 1))];
    for (std::int32_t s = from; s <= to; ++s) recorder.byStrip[s].push_back(index);
}

void StartFillThreads(std::int32_t threads, bool recordAlways) {
    StopFillThreads();
    threads = std::clamp<std::int32_t>(threads, 1, MAX_FILL_THREADS);
    timing = FillTiming{};
    if (threads <= 1 && !recordAlways) return;
    pool = new FillPool{};
    pool->strips = threads;
    pool->recordAlways = recordAlways;
    pool->threads.reserve(static_cast<std::size_t>(threads - 1));
    for (std::int32_t strip = 1; strip < threads; ++strip) pool->threads.emplace_back(FillThread, pool);
}

void StopFillThreads() {
    if (!pool) return;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping.store(true, std::memory_order_release);
    }
    pool->wake.notify_all();
    for (std::thread& thread : pool->threads) thread.join();
    delete pool;
    pool = nullptr;
}

std::int32_t FillThreadCount() { return pool ? pool->strips : 1; }

RunRecorder* FillRecorder() { return pool ? &pool->recorder : nullptr; }

void MeasureFillTime(bool on) { measuring = on; }
FillTiming FillTimes() { return timing; }

void FillRecordedRuns(RunRecorder& recorder, std::int32_t width, std::int32_t height) {
    if (measuring) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t runs = recorder.runs.size();
        measuring = false;
        FillRecordedRuns(recorder, width, height);
        measuring = true;
        timing.views += 1;
        timing.runs += static_cast<std::int64_t>(runs);
        timing.nanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        return;
    }
    const std::int32_t strips = StripsFor(width, height);
    const bool filed = recorder.strips == strips && recorder.width == width;
    recorder.strips = 0;
    if (strips == 1) {
        FillStrip(recorder.runs, 0, width);
        recorder.runs.clear();
        return;
    }
    pool->runs = &recorder.runs;
    pool->filed = filed ? &recorder : nullptr;
    pool->width = width;
    pool->filled.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        const std::uint64_t view = (pool->ticket.load(std::memory_order_relaxed) >> (2 * STRIP_BITS)) + 1;
        pool->ticket.store(view << (2 * STRIP_BITS) | static_cast<std::uint64_t>(strips) << STRIP_BITS,
                           std::memory_order_release);
    }
    pool->wake.notify_all();
    FillClaimedStrips(pool);
    // Strips others claimed and are still filling.
    const std::int64_t until = Now() + SPIN_NANOS;
    bool patient = true;
    for (int i = 1; pool->filled.load(std::memory_order_acquire) != strips; ++i) {
        if (patient)
            Relax();
        else
            std::this_thread::yield();
        if (patient && i % ROUNDS_PER_CLOCK == 0) patient = Now() <= until;
    }
    recorder.runs.clear();
}

namespace {
std::int32_t StripsFor(std::int32_t width, std::int32_t height) {
    const std::int32_t strips = pool ? pool->strips : 1;
    if (height <= 0) return strips;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{width} * height / MIN_STRIP_PIXELS, 1, strips));
}
}  // namespace

std::int32_t DefaultFillThreads(bool largeScreen) {
    if (!largeScreen) return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::int32_t>(static_cast<std::int32_t>(cores), 1, MAX_FILL_THREADS);
}
