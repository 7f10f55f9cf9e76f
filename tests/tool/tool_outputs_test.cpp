// zavtool under concurrency and failing outputs: every command that writes, run two or
// three at once many times, ends each run with a correct file or an error (never a lost
// entry or a short file), and every command whose file or standard output cannot be
// written (a full device, a missing directory) says so and ends with status 2.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/maintenance.h"
#include "fixtures/scratch.h"

namespace {

namespace fs = std::filesystem;

// Runs the commands at once through the shell; their exit statuses, in order.
std::vector<int> RunTogether(const fs::path& dir, const std::vector<std::string>& commands) {
    // Each command becomes a background subshell that writes its output to out<i> and its exit
    // status to status<i>. For two commands the script reads (first >'out0' 2>&1; echo $?
    // >'status0') & (second ...) & wait, with full paths. The index in the file names keeps the
    // runs from writing over each other's results, and single quotes around the paths mean that
    // dir must not contain one itself.
    std::string script;
    for (std::size_t i = 0; i < commands.size(); ++i)
        script += "(" + commands[i] + " >'" + (dir / ("out" + std::to_string(i))).string() + "' 2>&1; echo $? >'" +
                  (dir / ("status" + std::to_string(i))).string() + "') & ";
    // Without the wait the shell could return while commands still run, and the status files would
    // be read too early.
    script += "wait";
    ::Run(script);
    std::vector<int> statuses;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Bytes b = ReadBytes((dir / ("status" + std::to_string(i))).string());
        // An empty status file gives -1, which no shell exit status equals, so it fails a
        // comparison with 0 or 2. std::stoi stops at the newline that echo adds.
        statuses.push_back(b.empty() ? -1 : std::stoi(std::string(b.begin(), b.end())));
    }
    return statuses;
}

// Gives a full shell command for RunTogether and ::Run, while Zavtool takes the arguments alone.
// Only the program's path is quoted here, so callers quote the paths in their arguments with Q or
// Quote.
std::string Tool(const std::string& arguments) { return std::string("'") + ZAVTOOL_EXE + "' " + arguments; }

std::string DemoArchive() { return std::string(ZAV_BINARY_DIR) + "/ZAV.DAT"; }

// Sources of every kind, dumped from the demo archive.
struct Sources : ::testing::Test {
    ScratchDir dir;
    std::string Q(const std::string& name) const { return Quote(dir / name); }
    // The order matters: the dumps and the picture export read the files extracted into e, and
    // later tests read the dumps and brick.png. An ASSERT that fails here keeps the test body from
    // running on missing sources.
    void SetUp() override {
        fs::create_directories(dir.path / "e");
        ASSERT_EQ(Zavtool("dat extract " + Quote(DemoArchive()) + " ZAV.ZON ZAV.PAL BRICK.PIC -o " + Q("e")).status, 0);
        std::vector<ArchiveMember> members;
        ASSERT_TRUE(ReadArchiveFile(DemoArchive(), members).ok());
        // The first texture in the archive serves, whatever its name, so no entry name is fixed
        // here. The member keeps its path relative to the scratch directory, as Q expects.
        for (const ArchiveMember& m : members)
            if (m.name.ends_with(".TEX")) {
                WriteBytes(dir / ("e/" + m.name), m.data);
                texture = "e/" + m.name;
                break;
            }
        ASSERT_FALSE(texture.empty());
        ASSERT_EQ(Zavtool("zone dump " + Q("e/ZAV.ZON") + " -o " + Q("zone.toml")).status, 0);
        ASSERT_EQ(Zavtool("tex dump " + Q(texture) + " -o " + Q("tex.toml")).status, 0);
        ASSERT_EQ(Zavtool("pal dump " + Q("e/ZAV.PAL") + " -o " + Q("pal.toml")).status, 0);
        ASSERT_EQ(
            Zavtool("pic export " + Q("e/BRICK.PIC") + " --palette " + Q("e/ZAV.PAL") + " -o " + Q("brick.png")).status,
            0);
    }
    // Every command that writes a file, writing to OUT.
    std::vector<std::string> FileWriters(const std::string& out) const {
        // Each command must end with its -o option, because the concurrency test cuts the command
        // at the last " -o " to give it another output file.
        return {
            "zone build " + Q("zone.toml") + " -o " + out,
            "tex build " + Q("tex.toml") + " -o " + out,
            "pal build " + Q("pal.toml") + " -o " + out,
            "pic import " + Q("brick.png") + " --palette " + Q("e/ZAV.PAL") + " -o " + out,
            "pic export " + Q("e/BRICK.PIC") + " --palette " + Q("e/ZAV.PAL") + " -o " + out,
            "math -o " + out,
            "zone dump " + Q("e/ZAV.ZON") + " -o " + out,
            "tex dump " + Q(texture) + " -o " + out,
            "pal dump " + Q("e/ZAV.PAL") + " -o " + out,
            "map " + Q("e/ZAV.ZON") + " --archive " + Quote(DemoArchive()) + " -o " + out,
        };
    }
    std::string texture;
};

