// The fill threads: what handing a view to the pool costs, and what share of a tour
// frame stays on the calling thread (the traversal, the ticks, the present) when the
// filling is taken out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/fatal.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "render/fill.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/inputfeed.h"
#include "shell/options.h"
#include "shell/script.h"
#include "shell/timing.h"

namespace {

// One view handed to the pool and taken back with nothing to fill: the hand-over alone.
void BM_HandOver(benchmark::State& state) {
    StartFillThreads(static_cast<std::int32_t>(state.range(0)));
    RunRecorder& recorder = *FillRecorder();
    for (auto _ : state) {
        BeginRecording(recorder, 1280, 0);
        FillRecordedRuns(recorder);
    }
    StopFillThreads();
}
BENCHMARK(BM_HandOver)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The demo tour played in this process, its runs recorded and filled on the calling thread:
// the frame time, and the share of it spent outside the filling. Argument: the screen's
// scale (-res N).
void BM_TourTraversalShare(benchmark::State& state) {
    const auto res = static_cast<std::int32_t>(state.range(0));
    // The frozen baseline content where it is built (as bench/run times), else the demo's.
    std::string archive = std::string(ZAV_BINARY_DIR) + "/baseline/BASELINE.DAT";
    std::string tour = std::string(ZAV_SOURCE_DIR) + "/bench/fixtures/baseline/demos/tour.txt";
    if (!std::filesystem::exists(archive) || !std::filesystem::exists(tour)) {
        archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
        tour = std::string(ZAV_SOURCE_DIR) + "/content/demos/tour.txt";
    }
    if (!std::filesystem::exists(archive) || !std::filesystem::exists(tour)) {
        state.SkipWithError("needs BASELINE.DAT or ZAV.DAT in the build tree and its tour script");
        return;
    }
    std::ifstream in(tour);
    std::stringstream text;
    text << in.rdbuf();
    const ScriptParse parsed = ParseScript(text.str());
    for (auto _ : state) {
        char program[] = "zav";
        char* args[] = {program, nullptr};
        SetCommandLine(1, args);
        SetScreenShape(res, false);
        SetActiveBackend(OpenHeadlessBackend());
        UseVirtualTime(35);
        std::memset(keyState, 0, sizeof keyState);
        controls.quitRequested = 0;
        EngineStart start;
        start.archive = archive;
        start.zone = "ZAV.ZON";
        start.feed.source = FEED_SCRIPT;
        start.feed.script = parsed.events;
        double seconds = 0;
        std::int64_t frames = 0;
        FillTiming fill;
        try {
            StartPlatformAndEngine(start);
            StartFillThreads(1, true);
            MeasureFillTime(true);
            const auto begin = std::chrono::steady_clock::now();
            while (RunFrame(FrameHooks{})) {}
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            frames = FramesRun();
            fill = FillTimes();
            MeasureFillTime(false);
            StopPlatformAndEngine();
        } catch (const FatalErrorException& e) {
            MeasureFillTime(false);
            StopPlatformAndEngineAfterFatalError();
            state.SkipWithError(e.message().c_str());
        }
        CloseActiveBackend();
        SetScreenShape(1, false);
        const double fillSeconds = static_cast<double>(fill.nanoseconds) * 1e-9;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["frame_us"] = frames ? seconds * 1e6 / static_cast<double>(frames) : 0;
        state.counters["fill_us"] = frames ? fillSeconds * 1e6 / static_cast<double>(frames) : 0;
        state.counters["runs_per_view"] =
            fill.views ? static_cast<double>(fill.runs) / static_cast<double>(fill.views) : 0;
        state.counters["serial_share"] = seconds > 0 ? (seconds - fillSeconds) / seconds : 0;
    }
}
BENCHMARK(BM_TourTraversalShare)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
