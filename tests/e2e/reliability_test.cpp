// Whole-program runs where something around the run goes wrong: option values that mean
// nothing, archives that cannot be used, recordings that are cut short or would replace
// the file being played, outputs that cannot be written. Each ends with a message that
// says what, and a status that is not success; nothing the run would replace is lost.
#include <cstring>
#include <functional>

#include <sys/stat.h>

#include "run_zav.h"

namespace {

namespace fs = std::filesystem;

struct Reliability : ::testing::Test {
    ScratchDir dir;
    void SetUp() override { WriteRoomArchive(dir.path.string()); }
    // The zone is always `zav` here; a test that needs another one calls RunZav itself. `prefix`
    // carries a command such as `timeout 20` for the run.
    ZavRun Zav(const std::string& args, const std::string& prefix = "") {
        return RunZav(dir.path.string(), "zav -headless " + args, prefix);
    }
    std::vector<std::string> Leftovers(const std::string& prefix) {
        std::vector<std::string> found;
        // rfind with position 0 matches only at the start of a name. A prefix ending in a dot,
        // such as "b.rec.", leaves out b.rec itself and finds just the working files named after
        // it.
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().filename().string());
        return found;
    }
};

TEST_F(Reliability, OptionValuesThatMeanNothingAreUsageErrors) {
    for (const char* args : {"-frames 0", "-frames -5", "-frames abc", "-frames 99999999999999", "-frames 3x",
                             "-frames", "-fps 0", "-fps 100000", "-maxfps -1", "-maxfps 1001", "-scale 0", "-scale 99",
                             "-fps ''", "-res 0", "-res 9", "-res two", "-res"}) {
        const ZavRun run = Zav(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        // The option's name is the text before the first space. For "-frames" alone find gives
        // npos, and substr then takes the whole string. The space after the name in the expected
        // message keeps a longer option's name from matching.
        const std::string option = std::string(args).substr(0, std::string(args).find(' '));
        EXPECT_TRUE(Contains(run.err, "zav: " + option + " ")) << args << "\n" << run.err;
    }
    // Values at the edge of what is refused above must still be taken: -maxfps 0 although -1 is an
    // error, and -res 8 although 9 is.
    const ZavRun fine = Zav("-frames 3 -fps 70 -maxfps 0");
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_TRUE(Contains(fine.out, "Total frames drawn: 3\n")) << fine.out;
    const ZavRun larger = Zav("-frames 3 -res 8 -wide");
    EXPECT_EQ(larger.status, 0) << larger.err;
    EXPECT_TRUE(Contains(larger.out, "Total frames drawn: 3\n")) << larger.out;
}

// Writes an archive of raw entries: name, offset and size as given, data after the header.
void RawArchive(const std::string& path, const std::vector<std::pair<std::string, std::int32_t>>& entries,
                std::int32_t dataSize, std::int32_t offsetShift = 0) {
    // The layout is a 12-byte header (magic, number of entries, offset of the directory), then
    // `dataSize` zero bytes, then the directory with 24 bytes per entry: a 16-byte name, offset
    // and size. Neither the order of the entries nor the sum of their sizes is checked, so that a
    // broken archive can be made.
    Bytes file(ARCHIVE_MAGIC, ARCHIVE_MAGIC + 4);
    PutLe32(file, static_cast<std::int32_t>(entries.size()));
    PutLe32(file, 12 + dataSize);
    file.resize(file.size() + static_cast<std::size_t>(dataSize));
    std::int32_t offset = 12;
    for (const auto& [name, size] : entries) {
        // The name is padded with zeros to 16 bytes; the copy has no bound of its own, so names
        // passed in must not be longer than that.
        char field[16] = {};
        std::memcpy(field, name.data(), name.size());
        file.insert(file.end(), field, field + 16);
        // The shift moves the stated offset but not the data. With a shift of 64, an entry of
        // 20480 bytes claims to run from 76 to 20556, while the data area ends at 20492.
        PutLe32(file, offset + offsetShift);
        PutLe32(file, size);
        offset += size;
    }
    WriteBytes(path, file);
}

TEST_F(Reliability, EveryArchiveProblemIsNamedBeforeTheMissingMathsTables) {
    // The broken archives go into a directory of their own, so the fixture's good one stays usable
    // for the last run of this test.
    const std::string data = dir / "data";
    fs::create_directories(data);
    const std::string archive = data + "/ZAV.DAT";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string problem;
    } cases[] = {
        {"empty", [&] { WriteBytes(archive, {}); }, "is too short for an archive header"},
        {"truncated",
         [&] {
             WriteBytes(archive, {'D', 'T', '1', 0, 1, 0});
         },
         "is too short for an archive header"},
        {"bad magic",
         [&] {
             WriteBytes(archive, Bytes{'D', 'T', '2', 0, 0, 0, 0, 0, 12, 0, 0, 0});
         },
         "does not start with the archive magic DT1"},
        {"unsorted",
         [&] {
             RawArchive(archive, {{"Z.DAT", 0}, {"Y.DAT", 0}, {"MATH.DAT", 20480}}, 20480);
         },
         "has a directory out of name order"},
        {"past the end",
         [&] {
             RawArchive(archive, {{"MATH.DAT", 20480}}, 20480, 64);
         },
         "has an entry MATH.DAT that lies outside its data area"},
        {"directory cut off",
         [&] {
             // The header promises five entries from offset 12, which would take 120 bytes, but
             // the file ends at byte 12.
             WriteBytes(archive, Bytes{'D', 'T', '1', 0, 5, 0, 0, 0, 12, 0, 0, 0});
         },
         "has a directory that runs past the end of the file"},
        {"missing", [&] { fs::remove(archive); }, "cannot be opened: No such file or directory"},
        {"a directory", [&] { fs::create_directories(archive); }, "is a directory"},
        {"a FIFO",
         [&] {
             fs::remove(archive);
             ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0);
         },
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        // The case before may have left a directory or a FIFO under this name. Writing a file over
        // a directory would fail, and opening a FIFO to write would wait for a reader.
        fs::remove_all(archive);
        c.make();
        // A FIFO once blocked the run: the timeout turns that into a failure, not a hang.
        const ZavRun run = Zav("-data data -frames 2", "timeout 20");
        // The fatal error is the same in each case, since no maths tables could be read; only the
        // line on the error stream tells the cases apart.
        EXPECT_EQ(run.status, 252) << c.what;
        EXPECT_TRUE(run.out.ends_with("\nFatal error: Cannot open file MATH.DAT!\n\n")) << c.what << "\n" << run.out;
        EXPECT_TRUE(Contains(run.err, "zav: the archive data/ZAV.DAT " + c.problem)) << c.what << "\n" << run.err;
    }
    const ZavRun noDirectory = Zav("-data nowhere -frames 2");
    EXPECT_EQ(noDirectory.status, 252);
    EXPECT_TRUE(Contains(noDirectory.err, "zav: the archive nowhere/ZAV.DAT cannot be opened")) << noDirectory.err;
    // Without -data the run reads the archive in its working directory, and a good archive must
    // bring no message at all.
    const ZavRun sound = Zav("-frames 2");
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.err, "");
}

