// -threads N: every frame's screen is the same whatever the number of fill threads, at
// the standard screen and at larger ones, widened or not; a bad N is a usage error.
#include "run_zav.h"

namespace {

struct Threads : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    void SetUp() override { std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT"); }

    // The frame hashes of a run of the demo's script for `zone`, with `args`.
    std::string Hashes(const std::string& zone, const std::string& script, const std::string& args) {
        const std::string file = d + "/frames.hashes";
        std::filesystem::remove(file);
        const ZavRun run = RunZav(d, zone + " -headless -frames 400 -script '" + std::string(ZAV_SOURCE_DIR) +
                                         "/content/demos/" + script + "' -framehashes frames.hashes " + args);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        return ReadText(file);
    }
};

}  // namespace

TEST_F(Threads, EveryFrameIsTheSameWithAnyNumberOfThreads) {
    // The standard screen and the larger ones, each also widened: a view too small to be
    // worth handing over, strips of a view whose width is not a multiple of a cache line,
    // and the most strips.
    const std::vector<std::string> screens = {"", "-wide", "-res 2", "-res 2 -wide", "-res 4", "-res 4 -wide"};
    for (const auto& [zone, script] : {std::pair{"ZAV", "tour.txt"}, std::pair{"DOOR3", "door3.txt"}}) {
        for (const std::string& screen : screens) {
            const std::string one = Hashes(zone, script, screen + " -threads 1");
            ASSERT_EQ(CountOf(one, "\n"), 400u) << zone << " " << screen;
            for (const char* n : {"2", "3", "8", "16"})
                EXPECT_EQ(Hashes(zone, script, screen + " -threads " + n), one)
                    << zone << " " << screen << " -threads " << n;
        }
    }
}

TEST_F(Threads, ACountOutsideOneToSixteenIsAUsageError) {
    for (const char* value : {"0", "17", "-1", "two", "4x"}) {
        const ZavRun run = RunZav(d, std::string("ZAV -headless -frames 1 -threads ") + value);
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_TRUE(Contains(run.err, "-threads takes a whole number from 1 to 16")) << value << ": " << run.err;
    }
    const ZavRun missing = RunZav(d, "ZAV -headless -frames 1 -threads");
    EXPECT_EQ(missing.status, 2) << missing.err;
    EXPECT_TRUE(Contains(RunZav(d, "--help").out, "-threads N")) << "the option is in --help";
}
