// The renderer's inner loops: DrawColumn and DrawSpan in pixels per second, and the
// fill limit, the time to fill one 320 x 200 view with shaded texels through DrawColumn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/spans.h"

namespace {

struct Texels {
    std::vector<std::uint8_t> picture;  // 64 columns of 64 rows (also a 64 x 64 flat)
    std::vector<std::uint8_t> shadeStore;
    const std::uint8_t* shade;
    std::vector<std::uint8_t> view;

    Texels() : picture(64 * 64), shadeStore(512), view(320 * 200) {
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 37 + i / 64);
        std::uintptr_t base = reinterpret_cast<std::uintptr_t>(shadeStore.data());
        std::uint8_t* aligned = shadeStore.data() + ((256 - base % 256) % 256);
        for (int i = 0; i < 256; ++i) aligned[i] = static_cast<std::uint8_t>(255 - i);
        shade = aligned;
    }

    ColumnDraw Column(int x, int count, int stride = 320) {
        ColumnDraw d{};
        d.source = picture.data() + (x & 63) * 64;
        d.shade = shade;
        d.dest = view.data() + x;
        d.v = 0x2345;
        d.vStep = 0x5A3C;  // a wall a little farther than one texel per pixel
        d.stride = static_cast<std::uint16_t>(stride);
        d.count = static_cast<std::uint16_t>(count);
        d.mask = 63;
        return d;
    }
};