TEST_F(Sources, EveryWriterRunThreeAtOnceLeavesOneWholeFile) {
    for (const std::string& command : FileWriters(Q("ref"))) {
        // One run on its own gives the bytes that the three concurrent runs must produce.
        ASSERT_EQ(Zavtool(command).status, 0) << command;
        const Bytes reference = ReadBytes(dir / "ref");
        fs::remove(dir / "ref");
        // For example "math -o 'dir/ref'" is cut after "math" and becomes "math -o 'dir/same'", so
        // all else in the command stays as in the reference run.
        std::string same = command.substr(0, command.rfind(" -o ")) + " -o " + Q("same");
        for (int trial = 0; trial < 6; ++trial) {
            // Removing the old result means that a correct file found after the runs was written
            // in this trial and not left from the one before.
            fs::remove(dir / "same");
            const std::vector<int> statuses = RunTogether(dir.path, {Tool(same), Tool(same), Tool(same)});
            EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0})) << same;
            EXPECT_EQ(ReadBytes(dir / "same"), reference) << same;
        }
        // A run that wrote through a temporary file must also have renamed or removed it, so no
        // name in the output's directory may contain ".tmp" once the trials are over.
        for (const auto& e : fs::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(Sources, EveryWriterThatCannotWriteSaysSoWithStatusTwo) {
    // The two targets fail at different points. /dev/full can be opened but refuses each write
    // with a "no space" error, perhaps only when buffers are flushed, while nowhere/x cannot be
    // created because its directory does not exist.
    for (const std::string& out : {std::string("/dev/full"), Q("nowhere/x")})
        for (const std::string& command : FileWriters(out)) {
            RunResult r = Zavtool(command);
            EXPECT_EQ(r.status, 2) << command << "\n" << r.output;
            EXPECT_NE(r.output.find("zavtool: "), std::string::npos) << command;
        }
    // Archive writers.
    for (const std::string& command : std::vector<std::string>{
             "dat create /dev/full", "dat create " + Q("nowhere/A.DAT"), "dat add /dev/full " + Q("brick.png"),
             "dat add " + Q("nowhere/A.DAT") + " " + Q("brick.png"), "dat delete /dev/full X",
             "dat extract " + Quote(DemoArchive()) + " MATH.DAT -o " + Q("nowhere"),
             "build " + Q("e") + " -o /dev/full", "build " + Q("e") + " -o " + Q("nowhere/ZAV.DAT")}) {
        RunResult r = Zavtool(command);
        EXPECT_EQ(r.status, 2) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("zavtool: "), std::string::npos) << command;
    }
    // Standard output.
    for (const std::string& command :
         std::vector<std::string>{"zone dump " + Q("e/ZAV.ZON"), "tex dump " + Q(texture), "pal dump " + Q("e/ZAV.PAL"),
                                  "dat list " + Quote(DemoArchive()), "dat verify " + Quote(DemoArchive()),
                                  "check " + Quote(DemoArchive()), "--help", "dat --help"}) {
        // The redirection stands inside the parentheses, so only standard output goes to the full
        // device and the message on standard error still reaches r.output.
        RunResult r = ::Run("(" + Tool(command) + " >/dev/full)");
        EXPECT_EQ(r.status, 2) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("zavtool: cannot write standard output"), std::string::npos) << command << r.output;
    }
    struct stat st {};
    // A writer that renames a finished temporary file over its target could turn the device into a
    // regular file where permissions allow it, so the device's type is checked after all the
    // commands have run.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));  // written to, never replaced
}

