// zav from start-up to its end: the console texts, the fatal path and the exit status.
#include <regex>

#include "run_zav.h"

namespace {

// This text is pasted unescaped into a regular expression below. The dot in the version then
// matches any character, which does no harm, but a bracket, plus or question mark added here would
// need escaping there.
const char* const BANNER =
    "\n"
    "                       ╔══════════════════════════════════╗\n"
    "                       ║             Zavorakt             ║\n"
    "                       ║           version 0.63           ║\n"
    "                       ╠══════════════════════════════════╣\n"
    "                       ║  a real-time 3D engine and demo  ║\n"
    "                       ╚══════════════════════════════════╝\n";

}  // namespace

// In a directory without ZAV.DAT (the program copied there, so that its own directory
// holds none either) the maths tables are missing.
TEST(Startup, WithoutAnArchiveTheMathsTablesAreMissing) {
    ScratchDir dir;
    const std::string zav = dir / "zav";
    std::filesystem::copy_file(ZAV_EXE, zav);
    // Run without arguments and as an explicit headless run; both must print the same text and end
    // with the same status.
    for (const char* args : {"", "ZAV -headless"}) {
        const ZavRun run = RunIn(dir.path.string(), zav, args);
        EXPECT_EQ(run.status, 252) << args;
        // The whole output has to match, so any extra line fails the test. Only the memory figure
        // may vary from run to run.
        const std::regex expected(std::string(BANNER) +
                                  "\nMemory available: [0-9]+K\n"
                                  "Loading ZAV\\.ZON\\.\\.\\.\n"
                                  "\nFatal error: Cannot open file MATH\\.DAT!\n\n");
        EXPECT_TRUE(std::regex_match(run.out, expected)) << args << "\n" << run.out;
    }
}

TEST(Startup, HelpAndVersion) {
    ScratchDir dir;
    // The directory holds no archive, so success here also shows that neither option needs one.
    ZavRun run = RunZav(dir.path.string(), "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "zav 0.63\n");
    run = RunZav(dir.path.string(), "--help -headless");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out, "usage: zav [ZONE] [options]"));
}

TEST(Startup, AZoneNameThatDoesNotFitIsRefused) {
    ScratchDir dir;
    // With the four characters of .ZON the name comes to 256, one more than the 255 the message
    // mentions. Standard output stays empty, so the refusal comes before the banner.
    const ZavRun run = RunZav(dir.path.string(), std::string(252, 'a') + " -headless");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, "255 characters")) << run.err;
}

TEST(Startup, AnOptionFirstIsTheZoneName) {
    ScratchDir dir;
    // With an archive present the maths tables are found, and the fatal error is about the zone's
    // own file instead.
    WriteRoomArchive(dir.path.string());
    const ZavRun run = RunZav(dir.path.string(), "-timer 50 -headless");
    EXPECT_EQ(run.status, 252);
    EXPECT_TRUE(Contains(run.out, "Loading -TIMER.ZON...\n"));
    EXPECT_TRUE(Contains(run.out, "\nFatal error: Cannot open file -TIMER.ZON!\n\n")) << run.out;
}

TEST(Startup, FramesThenStatistics) {
    ScratchDir dir;
    // The archive goes in a subdirectory and not in the working directory, so that it is -data
    // that leads to it.
    const std::string data = dir / "data";
    std::filesystem::create_directory(data);
    WriteRoomArchive(data);
    const ZavRun run = RunZav(dir.path.string(), "zav -headless -frames 35 -data " + data);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Loading ZAV.ZON...\n"));
    // 35 frames at the virtual 35 a second take one second.
    EXPECT_TRUE(Contains(run.out, "\nTotal frames drawn: 35\nFrame rate: 35.000 fps.\n\n\nSee you later...\n"))
        << run.out;
}

// Without -data the archive is looked for in the working directory, then beside the program.
TEST(Startup, TheArchiveBesideTheProgram) {
    ScratchDir dir;
    const std::string bin = dir / "bin";
    // The working directory is left without an archive, so the search has to go on to the
    // program's own directory.
    const std::string work = dir / "work";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(ZAV_EXE, bin + "/zav");
    WriteRoomArchive(bin);
    const ZavRun run = RunIn(work, bin + "/zav", "ZAV -headless -frames 2");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 2\n")) << run.out;
}

TEST(Startup, CtrlCEndsLikeEsc) {
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    // timeout sends the interrupt after 2 seconds, and --preserve-status passes on the program's
    // own exit status instead of 124. A zero therefore means that the program handled the signal
    // and ended normally, as an unhandled one would give 130.
    const ZavRun run = RunZav(dir.path.string(), "zav -headless", "timeout --preserve-status -s INT 2");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "See you later...")) << run.out;
}

TEST(Startup, NoDisplayPlaysTheTour) {
    ScratchDir dir;
    // The last event is at frame 9 and frames count from 0, so the tour draws 10 frames.
    WriteRoomArchive(dir.path.string(), "# the tour\n3 down up\n9 up up\n");
    const ZavRun run = RunZav(dir.path.string(), "");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "no display")) << run.err;
    EXPECT_TRUE(Contains(run.err, "zav-tour.png")) << run.err;
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 10\n")) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "zav-tour.png"));
}

TEST(Startup, WithoutATourTheRunLastsThirtySeconds) {
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    // Neither a tour nor -frames sets the length here, so the default applies: 30 seconds at 35
    // frames a second is 1050 frames.
    const ZavRun run = RunZav(dir.path.string(), "");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: 1050\nFrame rate: 35.000 fps.\n")) << run.out;
}
