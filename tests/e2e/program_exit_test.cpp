// The program itself ends a bad zone with the fatal message and the error's exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "zavtool/content_build.h"

namespace {

// Runs the built program on small archives, each with one zone that is sound or spoiled by a
// single edit, and checks how it ends. RunZav puts the archive into a directory of its own, points
// the program at it with -data and collects status and printed text. The test then looks for the
// message that FatalMessage builds from the same code and name.
struct ProgramRun {
    int status;
    std::string output;
};

ProgramRun RunZav(const fixture::Archive& archive, const char* zone) {
    const std::filesystem::path dir = std::filesystem::path(archive.path()).replace_extension("dir");
    std::filesystem::create_directories(dir);
    archive.WriteTo((dir / "ZAV.DAT").string());
    const std::string command =
        std::string(ZAV_EXE) + " " + zone + " -headless -frames 2 -data " + dir.string() + " 2>&1";
    // A pipe that can't be opened and a program ended by a signal both give -1, which no case can
    // match, since the expected value is masked to 0 to 255.
    ProgramRun run{-1, {}};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove_all(dir);
    return run;
}

TEST(ProgramExit, BadZonesEndWithTheirFatalError) {
    struct Case {
        const char* what;
        std::function<void(ZoneFile&)> edit;
        std::int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {"good zone", [](ZoneFile&) {}, 0, nullptr},
        {"wall of length 0", [](ZoneFile& z) { z.points[1] = z.points[0]; }, ERR_FORMAT, "BAD.ZON"},
        {"missing picture", [](ZoneFile& z) { z.walls[0].middleTexture = ZoneName::from("GONE"); }, ERR_OPEN,
         "GONE.PIC"},
        {"object outside", [](ZoneFile& z) { z.points[4].y = -5; }, ERR_NOT_FOUND, "Region"},
    };
    for (const Case& c : cases) {
        fixture::Archive archive;
        archive.Add("MATH.DAT", MathFileBytes());
        ZoneFile zone = fixture::RoomZone();
        c.edit(zone);
        archive.AddZone("BAD.ZON", zone);
        const ProgramRun run = RunZav(archive, "bad");
        // An exit status carries only the low eight bits of the code, so -4 would come back as
        // 252.
        EXPECT_EQ(run.status, c.code & 255) << c.what << "\n" << run.output;
        if (c.code) {
            EXPECT_NE(run.output.find(FatalMessage(c.code, c.name)), std::string::npos) << c.what << run.output;
        }
    }
}

}  // namespace