TEST_F(Sources, ArchiveChangesTwoOrThreeAtOnceLoseNothing) {
    const std::string archive = Q("A.DAT");
    // Each file is filled with the second letter of its name (N, W, H and O), so contents stored
    // under the wrong name would show in the comparisons below.
    for (const char* name : {"ONE", "TWO", "THREE", "FOUR"})
        WriteBytes(dir / name, Bytes(3000, static_cast<std::uint8_t>(name[1])));
    for (int trial = 0; trial < 8; ++trial) {
        fs::remove(dir / "A.DAT");
        // Two creations: one archive, one refusal.
        std::vector<int> created =
            RunTogether(dir.path, {Tool("dat create " + archive), Tool("dat create " + archive)});
        // Either creation may win the race, so the statuses are sorted before they are compared.
        std::sort(created.begin(), created.end());
        EXPECT_EQ(created, (std::vector<int>{0, 2}));
        // Three additions of different files: all three entries.
        const std::vector<int> added = RunTogether(
            dir.path, {Tool("dat add " + archive + " " + Q("ONE")), Tool("dat add " + archive + " " + Q("TWO")),
                       Tool("dat add " + archive + " " + Q("THREE") + " " + Q("FOUR"))});
        EXPECT_EQ(added, (std::vector<int>{0, 0, 0}));
        std::vector<ArchiveEntry> directory;
        ASSERT_TRUE(ArchiveListFile(dir / "A.DAT", directory).ok());
        // One, one and two files make four entries. An addition that wrote back a directory read
        // before another one finished would leave fewer, even with three statuses of 0.
        EXPECT_EQ(directory.size(), 4u) << "trial " << trial;
        // Two deletions and an extraction at once.
        fs::create_directories(dir.path / "x");
        // FOUR is touched by neither deletion, so its extraction must succeed whether it sees the
        // archive before, between or after them.
        const std::vector<int> changed =
            RunTogether(dir.path, {Tool("dat delete " + archive + " ONE"), Tool("dat delete " + archive + " TWO"),
                                   Tool("dat extract " + archive + " FOUR -o " + Q("x"))});
        EXPECT_EQ(changed, (std::vector<int>{0, 0, 0}));
        std::vector<ArchiveMember> members;
        ASSERT_TRUE(ReadArchiveFile(dir / "A.DAT", members).ok());
        ASSERT_EQ(members.size(), 2u) << "trial " << trial;
        // The additions finish in no fixed order, so these positions hold in each trial only if
        // the archive keeps its members in name order.
        EXPECT_EQ(members[0].name, "FOUR");
        EXPECT_EQ(members[1].name, "THREE");
        EXPECT_EQ(members[1].data, ReadBytes(dir / "THREE"));
        EXPECT_EQ(ReadBytes(dir / "x/FOUR"), ReadBytes(dir / "FOUR"));
        std::vector<std::string> problems;
        ASSERT_TRUE(ArchiveVerifyFile(dir / "A.DAT", problems).ok());
        EXPECT_TRUE(problems.empty());
    }
}

TEST_F(Sources, BuildsOfOneTreeThreeAtOnceEachEndWithTheWholeArchive) {
    const std::string content = Quote(std::string(ZAV_SOURCE_DIR) + "/content");
    fs::create_directories(dir.path / "out");
    ASSERT_EQ(Zavtool("build " + content + " -o " + Q("ref.DAT")).status, 0);
    const Bytes reference = ReadBytes(dir / "ref.DAT");
    const std::string build = Tool("build " + content + " -o " + Q("out/ZAV.DAT"));
    for (int trial = 0; trial < 3; ++trial) {
        // Without a cache every run builds every entry, through the cache's files.
        fs::remove_all(dir.path / "out");
        fs::create_directories(dir.path / "out");
        // Unlike two creations of one archive, builds replace an existing output, so all three
        // must succeed although they share the output file and the cache.
        const std::vector<int> statuses = RunTogether(dir.path, {build, build, build});
        EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0})) << "trial " << trial;
        EXPECT_EQ(ReadBytes(dir / "out/ZAV.DAT"), reference) << "trial " << trial;
        // And once more from the cache the three wrote.
        EXPECT_EQ(Zavtool("build " + content + " -o " + Q("out/ZAV.DAT")).status, 0);
        // A damaged cache file need not show in the first archive. This later build reads what the
        // three runs left and must still give the reference bytes.
        EXPECT_EQ(ReadBytes(dir / "out/ZAV.DAT"), reference) << "trial " << trial;
    }
}

}  // namespace
