// Recorded runs filled strip by strip give the picture that drawing them at once gives,
// whatever the number of strips: spans cut at the strip edges, translucent columns over
// what lies beneath, wall columns whose texture the filling thread works out, and the
// pool's threads against the calling thread alone.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/host.h"
#include "render/fill.h"

namespace {

// A prime width, so 2 to 16 strips cannot all be equally wide: 53 columns over 4 strips leaves one
// over. The last case, W strips, gives one column to a strip.
constexpr int W = 53;  // not a multiple of any strip count
constexpr int H = 31;

// Owns everything the recorded runs point at: texels, shade tables, row pointers and the shared
// wall set-up. The runs keep raw pointers into these members, so a Scene must stay in place and
// outlive any drawing of its runs.
struct Scene {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(64 * 64);
    std::vector<std::uint8_t> shade = std::vector<std::uint8_t>(256);
    std::vector<std::uint8_t> mix = std::vector<std::uint8_t>(256 * 256);
    std::vector<FillRun> runs;
    // Parallel to runs: columns[i] is the leftmost screen column of runs[i]. Each branch of Record
    // must push exactly one entry before it continues, or later runs are recorded at the wrong
    // column.
    std::vector<std::int32_t> columns;
    std::vector<std::uint8_t*> rows = std::vector<std::uint8_t*>(H);
    WallSetUp wall{};