void BM_DrawColumn(benchmark::State& state) {
    Texels t;
    const int count = static_cast<int>(state.range(0));
    int x = 0;
    for (auto _ : state) {
        DrawColumn(t.Column(x, count));
        x = (x + 1) % 320;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawColumn)->Arg(16)->Arg(64)->Arg(200);

// A see-through picture: every third texel transparent, in no regular pattern.
void BM_DrawMaskedColumn(benchmark::State& state) {
    Texels t;
    for (std::size_t i = 0; i < t.picture.size(); ++i)
        if ((i * 2654435761u) % 3 == 0) t.picture[i] = 0;
    const int count = static_cast<int>(state.range(0));
    int x = 0;
    for (auto _ : state) {
        DrawMaskedColumn(t.Column(x, count));
        x = (x + 1) % 320;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawMaskedColumn)->Arg(64)->Arg(200);

// Bars: a grate whose bars are 3 texels wide every 16, the rest transparent, 150 pixels
// a column, seen near (a third of a row per pixel) and far (three rows per pixel), through
// the plain masked loop and through the whole-column loop of see-through walls.
template <void (*Draw)(const ColumnDraw&)>
void BM_DrawMaskedBars(benchmark::State& state) {
    Texels t;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            t.picture[static_cast<std::size_t>(x * 64 + y)] = (x % 16 < 3 || y % 16 < 3) ? 20 : 0;
    const Fixed step = static_cast<Fixed>(state.range(0));
    int x = 0;
    for (auto _ : state) {
        ColumnDraw column = t.Column(x, 150);
        column.vStep = step;
        Draw(column);
        x = (x + 1) % 320;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 150);
}
BENCHMARK(BM_DrawMaskedBars<DrawMaskedColumn>)->Arg(0x5A3C)->Arg(0x310A4);
BENCHMARK(BM_DrawMaskedBars<DrawMaskedWholeColumn>)->Arg(0x5A3C)->Arg(0x310A4);

void BM_DrawSpan(benchmark::State& state) {
    Texels t;
    const int count = static_cast<int>(state.range(0));
    SpanDraw span{};
    span.texture = t.picture.data();
    span.shade = t.shade;
    span.shift = 6;
    span.packedStart = PackTextureCoordinates(0x123456, -0x345678, 6);
    span.packedStep = PackTextureCoordinates(0x9A00, 0x4400, 6);
    span.count = static_cast<std::uint16_t>(count);
    int y = 0;
    for (auto _ : state) {
        span.dest = t.view.data() + y * 320;
        DrawSpan(span);
        y = (y + 1) % 200;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawSpan)->Arg(16)->Arg(64)->Arg(320);

// The fill limit: one whole 320 x 200 view, column by column.
void BM_FillLimit(benchmark::State& state) {
    Texels t;
    for (auto _ : state) {
        for (int x = 0; x < 320; ++x) DrawColumn(t.Column(x, 200));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_FillLimit)->Unit(benchmark::kMicrosecond);

// The fill limit as the tour is timed: the average over as many views as the tour has frames.
// A screen of columns x rows (a larger screen: -res, -wide) is filled the same way.
double FillLimitSeconds(int views, int columns = 320, int rows = 200) {
    Texels t;
    t.view.resize(static_cast<std::size_t>(columns) * rows);
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < views; ++round) {
        for (int x = 0; x < columns; ++x) DrawColumn(t.Column(x, rows, columns));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / views;
}

// Runs a command and returns what it printed.
std::string Output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// The baseline tour (bench/fixtures/baseline: the demo's content frozen, built into
// BASELINE.DAT) played headless at 320 x 200 and replayed with zav -timedemo: the time per
// frame of the program loop, against the fill limit measured in the same run the same way
// (each the best of five averages over the tour's length). zav reads ZAV.DAT from its -data
// directory, so the baseline is linked under that name into a directory of its own.
// Arguments: -res N, and 1 for -wide; the fill limit is then that of the larger screen.
void BM_TourFrameAgainstFillLimit(benchmark::State& state) {
    const int res = static_cast<int>(state.range(0));
    const bool wide = state.range(1) != 0;
    const int columns = (wide ? 428 : 320) * res;
    const int rows = 200 * res;
    std::string shape;
    if (res > 1) shape += "-res " + std::to_string(res) + " ";
    if (wide) shape += "-wide ";
    // One thread, as the fill limit is one thread's (larger screens fill on all cores by default).
    if (!shape.empty()) shape += "-threads 1 ";
    const std::string dir = ZAV_BINARY_DIR;
    const std::string baseline = dir + "/baseline/BASELINE.DAT";
    const std::string tour = std::string(ZAV_SOURCE_DIR) + "/bench/fixtures/baseline/demos/tour.txt";
    if (!std::filesystem::exists(baseline) || !std::filesystem::exists(tour) ||
        !std::filesystem::exists(dir + "/zav")) {
        state.SkipWithError("needs zav and baseline/BASELINE.DAT in the build tree and bench/fixtures/baseline");
        return;
    }
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "zav-bench-baseline";
    std::filesystem::create_directories(data);
    std::filesystem::remove(data / "ZAV.DAT");
    std::filesystem::create_symlink(baseline, data / "ZAV.DAT");
    const std::string recording = (data / "tour.rec").string();
    const std::string zav = "'" + dir + "/zav' ZAV -headless -data '" + data.string() + "' ";
    Output(zav + shape + "-script '" + tour + "' -record '" + recording + "' 2>&1");
    for (auto _ : state) {
        double best = 0;
        double frames = 2000;
        double fill = 1;
        for (int replay = 0; replay < 5; ++replay) {
            const std::string text = Output(zav + shape + "-timedemo '" + recording + "' 2>&1");
            const std::size_t at = text.find("timedemo: ");
            if (at == std::string::npos) continue;
            double n = 0, seconds = 0, rate = 0;
            if (std::sscanf(text.c_str() + at, "timedemo: %lf frames, %lf s, %lf fps", &n, &seconds, &rate) == 3 &&
                rate > 0) {
                frames = n;
                best = best == 0 ? 1 / rate : std::min(best, 1 / rate);
            }
            fill = std::min(fill, FillLimitSeconds(static_cast<int>(frames), columns, rows));
        }
        state.counters["frames"] = frames;
        state.counters["frame_us"] = best * 1e6;
        state.counters["fill_us"] = fill * 1e6;
        state.counters["ratio"] = fill > 0 ? best / fill : 0;
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_TourFrameAgainstFillLimit)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
