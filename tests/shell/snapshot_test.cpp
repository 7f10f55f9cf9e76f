// Snapshot and restore of the whole run, in-process: the demo tour and the DOOR3 walk played
// as `zav ZONE -headless -script FILE` plays them; a snapshot taken before pass N, the run
// taken on a while (and to the other zone), the snapshot restored: every frame from N on is
// the uninterrupted run's.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/play_script.h"
#include "fixtures/scratch.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/snapshot.h"
#include "world/zone.h"

namespace {

std::string ScriptText(const char* file) {
    const Bytes b = ReadBytes(std::string(ZAV_SOURCE_DIR) + "/content/demos/" + file);
    return std::string(b.begin(), b.end());
}

std::uint64_t ScreenHash() {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const std::int64_t size = std::int64_t{ScreenWidth()} * ScreenHeight();
    for (std::int64_t i = 0; i < size; ++i) h = (h ^ Screen.pixels[i]) * 0x100000001b3ull;
    return h;
}

// Plays the script through the zone, calling `between(pass)` before every pass (with the
// number of the pass to come); the hashes of the screen after each pass, by pass number
// (a pass played again after a restore overwrites its entry and is counted in `replayed`).
struct Played {
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint64_t> replayed;  // the passes drawn after a restore, in order
    bool restored = false;
};

Played Play(const std::string& zone, const std::string& script, std::int32_t fps,
            const std::function<bool(std::int64_t)>& between) {
    Played played;
    ScriptHooks calls;
    if (between)
        calls.before = [&](std::int64_t pass) {
            if (between(pass)) played.restored = true;
        };
    calls.after = [&played](std::int64_t pass) {
        if (pass < 0) return;
        const auto at = static_cast<std::size_t>(pass);
        if (played.hashes.size() <= at) played.hashes.resize(at + 1);
        played.hashes[at] = ScreenHash();
        if (played.restored) played.replayed.push_back(played.hashes[at]);
    };
    PlayScript(zone, script, calls, fps);
    return played;
}

struct Case {
    const char* name;
    const char* zone;
    const char* script;
    std::int64_t snapshotAt;  // the pass before which the snapshot is taken
    std::int64_t runOn;       // passes played on before the restore
    bool otherZone;           // the player goes to the other zone (key 1 or 2) before the restore
    std::int32_t fps = 35;    // the headless frame rate: above 35 the world ticks by the clock
};

class SnapshotRestore : public ::testing::TestWithParam<Case> {};

const std::vector<std::uint64_t>& Uninterrupted(const Case& c) {
    static std::map<std::pair<std::string, std::int32_t>, std::vector<std::uint64_t>> runs;
    std::vector<std::uint64_t>& kept = runs[{c.zone, c.fps}];
    if (kept.empty()) kept = Play(c.zone, ScriptText(c.script), c.fps, {}).hashes;
    return kept;
}

TEST_P(SnapshotRestore, ContinuesAsTheUninterruptedRun) {
    if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
    const Case& c = GetParam();
    const std::vector<std::uint64_t>& whole = Uninterrupted(c);
    ASSERT_GT(static_cast<std::int64_t>(whole.size()), c.snapshotAt + c.runOn);

    std::optional<Snapshot> snapshot;
    std::string zoneBeforeRestore;
    const std::uint8_t key = std::string(c.zone) == "ZAV.ZON" ? KEY_2 : KEY_1;
    const Played played = Play(c.zone, ScriptText(c.script), c.fps, [&](std::int64_t pass) {
        if (!snapshot && pass == c.snapshotAt) {
            snapshot = TakeSnapshot();
            return false;
        }
        if (!snapshot || !zoneBeforeRestore.empty()) return false;
        if (c.otherZone && pass == c.snapshotAt + 1) KeyboardKeyChange(key, true);
        if (c.otherZone && pass == c.snapshotAt + 3) KeyboardKeyChange(key, false);
        if (pass == c.snapshotAt + c.runOn) {
            zoneBeforeRestore = world.loadedZoneEntry;
            RestoreSnapshot(*snapshot);
            return true;
        }
        return false;
    });
    ASSERT_FALSE(zoneBeforeRestore.empty()) << "the run ended before the restore";
    if (c.otherZone) { EXPECT_NE(zoneBeforeRestore, c.zone) << "the player never went to the other zone"; }
    // Every pass from the snapshot's on, as the uninterrupted run drew it.
    ASSERT_EQ(played.replayed.size() + static_cast<std::size_t>(c.snapshotAt), whole.size());
    for (std::size_t i = 0; i < played.replayed.size(); ++i) {
        ASSERT_EQ(played.replayed[i], whole[static_cast<std::size_t>(c.snapshotAt) + i])
            << "pass " << c.snapshotAt + static_cast<std::int64_t>(i) << " after the restore";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SnapshotRestore,
                         ::testing::Values(Case{"TourAtTheStart", "ZAV.ZON", "tour.txt", 0, 30, false},
                                           Case{"TourEarly", "ZAV.ZON", "tour.txt", 97, 150, false},
                                           Case{"TourMiddle", "ZAV.ZON", "tour.txt", 800, 211, false},
                                           Case{"TourLate", "ZAV.ZON", "tour.txt", 1500, 300, false},
                                           Case{"TourFromTheOtherZone", "ZAV.ZON", "tour.txt", 640, 40, true},
                                           Case{"DoorWalkEarly", "DOOR3.ZON", "door3.txt", 45, 100, false},
                                           Case{"DoorWalkMiddle", "DOOR3.ZON", "door3.txt", 600, 170, false},
                                           Case{"DoorWalkFromTheOtherZone", "DOOR3.ZON", "door3.txt", 350, 40, true},
                                           Case{"TourTickingByTheClock", "ZAV.ZON", "tour.txt", 701, 150, false, 70},
                                           Case{"DoorWalkTickingByTheClockFromTheOtherZone", "DOOR3.ZON", "door3.txt",
                                                501, 60, true, 70}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