    Scene() {
        std::mt19937 random(17);
        for (auto& t : picture) t = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());  // some holes
        // 7 is odd, so the 256 results are all different (0 gives 3, 36 gives 255, 37 wraps to 6),
        // and a wrong texel cannot hide behind an equal shaded colour.
        for (int i = 0; i < 256; ++i) shade[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
        // Both bytes of the index count, and not symmetrically: 0x0102 gives 1 ^ 6 = 7, while
        // 0x0201 gives 2 ^ 3 = 1. Translucent pixels laid in the wrong order therefore tend to
        // differ.
        for (int i = 0; i < 256 * 256; ++i)
            mix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i >> 8) ^ (i * 3));
    }

    // Runs over a buffer: every kind, overlapping, in an order that matters.
    void Record(std::uint8_t* pixels, int count) {
        // Seeded afresh on each call, so the same count gives the same runs in the same order and
        // only the destination buffer differs. The comparisons rest on this.
        std::mt19937 random(5);
        runs.clear();
        columns.clear();
        // Wall runs find their pixels through this table, the other kinds through a dest pointer.
        // Both lead into the caller's buffer, so Record has to be called again for each new
        // buffer.
        for (int y = 0; y < H; ++y) rows[static_cast<std::size_t>(y)] = pixels + y * W;
        // A wall whose parts have pictures of different heights.
        wall.parts[0] = PartPicture{picture.data(), 64, 64, 63};
        wall.parts[1] = PartPicture{picture.data() + 7, 16, 32, 31};
        wall.parts[2] = PartPicture{picture.data() + 64, 32, 64, 15};
        wall.rows = rows.data();
        wall.stride = W;
        // 16.16 fixed point: a height of 72, a length of 291 and texture offsets of 5 and -3.5, so
        // a negative and a fractional offset are covered too.
        wall.height = 0x480000;
        wall.length = 0x1230000;
        wall.textureOffsetX = 0x50000;
        wall.textureOffsetY = -0x38000;
        for (int i = 0; i < count; ++i) {
            FillRun& run = runs.emplace_back();
            // 0 is a span, 1 a plain column, 2 and 3 queued columns (3 translucent), 4 a fine
            // span, 5 a block column and 6 a wall column.
            const int kind = static_cast<int>(random() % 7);
            if (kind == 6) {
                // A wall column recorded whole: its parts' texture worked out where it is filled.
                run.kind = RunKind::WALL;
                const int column = static_cast<int>(random() % W);
                run.column = static_cast<std::uint16_t>(column);
                run.shift = static_cast<std::int8_t>(1 + random() % 7);
                WallColumnRun& w = run.wall;
                w = WallColumnRun{};
                w.setUp = &wall;
                w.shade = shade.data();
                // From -4 up to just under 27 rows, so a ceiling may lie above the screen. The
                // floor is at least half a row below it, which keeps the column's height positive,
                // and may lie past the last row.
                w.ceilingY = static_cast<Fixed>(random() % (H << 16)) - 0x40000;
                w.floorY = w.ceilingY + static_cast<Fixed>(0x8000 + random() % (H << 16));
                w.lowerY = static_cast<Fixed>(random() % (H << 16));
                w.middleY = static_cast<Fixed>(random() % (H << 16));
                w.a = static_cast<Fixed>(random() % 0x200000) - 0x100000;
                w.b = static_cast<Fixed>(random() % 0x200000) - 0x100000;
                for (std::size_t part = 0; part < 3; ++part) {
                    // Each part gets a first row of 0 to 30 and an end row of top + 1 to 31, so it
                    // has at least one row and stays in the buffer: top 30 leaves only 31 as the
                    // end. The parts are drawn independently and may overlap.
                    const int top = static_cast<int>(random() % H);
                    w.rows[2 * part] = static_cast<std::int16_t>(top);
                    w.rows[2 * part + 1] = static_cast<std::int16_t>(top + 1 + static_cast<int>(random() % (H - top)));
                }
                columns.push_back(column);
                continue;
            }
            if (kind == 5) {
                // An overlay column of n x n blocks, which a strip's edge may cut.
                run.kind = RunKind::BLOCKS;
                // The limits keep the whole column inside the buffer. With n = 4 there are at most
                // 7 blocks, 28 rows, so top is 0 to 3 and the last row is at most 30; column is 0
                // to 49, so the last column is at most 52.
                const int n = static_cast<int>(1 + random() % 4);
                const int blocks = static_cast<int>(1 + random() % (H / n));
                const int column = static_cast<int>(random() % (W - n + 1));
                const int top = static_cast<int>(random() % (H - blocks * n + 1));
                run.param = static_cast<std::uint16_t>(n);
                run.column = static_cast<std::uint16_t>(column);
                ColumnDraw& d = run.draw;
                d = ColumnDraw{};
                // One of 64 rows of 64 texels; with the mask of 63 the last one ends at byte 4095,
                // the end of the picture.
                d.source = picture.data() + (random() % 64) * 64;
                d.dest = pixels + top * W + column;
                d.stride = W;
                d.count = static_cast<std::uint16_t>(blocks);
                d.mask = 63;
                d.v = static_cast<Fixed>(random() % (64 << 16));
                d.vStep = static_cast<Fixed>(0x4000 + random() % 0x30000);
                d.translucent = random() % 3 == 0 ? 1 : 0;
                // A translucent pixel depends on the colour beneath as well as the texel, so it
                // needs the 65536-entry table instead of the 256-entry one.
                d.shade = d.translucent ? mix.data() : shade.data();
                columns.push_back(column);
                continue;
            }
            if (kind == 4) {
                // A span of a larger screen, whose 64-column pieces the strips' edges cut.
                run.kind = RunKind::FINE;
                const int start = static_cast<int>(random() % W);
                // Start plus count never passes W: a start of 50 allows 1 to 3 columns.
                run.count = static_cast<std::uint16_t>(1 + random() % (W - start));
                run.shift = static_cast<std::int8_t>(1 + random() % 6);
                run.param = static_cast<std::uint16_t>(random() % 64);
                run.fine.texture = picture.data();
                run.fine.shade = shade.data();
                run.fine.dest = pixels + static_cast<int>(random() % H) * W + start;
                // 32 random bits shifted up by 20 stay below 2^52, well inside 64 bits. The last
                // two values are cast to signed, so about half of them are negative.
                run.fine.row =
                    FineRow{static_cast<std::int64_t>(random()) << 20, static_cast<std::int64_t>(random()) << 20,
                            static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random())};
                columns.push_back(start);
                continue;
            }
            if (kind == 0) {
                run.kind = RunKind::SPAN;
                SpanDraw& s = run.span;
                s = SpanDraw{};
                const int start = static_cast<int>(random() % W);
                s.startColumn = static_cast<std::uint16_t>(start);
                s.count = static_cast<std::uint16_t>(1 + random() % (W - start));
                s.dest = pixels + static_cast<int>(random() % H) * W + start;
                s.texture = picture.data();
                s.shade = shade.data();
                s.shift = static_cast<std::int16_t>(random() % 7);  // 0: one colour
                s.packedStart = static_cast<std::uint32_t>(random());
                s.packedStep = static_cast<std::uint32_t>(random());
                columns.push_back(start);
                continue;
            }
            ColumnDraw& d = run.draw;
            d = ColumnDraw{};
            const int column = static_cast<int>(random() % W);
            const int top = static_cast<int>(random() % H);
            d.source = picture.data() + (random() % 64) * 64;
            d.dest = pixels + top * W + column;
            d.stride = W;
            // At least one row and none past the bottom: a top of 28 allows 1 to 3.
            d.count = static_cast<std::uint16_t>(1 + random() % (H - top));
            d.mask = 63;
            d.v = static_cast<Fixed>(random() % (64 << 16));
            d.vStep = static_cast<Fixed>(0x4000 + random() % 0x30000);
            d.shade = shade.data();
            columns.push_back(column);
            run.kind = kind == 1 ? RunKind::COLUMN : RunKind::QUEUED;
            if (kind == 3) {
                d.translucent = 1;
                d.shade = mix.data();
            }
        }
    }
};