TEST_F(Reliability, RecordKeepsTheFileItReplacesUntilTheRunHasEnded) {
    WriteText(dir / "walk.txt", "0 down up\n5 down esc\n");
    ASSERT_EQ(Zav("-script walk.txt -record b.rec").status, 0);
    const std::string recording = ReadText(dir / "b.rec");
    // Esc goes down at frame 5 and that frame still counts, so frames 0 to 5 make six.
    ASSERT_TRUE(Contains(recording, "\nend 6\n")) << recording;

    WriteText(dir / "bad.txt", "0 jump\n");
    fs::create_directories(dir / "data");
    fs::copy_file(dir / "ZAV.DAT", dir / "data/ZAV.DAT");
    fs::copy_file(dir / "ZAV.DAT", dir / "ADD.DAT");
    // The three archives are copies of one file, so this one text serves to check each of them
    // after a refusal.
    const std::string archive = ReadText(dir / "ZAV.DAT");
    struct Case {
        std::string args;
        std::string message;
    } refused[] = {
        {"-script bad.txt -record b.rec", "bad.txt"},
        {"-play b.rec -record b.rec", "refusing to record onto b.rec"},
        {"-timedemo ./b.rec -record b.rec", "refusing to record onto b.rec"},
        {"-script walk.txt -record walk.txt", "refusing to record onto walk.txt"},
        // The archive and the add-ons the run reads are never written over either (-frames
        // keeps a run that is not refused from going on for good).
        {"-frames 2 -record ZAV.DAT", "refusing to record onto ZAV.DAT, which the run reads (the archive)"},
        {"-frames 2 -data data -record data/ZAV.DAT", "refusing to record onto data/ZAV.DAT, which the run reads (-data)"},
        {"-frames 2 -data data -record ./data/../data/ZAV.DAT", "which the run reads (-data)"},
        {"-frames 2 -file ADD.DAT -record ADD.DAT", "refusing to record onto ADD.DAT, which the run reads (-file)"},
        {"-frames 2 -file ZAV.DAT -file ./ADD.DAT -record ADD.DAT", "which the run reads (-file)"},
        {"-frames 2 -framehashes ZAV.DAT", "refusing to write the frame hashes onto ZAV.DAT"},
        {"-frames 2 -file ADD.DAT -framehashes ADD.DAT", "refusing to write the frame hashes onto ADD.DAT"},
        {"-frames 2 -shot ZAV.DAT", "refusing to write the screenshot onto ZAV.DAT"},
        {"-frames 2 -script walk.txt -framehashes walk.txt", "refusing to write the frame hashes onto walk.txt"},
    };
    // Some of the cases spell the same file in two ways, such as ./b.rec and b.rec, so comparing
    // the names as text would not be enough to refuse them. The contents are compared after each
    // run because a refusal that came after the file had been opened for writing would already
    // have lost it.
    for (const Case& c : refused) {
        const ZavRun run = Zav(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.args << "\n" << run.err;
        EXPECT_EQ(ReadText(dir / "b.rec"), recording) << c.args;
        EXPECT_EQ(ReadText(dir / "walk.txt"), "0 down up\n5 down esc\n") << c.args;
        for (const char* file : {"ZAV.DAT", "data/ZAV.DAT", "ADD.DAT"})
            EXPECT_EQ(ReadText(dir / file), archive) << c.args << ": " << file;
    }
    // A run that ends before its first frame (here: no such zone) records nothing: the old
    // recording stays, and no working file is left.
    for (const char* args : {"NOZONE -headless -record b.rec", "zav -headless -file NOFILE.DAT -record b.rec"}) {
        // The first set of arguments names its own zone, so the fixture's Zav, which puts `zav`
        // first, cannot be used.
        const ZavRun failed = RunZav(dir.path.string(), args);
        EXPECT_EQ(failed.status, 252) << args << "\n" << failed.out;
        EXPECT_TRUE(Contains(failed.out, "Fatal error: Cannot open file ")) << args << "\n" << failed.out;
        EXPECT_EQ(ReadText(dir / "b.rec"), recording) << args;
        EXPECT_TRUE(Leftovers("b.rec.").empty()) << args;
    }
    // A run killed before its end leaves the old recording and its own working file, which
    // plays as an incomplete recording.
    const ZavRun killed = Zav("-record b.rec", "timeout -s KILL 1");
    // Nothing in these arguments ends the run, so it is still recording when the signal comes
    // after a second. SIGKILL cannot be caught, so the run gets no chance to put its working file
    // in place or to remove it.
    EXPECT_NE(killed.status, 0);
    EXPECT_EQ(ReadText(dir / "b.rec"), recording);
    const std::vector<std::string> left = Leftovers("b.rec.tmp");
    // This has to stop the test on failure, because the name is used just below.
    ASSERT_EQ(left.size(), 1u);
    const ZavRun replay = Zav("-play " + left[0]);
    EXPECT_EQ(replay.status, 2);
    EXPECT_TRUE(Contains(replay.err, "is incomplete")) << replay.err;
    // Removed by hand, or the last check of this test would find it and blame the finished run.
    fs::remove(dir / left[0]);
    // A finished run replaces the file and leaves nothing else behind.
    ASSERT_EQ(Zav("-frames 4 -record b.rec").status, 0);
    EXPECT_TRUE(Contains(ReadText(dir / "b.rec"), "\nend 4\n"));
    EXPECT_TRUE(Leftovers("b.rec.").empty());
}

TEST_F(Reliability, AnIncompleteRecordingPlaysItsFramesAndFails) {
    WriteText(dir / "walk.txt", "0 down up\n7 down esc\n");
    ASSERT_EQ(Zav("-script walk.txt -record full.rec").status, 0);
    const std::string full = ReadText(dir / "full.rec");
    // Esc at frame 7 gives eight frames, 0 to 7. Cutting the text just before the end line keeps
    // what was recorded for them and takes away only the mark that the recording is whole.
    const std::size_t end = full.find("end 8\n");
    ASSERT_NE(end, std::string::npos) << full;
    WriteText(dir / "cut.rec", full.substr(0, end));
    WriteText(dir / "empty.rec", "# zav recording 1\n");
    WriteText(dir / "nothing.rec", "");
    struct Case {
        const char* file;
        const char* frames;
    } cases[] = {{"cut.rec", "Total frames drawn: 8\n"},
                 {"empty.rec", "Total frames drawn: 0\n"},
                 {"nothing.rec", "Total frames drawn: 0\n"}};
    for (const Case& c : cases) {
        for (const char* option : {"-play", "-timedemo"}) {
            const ZavRun run = Zav(std::string(option) + " " + c.file);
            EXPECT_EQ(run.status, 2) << option << " " << c.file;
            EXPECT_TRUE(Contains(run.out, c.frames)) << c.file << "\n" << run.out;
            EXPECT_TRUE(Contains(run.out, "See you later")) << run.out;
            // The frames are counted and the farewell is printed, but an incomplete recording must
            // give no timing result that could be taken for one of the whole.
            EXPECT_FALSE(Contains(run.out, "timedemo:")) << run.out;
            EXPECT_TRUE(Contains(run.err, std::string("zav: the recording ") + c.file + " is incomplete")) << run.err;
        }
    }
    const ZavRun whole = Zav("-timedemo full.rec");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(Contains(whole.out, "timedemo: 8 frames")) << whole.out;
}

TEST_F(Reliability, OutputsThatCannotBeWrittenEndTheRunWithStatusTwo) {
    // The missing directory fails when the file is created, while /dev/full can be opened and
    // fails only when written to. The run of 400 frames must still draw them all although its
    // hashes cannot be stored.
    for (const char* args : {"-frames 2 -shot nosuchdir/a.png", "-frames 2 -shot /dev/full",
                             "-frames 2 -record /dev/full", "-frames 2 -shot /dev/full -record /dev/full",
                             "-frames 2 -framehashes /dev/full", "-frames 400 -framehashes /dev/full"}) {
        const ZavRun run = Zav(args);
        EXPECT_EQ(run.status, 2) << args;
        // The statistics and the farewell come first, as always.
        const std::string frames = std::string(args).substr(8, std::string(args).find(' ', 8) - 8);
        // The number is cut out of the arguments: "-frames " is 8 characters long, so in "-frames
        // 400 -framehashes" the next space is at 11 and the 3 characters from 8 on are "400".
        EXPECT_TRUE(Contains(run.out, "Total frames drawn: " + frames + "\n")) << args << "\n" << run.out;
        EXPECT_TRUE(Contains(run.out, "See you later")) << args;
        EXPECT_TRUE(Contains(run.err, "zav: ")) << args;
    }
    struct stat st {};
    // Renaming a finished working file over the device would have left a regular file in its
    // place.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));  // written to, never replaced
    const ZavRun fine = Zav("-frames 2 -shot a.png -record a.rec");
    EXPECT_EQ(fine.status, 0) << fine.err;
}

}  // namespace

