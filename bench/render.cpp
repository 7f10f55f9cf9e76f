// The renderer's inner loops: DrawColumn and DrawSpan in pixels per second, and the
// fill limit, the time to fill one 320 x 200 view with shaded texels through DrawColumn.
#include <benchmark/benchmark.h>

#include <cstdint>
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

    ColumnDraw Column(int x, int count) {
        ColumnDraw d{};
        d.source = picture.data() + (x & 63) * 64;
        d.shade = shade;
        d.dest = view.data() + x;
        d.v = 0x2345;
        d.vStep = 0x5A3C;  // a wall a little farther than one texel per pixel
        d.stride = 320;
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

}  // namespace

BENCHMARK_MAIN();
