// zavtool changes an archive on a temporary copy and renames it into place: killing it at
// any moment leaves the archive exactly as it was before or exactly as it is after the
// change, and that archive passes `zavtool dat verify`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Starts zavtool with the arguments, its output discarded.
pid_t StartTool(const std::vector<std::string>& args) {
    std::vector<std::string> all{ZAVTOOL_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status, or -1 when the process did not exit by itself.
int WaitTool(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const std::vector<std::string>& args) {
    const pid_t pid = StartTool(args);
    return pid < 0 ? -1 : WaitTool(pid);
}

// Deterministic file contents that do not compress into a trivial pattern.
Bytes Filler(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

struct Change {
    const char* what;
    // The zavtool arguments after the archive's path, given the directory.
    std::vector<std::string> (*arguments)(const fs::path& dir);
};

void PrintTo(const Change& change, std::ostream* out) { *out << "zavtool dat " << change.what; }

const Change CHANGES[] = {
    {"add",
     [](const fs::path& dir) {
         return std::vector<std::string>{"add", "", (dir / "new.bin").string()};
     }},
    // The first entry's data lies at the start: deleting it moves every other entry's data.
    {"delete",
     [](const fs::path&) {
         return std::vector<std::string>{"delete", "", "A.BIN"};
     }},
};

class InterruptedWrite : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "zav-robust-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        archive = dir / "TEST.DAT";
        ASSERT_EQ(RunTool({"dat", "create", archive.string()}), 0);
        std::vector<std::string> add{"dat", "add", archive.string()};
        const char* names[] = {"a.bin", "b.bin", "c.bin", "d.bin"};
        for (std::uint32_t i = 0; i < 4; ++i) {
            WriteBytes(dir / names[i], Filler(1u << 20, i + 1));
            add.push_back((dir / names[i]).string());
        }
        WriteBytes(dir / "new.bin", Filler(2u << 20, 99));
        ASSERT_EQ(RunTool(add), 0);
        ASSERT_EQ(RunTool({"dat", "verify", archive.string()}), 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> Command() const {
        std::vector<std::string> args = GetParam().arguments(dir);
        args[1] = archive.string();
        args.insert(args.begin(), "dat");
        return args;
    }

    fs::path dir;
    fs::path archive;
};

TEST_P(InterruptedWrite, LeavesTheOldOrTheNewArchive) {
    const Bytes before = ReadBytes(archive);
    // The complete change, timed to spread the kills over its whole run.
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        WriteBytes(archive, before);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(RunTool(Command()), 0);
        runs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    const Bytes after = ReadBytes(archive);
    ASSERT_NE(after, before);
    ASSERT_EQ(RunTool({"dat", "verify", archive.string()}), 0);

    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> moment(0.0, runs[1] * 1.2);
    int old = 0;
    int changed = 0;
    for (int trial = 0; trial < 120; ++trial) {
        WriteBytes(archive, before);
        const auto delay = static_cast<long>(moment(random));
        SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " + std::to_string(delay) + " us");
        const pid_t pid = StartTool(Command());
        ASSERT_GT(pid, 0);
        const timespec pause{delay / 1000000, (delay % 1000000) * 1000};
        nanosleep(&pause, nullptr);
        kill(pid, SIGKILL);
        WaitTool(pid);
        const Bytes now = ReadBytes(archive);
        ASSERT_TRUE(now == before || now == after) << "the archive is neither the old nor the new one";
        (now == before ? old : changed) += 1;
        ASSERT_EQ(RunTool({"dat", "verify", archive.string()}), 0);
    }
    // Whatever an interrupted run left behind does not stand in the way of the next one.
    WriteBytes(archive, before);
    ASSERT_EQ(RunTool(Command()), 0);
    EXPECT_EQ(ReadBytes(archive), after);
    int leftovers = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        leftovers += e.path().filename().string().rfind("TEST.DAT.", 0) == 0;
    std::printf(
        "%s: %d kills left the old archive, %d the new one, %d working copies stayed behind"
        " (a complete run takes %.0f us)\n",
        GetParam().what, old, changed, leftovers, runs[1]);
}

INSTANTIATE_TEST_SUITE_P(Robust, InterruptedWrite, ::testing::ValuesIn(CHANGES),
                         [](const auto& test) { return std::string(test.param.what); });

}  // namespace