namespace {

TEST_F(Reliability, RunsWritingOneShotAndOneRecordingAtOnceEachLeaveThemWhole) {
    WriteText(dir / "walk.txt", "0 down up\n0 down left\n9 down esc\n");
    // A run on its own gives the reference. Each of the runs below plays the same script, so
    // whichever finishes last must leave these same bytes.
    ASSERT_EQ(Zav("-script walk.txt -shot ref.png -record ref.rec").status, 0);
    const std::string shot = ReadText(dir / "ref.png"), recording = ReadText(dir / "ref.rec");
    const std::string one = std::string(ZAV_EXE) + " zav -headless -script walk.txt -shot same.png -record same.rec";
    for (int trial = 0; trial < 5; ++trial) {
        // Three runs start in the background of one shell and write to the same two names. A plain
        // `wait` returns 0 whatever the runs returned, so each one stores its status in a file of
        // its own, which is read afterwards. The inner script stands in single quotes, so `$?` and
        // `$i` are left for the inner shell, and the command in `one` must hold no single quote.
        const std::string script = "cd '" + dir.path.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY sh -c '" +
                                   "for i in 1 2 3; do (" + one + " >/dev/null 2>&1; echo $? >status$i) & done; wait'";
        ASSERT_EQ(std::system(script.c_str()), 0);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(ReadText(dir / ("status" + std::to_string(i))), "0\n") << trial;
        EXPECT_EQ(ReadText(dir / "same.png"), shot) << trial;
        EXPECT_EQ(ReadText(dir / "same.rec"), recording) << trial;
    }
    // The dot at the end of the prefix leaves out the finished files, which are meant to stay.
    EXPECT_TRUE(Leftovers("same.png.").empty());
    EXPECT_TRUE(Leftovers("same.rec.").empty());
}

}  // namespace