// The runs drawn one by one, as one thread draws them.
std::vector<std::uint8_t> DrawnAtOnce(Scene& scene, int count) {
    // The tests fill their buffers with the same 9, since pixels no run touches are compared too
    // and translucent columns read what is already there.
    std::vector<std::uint8_t> pixels(W * H, 9);
    scene.Record(pixels.data(), count);
    for (std::size_t i = 0; i < scene.runs.size(); ++i) {
        const FillRun& run = scene.runs[i];
        if (run.kind == RunKind::FINE) {
            // A fine run carries no SpanDraw, so one is built from its fields. The bounds 0 and W
            // passed below leave the span uncut.
            SpanDraw span{};
            span.texture = run.fine.texture;
            span.shade = run.fine.shade;
            span.dest = run.fine.dest;
            span.startColumn = static_cast<std::uint16_t>(scene.columns[i]);
            span.count = run.count;
            span.shift = run.shift;
            span.packedStep = PackTextureCoordinates(static_cast<Fixed>(run.fine.row.du >> 16),
                                                     static_cast<Fixed>(run.fine.row.dv >> 16), run.shift);
            DrawFineSpan(span, run.fine.row, run.param, 0, W);
        } else if (run.kind == RunKind::BLOCKS) {
            DrawBlockColumn(run.draw, run.param, run.column, 0, W);
        } else if (run.kind == RunKind::WALL) {
            DrawWallColumnRun(run.wall, static_cast<std::uint8_t>(run.shift), run.column);
        } else if (run.kind == RunKind::SPAN)
            DrawSpan(run.span);
        else if (run.kind == RunKind::COLUMN)
            DrawColumnPixels(run.draw);
        else
            DrawQueuedColumn(run.draw);
    }
    // The returned vector keeps its storage, so scene.runs still point into this picture. Record
    // must be called with another buffer before the runs are filled again, or they would draw over
    // the expected result.
    return pixels;
}

// List order matters, because the runs overlap and some blend with what is beneath.
void RecordAll(RunRecorder& recorder, const Scene& scene) {
    for (std::size_t i = 0; i < scene.runs.size(); ++i) RecordRun(recorder, scene.runs[i], scene.columns[i]);
}

}  // namespace

TEST(Fill, StripsGiveThePictureOfOneFill) {
    Scene scene;
    const std::vector<std::uint8_t> whole = DrawnAtOnce(scene, 400);
    for (int strips : {1, 2, 3, 4, 7, 16, W}) {
        std::vector<std::uint8_t> pixels(W * H, 9);
        scene.Record(pixels.data(), 400);
        RunRecorder recorder;
        BeginRecordingStrips(recorder, W, strips);
        RecordAll(recorder, scene);
        FillRecordedRuns(recorder);
        EXPECT_EQ(pixels, whole) << strips << " strips";
        // A run that crosses several strips still counts once.
        EXPECT_EQ(recorder.recorded, 400);
    }
}

