// The second baseline (bench/fixtures/baseline2, built as BASELINE2.DAT): the demo's zones
// as they stood before they became a game, with their tour and DOOR3 walk. Nothing in them
// uses the game's own behaviours, so every frame of both walks keeps the hashes recorded
// when they were frozen, at the standard screen and at larger, widened ones.
#include "run_zav.h"

namespace {

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    return h;
}

struct Walk {
    const char* zone;
    const char* script;
    const char* args;
    std::size_t frames;   // lines of the frame-hash file
    std::uint64_t hash;   // of the whole frame-hash file
};

}  // namespace

TEST(Baseline2, TheFrozenWalksKeepTheirFrameHashes) {
    const std::string dat = std::string(ZAV_BINARY_DIR) + "/baseline2/BASELINE2.DAT";
    const std::string demos = std::string(ZAV_SOURCE_DIR) + "/bench/fixtures/baseline2/demos/";
    if (!std::filesystem::exists(dat)) GTEST_SKIP() << "no baseline2/BASELINE2.DAT in the build tree";
    ScratchDir dir;
    std::filesystem::copy_file(dat, dir / "ZAV.DAT");
    const Walk walks[] = {
        {"ZAV", "tour.txt", "", 1945, 13296507087753177082u},
        {"ZAV", "tour.txt", "-res 2 -wide -threads 4", 1945, 15830279978542223831u},
        {"DOOR3", "door3.txt", "", 1200, 18111265710808393422u},
        {"DOOR3", "door3.txt", "-res 4 -threads 3", 1200, 6725293943358870101u},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(std::string(w.zone) + " " + w.args);
        std::filesystem::remove(dir / "frames.hashes");
        const ZavRun run = RunZav(dir.path.string(), std::string(w.zone) + " -headless -script '" + demos + w.script +
                                                         "' -framehashes frames.hashes " + w.args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string hashes = ReadText(dir.path.string() + "/frames.hashes");
        EXPECT_EQ(CountOf(hashes, "\n"), w.frames);
        EXPECT_EQ(Fnv1a(hashes), w.hash);
    }
}
