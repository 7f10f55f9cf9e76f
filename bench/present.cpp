// Presenting a frame in the window against the display path's own cost: the window's
// present (palette conversion, scaling, upload and present) timed over many frames, and a
// bare window that only uploads ready-made frames of the same shown size and presents
// them, through a streaming texture and through the window surface. Needs a display
// (bench/run starts one under Xvfb); skipped without one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/video.h"
#include "render/fill.h"

namespace {

constexpr int FRAMES = 300;
constexpr int ROUNDS = 3;

// Arguments: -res N (the window at -scale 1, the screen's own shown size), and the fill
// threads that share the conversion into the texture (0: as many as zav starts by default).
void BM_PresentAgainstBareLoop(benchmark::State& state) {
    const int res = static_cast<int>(state.range(0));
    const std::int32_t threads =
        state.range(1) > 0 ? static_cast<std::int32_t>(state.range(1)) : FillThreadsToStart(DefaultFillThreads(res > 1));
    StartFillThreads(threads);
    const int shownW = 320 * res;
    const int shownH = 240 * res;
    for (auto _ : state) {
        // Rounds in turn, the best of each kept, so that a machine whose speed drifts does
        // not favour one of them.
        double best[3] = {0, 0, 0};  // window, bare texture, bare surface
        for (int round = 0; round < ROUNDS; ++round) {
            double bareTexture = BarePresentSecondsPerFrame(shownW, shownH, FRAMES, false);
            // A display that was just started may not take connections yet.
            for (int retry = 0; bareTexture <= 0 && retry < 5; ++retry) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                bareTexture = BarePresentSecondsPerFrame(shownW, shownH, FRAMES, false);
            }
            const double bareSurface = BarePresentSecondsPerFrame(shownW, shownH, FRAMES, true);
            if (bareTexture <= 0) {
                StopFillThreads();
                state.SkipWithError("no display");
                return;
            }
            SetScreenShape(res, false);
            const char* why = "";
            const Backend* window = OpenWindowBackend(BackendOptions{1}, &why);
            if (!window) {
                SetScreenShape(1, false);
                StopFillThreads();
                state.SkipWithError(why);
                return;
            }
            SetActiveBackend(window);
            SetGraphicsMode();
            std::uint8_t palette[768];
            for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 7) & 63);
            SetPalette(palette);
            const std::size_t size = static_cast<std::size_t>(Screen.width) * Screen.height;
            PresentScreen();  // the first frame sets the texture up: not timed
            const PresentFigures before = WindowPresentFigures();
            for (int k = 0; k < FRAMES; ++k) {
                // A new picture every frame, as the engine draws one.
                std::memset(Screen.pixels, k & 255, size / 2);
                std::memset(Screen.pixels + size / 2, (k * 3) & 255, size - size / 2);
                PresentScreen();
            }
            const PresentFigures after = WindowPresentFigures();
            CloseActiveBackend();
            SetScreenShape(1, false);
            const double present = (after.seconds - before.seconds) / static_cast<double>(after.frames - before.frames);
            const double figures[3] = {present, bareTexture, bareSurface};
            for (int i = 0; i < 3; ++i)
                if (figures[i] > 0 && (best[i] == 0 || figures[i] < best[i])) best[i] = figures[i];
        }
        state.counters["present_us"] = best[0] * 1e6;
        state.counters["bare_texture_us"] = best[1] * 1e6;
        state.counters["bare_surface_us"] = best[2] * 1e6;
        state.counters["ratio"] = best[1] > 0 ? best[0] / best[1] : 0;
        state.counters["threads"] = threads;
    }
    StopFillThreads();
}
BENCHMARK(BM_PresentAgainstBareLoop)
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