TEST(Fill, ThePoolFillsWhatTheCallingThreadFills) {
    Scene scene;
    const std::vector<std::uint8_t> whole = DrawnAtOnce(scene, 400);
    for (int threads : {1, 2, 3, 8, 16}) {
        StartFillThreads(threads, true);
        ASSERT_EQ(FillThreadCount(), threads);
        ASSERT_NE(FillRecorder(), nullptr);
        for (int view = 0; view < 3; ++view) {  // one pool, view after view
            // This buffer dies at the end of each view, so the fill must have finished writing
            // when FillRecordedRuns returns, and no run may be left over for the next view.
            std::vector<std::uint8_t> pixels(W * H, 9);
            scene.Record(pixels.data(), 400);
            RunRecorder& recorder = *FillRecorder();
            ASSERT_TRUE(BeginRecording(recorder, W, 0));
            EXPECT_EQ(recorder.strips, threads) << "a strip a fill thread, and one for the calling thread";
            RecordAll(recorder, scene);
            FillRecordedRuns(recorder);
            EXPECT_EQ(pixels, whole) << threads << " threads, view " << view;
        }
        StopFillThreads();
    }
    EXPECT_EQ(FillRecorder(), nullptr) << "no pool: the views are drawn as their runs come";
    EXPECT_EQ(FillThreadCount(), 1);
}

TEST(Fill, AStripFullOfRunsIsFilledAndTheViewGoesOn) {
    // More runs than a strip holds: what came first is filled, then the rest, in order.
    Scene scene;
    // With three strips of about 18 columns, the column kinds alone (5 in 7 runs, about 3570)
    // bring some 1190 runs to each, so every strip should overflow at least once.
    const int count = 5000;  // strips of one block, 1024 runs
    const std::vector<std::uint8_t> whole = DrawnAtOnce(scene, count);
    for (int threads : {1, 3}) {
        StartFillThreads(threads, true);
        std::vector<std::uint8_t> pixels(W * H, 9);
        scene.Record(pixels.data(), count);
        RunRecorder& recorder = *FillRecorder();
        // Set before recording begins, so the small limit holds from the first run on.
        recorder.blocksPerStrip = 1;
        ASSERT_TRUE(BeginRecording(recorder, W, 0));
        RecordAll(recorder, scene);
        FillRecordedRuns(recorder);
        EXPECT_EQ(pixels, whole) << threads << " threads";
        StopFillThreads();
    }
}

TEST(Fill, TheThreadCountFitsTheCoresTheProcessMayRunOn) {
    // Pinned to one core, as `taskset -c N` pins a run: the default is one thread, and
    // however many are asked for, one is started; back on its own set, the machine's.
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    const std::int32_t cores = CPU_COUNT(&own);
    EXPECT_EQ(PlatformUsableCores(), cores);
    EXPECT_EQ(DefaultFillThreads(false), 1) << "the standard screen is filled on one thread";
    EXPECT_EQ(DefaultFillThreads(true), std::min(cores, MAX_DEFAULT_FILL_THREADS));
    EXPECT_EQ(FillThreadsToStart(16), std::min(cores, 16));
    // The lowest core in the process's own set, which need not be core 0: for a set of 2 and 3 it
    // is 2. Pinning to a core outside the set could fail.
    int first = 0;
    while (!CPU_ISSET(first, &own)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Results are only collected while pinned and checked after the old set is restored, so a
    // failed check cannot leave later tests on one core.
    const std::int32_t pinned = PlatformUsableCores();
    const std::int32_t byDefault = DefaultFillThreads(true);
    const std::int32_t started = FillThreadsToStart(8);
    ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(byDefault, 1);
    EXPECT_EQ(started, 1) << "-threads 8 on one core starts one thread";
}
