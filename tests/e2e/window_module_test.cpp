// The window is a module (zav-sdl.so beside zav) opened only when a window is wanted:
// headless and tool runs never load SDL's libraries, and a zav without the module runs
// headless, as it does without a display.
#include "run_zav.h"

namespace {

// The shared objects the dynamic loader opened for a run, from its own trace.
std::string LoadedLibraries(const ZavRun& run) {
    std::string found;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
        if (Contains(line, "file=")) found += line + "\n";
    return found;
}

}  // namespace

TEST(WindowModule, HeadlessAndToolRunsLoadNoSdl) {
    ScratchDir dir;
    std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT");
    const ZavRun game = RunZav(dir.path.string(), "ZAV -headless -frames 3", "LD_DEBUG=files");
    const ZavRun tool = RunIn(dir.path.string(), ZAVTOOL_EXE, "dat list ZAV.DAT", "LD_DEBUG=files");
    for (const ZavRun* run : {&game, &tool}) {
        EXPECT_EQ(run->status, 0) << run->err.substr(0, 2000);
        const std::string libraries = LoadedLibraries(*run);
        EXPECT_TRUE(Contains(libraries, "libstdc++")) << "the loader's trace is read:\n" << libraries;
        EXPECT_FALSE(Contains(libraries, "SDL")) << libraries;
        EXPECT_FALSE(Contains(libraries, "zav-sdl")) << libraries;
    }
}

TEST(WindowModule, WithoutTheModuleTheRunGoesHeadless) {
    ScratchDir dir;
    const std::string zav = dir / "zav";
    std::filesystem::copy_file(ZAV_EXE, zav);
    std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT");
    const ZavRun run = RunIn(dir.path.string(), zav, "ZAV -frames 3 -framehashes frames.hashes");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "zav: no display (cannot load the window module: ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "zav-sdl.so")) << run.err;
    EXPECT_TRUE(Contains(run.err, "); running headless")) << run.err;
    EXPECT_EQ(CountOf(ReadText(dir / "frames.hashes"), "\n"), 3u) << "the run went on headless";
}
