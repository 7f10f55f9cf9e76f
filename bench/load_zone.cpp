// LoadZone for the demo zone and for a generated zone at the scale limits: 20000 walls,
// 5000 regions and 500 objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/fixtures/world.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "world/zone.h"

namespace {

// `rooms` square rooms in rows of 100, each with four walls and the first `objects` with
// an object standing in it; textures shared among a few names.
ZoneFile GeneratedZone(int rooms, int objects) {
    ZoneFile zone;
    for (int i = 0; i < rooms; ++i) {
        const std::int32_t x = (i % 100) * 40, y = (i / 100) * 40;
        const std::int16_t region = fixture::AddRoom(zone, x, y, x + 32, y + 32);
        zone.regions[region].floorTexture = ZoneName::from(i % 2 ? "FLOOR" : "STONE");
        zone.regions[region].ceilingTexture = ZoneName::from("STONE");
        for (std::size_t w = zone.walls.size() - 4; w < zone.walls.size(); ++w)
            zone.walls[w].middleTexture = ZoneName::from(w % 3 ? "STONE" : "FLOOR");
        if (i < objects) fixture::AddObject(zone, x + 16, y + 16);
    }
    fixture::AddView(zone, 0);
    zone.trailer = fixture::RoomZone().trailer;
    return zone;
}

struct BenchArchive {
    fixture::Archive archive;
    std::string zoneName;
    bool demo = false;
};

void LoadLoop(benchmark::State& state, fixture::Archive& archive, const char* zone) {
    fixture::Engine engine(archive);
    for (auto _ : state) LoadZone(zone);
    state.counters["walls"] = world.walls.count;
    state.counters["regions"] = world.regions.count;
    state.counters["objects"] = world.objects.count;
}

// The start zone of the benchmarks' baseline (bench/fixtures/baseline, built into
// BASELINE.DAT), so that the figure compares across changes of the demo's own content.
void BM_LoadDemoZone(benchmark::State& state) {
    const std::filesystem::path dat = std::filesystem::path(ZAV_BINARY_DIR) / "baseline" / "BASELINE.DAT";
    if (std::filesystem::exists(dat) && ArchiveOpen(dat.c_str()) && ArchiveEntrySize("ZAV.ZON") > 0) {
        EngineParts parts;
        parts.closeArchive = true;  // opened above
        parts.mathTables = MathTables::LEFT;
        parts.viewWidth = 320;
        parts.viewHeight = 200;
        EngineScope engine(std::move(parts));
        for (auto _ : state) LoadZone("ZAV.ZON");
        state.counters["walls"] = world.walls.count;
        state.counters["regions"] = world.regions.count;
        state.counters["objects"] = world.objects.count;
        state.SetLabel("BASELINE.DAT");
        return;
    }
    // No demo archive built: a zone of the demo's size.
    fixture::Archive archive;
    archive.Add("STONE.PIC", fixture::PictureBytes(64, 64));
    archive.Add("FLOOR.PIC", fixture::PictureBytes(64, 64));
    archive.AddZone("DEMO.ZON", GeneratedZone(40, 8));
    LoadLoop(state, archive, "DEMO.ZON");
    state.SetLabel("demo-sized");
}

void BM_LoadLargeZone(benchmark::State& state) {
    fixture::Archive archive;
    archive.Add("STONE.PIC", fixture::PictureBytes(64, 64));
    archive.Add("FLOOR.PIC", fixture::PictureBytes(64, 64));
    archive.AddZone("LARGE.ZON", GeneratedZone(5000, 500));
    LoadLoop(state, archive, "LARGE.ZON");
}

}  // namespace

BENCHMARK(BM_LoadDemoZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeZone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
