// The zone builder on the baseline's zone sources (bench/fixtures/baseline/zones, so the
// figures compare across changes of the demo's own content): the source to the zone
// file's bytes, as `zavtool zone build` makes them; and the editor's whole step, from an
// edited source to its view (build with the engine's refusals checked, load in place,
// draw 640 x 400), and the editor's check.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "editapi/editapi.h"
#include "zavtool/byte_io.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace {

const std::filesystem::path BASELINE = std::filesystem::path(ZAV_SOURCE_DIR) / "bench" / "fixtures" / "baseline";

std::string Source(const char* stem) {
    const Bytes b = ReadFileBytes((BASELINE / "zones" / (std::string(stem) + ".toml")).string());
    return std::string(b.begin(), b.end());
}

void BuildLoop(benchmark::State& state, const char* stem) {
    const std::string text = Source(stem);
    std::size_t bytes = 0;
    for (auto _ : state) {
        ZoneSourceMap places;
        const Bytes built = WriteZoneFile(BuildZoneSource(text, std::string("zones/") + stem + ".toml", &places));
        bytes = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_BuildZoneSource_Zav(benchmark::State& state) { BuildLoop(state, "zav"); }
void BM_BuildZoneSource_Door3(benchmark::State& state) { BuildLoop(state, "door3"); }
BENCHMARK(BM_BuildZoneSource_Zav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildZoneSource_Door3)->Unit(benchmark::kMillisecond);

// The editor's engine on the baseline's archive; none (the benchmark skipped) without it.
EditEngine* StartBaselineEngine(benchmark::State& state) {
    const std::filesystem::path dat = std::filesystem::path(ZAV_BINARY_DIR) / "baseline" / "BASELINE.DAT";
    EditEngine* engine = StartEditEngine(dat.string());
    if (!engine) state.SkipWithError("no BASELINE.DAT");
    return engine;
}

// An edit reaching the editor's view: each pass a source that differs from the last (a
// height changed), built, loaded in place and drawn.
void BM_EditToView(benchmark::State& state) {
    EditEngine* engine = StartBaselineEngine(state);
    if (!engine) return;
    const std::string text = Source("zav");
    std::vector<std::uint8_t> rgba(640 * 400 * 4);
    int pass = 0;
    for (auto _ : state) {
        const std::string edited = "# edit " + std::to_string(pass++) + "\n" + text;
        const EditBuild b = BuildEditZone(*engine, "ZAV", edited);
        if (!b.ok || !LoadEditZone(*engine)) {
            state.SkipWithError("the baseline's zone does not build");
            break;
        }
        DrawEditView(*engine, EditStartPose(*engine).value_or(EditPose{}), 640, 400, rgba.data());
    }
    StopEditEngine(engine);
}
BENCHMARK(BM_EditToView)->Unit(benchmark::kMillisecond);

void BM_EditCheck(benchmark::State& state) {
    EditEngine* engine = StartBaselineEngine(state);
    if (!engine) return;
    const std::string text = Source("zav");
    for (auto _ : state) benchmark::DoNotOptimize(CheckEditZone(*engine, "ZAV", text).size());
    StopEditEngine(engine);
}
BENCHMARK(BM_EditCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
