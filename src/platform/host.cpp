// Host services on Linux: memory figures, clocks, the executable's place, Ctrl+C. In a
// browser (emscripten) the clock is the page's performance.now() and there is no terminal.
#include "platform/host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Wraps the system calls for time, memory, cores, files, processes and signals. Two things keep
// state between calls: the virtual clock, which replaces the real one in PlatformClockHundredths
// once switched on, and the interrupt flag, which stays raised until TakeInterruptRequest clears
// it and meanwhile cuts sleeps short. Directory locks live in a process-wide table, so that
// several holders in one process share a single system lock.
bool virtualTime = false;
std::int32_t virtualFps = 35;
std::int64_t virtualFrame = -1;  // -1: before the first frame
// Of this type because a signal handler may interrupt the program anywhere and may do little more
// than set such a flag.
volatile sig_atomic_t interruptRequested = 0;

void OnInterrupt(int) { interruptRequested = 1; }

}  // namespace

// Free physical pages times the page size, widened to 64 bits before multiplying; 0 when the
// system tells neither.
std::uint64_t PlatformLargestFreeBlock() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::int64_t PlatformClockHundredths() {
    // Frame 70 at 35 frames a second gives 200, and frame 1 gives 2 (100 / 35, truncated). Frames
    // -1 and 0 both read 0.
    if (virtualTime) return virtualFrame <= 0 ? 0 : virtualFrame * 100 / virtualFps;
    return PlatformMonotonicNanos() / 10000000;
}

HeapFigures PlatformHeapFigures() {
#ifdef __EMSCRIPTEN__
    // The wasm allocator keeps the older record of the same figures.
    struct mallinfo m = mallinfo();
    // Repeats the field names of the newer record, so that the return below serves both builds.
    struct {
        std::uint64_t uordblks, hblkhd, fordblks, hblks, ordblks;
    } mi{static_cast<std::uint64_t>(m.uordblks), static_cast<std::uint64_t>(m.hblkhd),
         static_cast<std::uint64_t>(m.fordblks), static_cast<std::uint64_t>(m.hblks),
         static_cast<std::uint64_t>(m.ordblks)};
#else
    struct mallinfo2 mi = mallinfo2();
#endif
    // Blocks in use are not counted by the allocator; the mapped chunks stand in for them.
    return HeapFigures{mi.uordblks + mi.hblkhd, mi.fordblks, static_cast<std::uint64_t>(mi.hblks), mi.ordblks};
}

std::int64_t PlatformMonotonicNanos() {
#ifdef __EMSCRIPTEN__
    // performance.now(): milliseconds with a fraction, steady while the page lives.
    static const double originMillis = emscripten_get_now();
    return static_cast<std::int64_t>((emscripten_get_now() - originMillis) * 1e6);
#else
    // Set on the first call, before the reading below is taken, so the first result is close to 0
    // and not negative.
    static const std::int64_t origin = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec - origin;
#endif
}

void PlatformSleepMillis(std::int32_t milliseconds) {
    if (milliseconds <= 0) return;
    // Split because the nanosecond part must stay below one second: 2500 ms becomes 2 s and
    // 500000000 ns.
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps just
    // the rest. A pending interrupt request gives that rest up.
    while (nanosleep(&ts, &ts) != 0 && !interruptRequested) {}
}

std::int32_t PlatformUsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 for unknown, which counts as one core.
    return cores > 0 ? static_cast<std::int32_t>(std::min<unsigned>(cores, 1024)) : 1;
}

std::int64_t PlatformThreadPreemptions() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct rusage usage {};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) return static_cast<std::int64_t>(usage.ru_nivcsw);
#endif
    return 0;
}

bool PlatformHasThreads() {
#ifdef __EMSCRIPTEN__
    return false;  // a page without shared memory has the one thread it runs on
#else
    return true;
#endif
}

std::string PlatformExecutableDir() {
#ifdef __EMSCRIPTEN__
    return "";
#else
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the length comes from its result.
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    // The root keeps its slash: "/usr/bin/game" gives "/usr/bin", but "/game" gives "/".
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
#endif
}

bool PlatformFileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string PlatformMakeTemporaryDirectory(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // mkdtemp replaces the six X's in place, so it needs a writable, zero-terminated buffer. With
    // TMPDIR "/var/tmp/" and prefix "run-" that is "/var/tmp/run-XXXXXX".
    std::vector<char> path(base.begin(), base.end());
    const std::string tail = "/" + prefix + "XXXXXX";
    path.insert(path.end(), tail.begin(), tail.end());
    path.push_back('\0');
    // mkdtemp makes the directory itself, mode 0700, and fails where the name exists.
    if (!mkdtemp(path.data())) return "";
    return path.data();
}

// Looks at the directory's direct entries and does not descend into subdirectories. Symbolic links
// inside it count as plain, whatever they point to.
bool PlatformIsPlainUserDirectory(const std::string& path, std::string* why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = "is not a directory";
        return false;
    }
    if (st.st_uid != geteuid()) {
        *why = "is not the user's directory";
        return false;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        *why = std::strerror(errno);
        return false;
    }
    bool plain = true;
    while (const dirent* entry = readdir(dir)) {
        unsigned char type = entry->d_type;
        // Some file systems leave the type out of the entry; it is then looked up, and DT_CHR
        // stands for all four refused kinds. An entry that cannot be looked up is skipped.
        if (type == DT_UNKNOWN) {
            struct stat inside {};
            if (fstatat(dirfd(dir), entry->d_name, &inside, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISCHR(inside.st_mode) || S_ISBLK(inside.st_mode) || S_ISFIFO(inside.st_mode) ||
                           S_ISSOCK(inside.st_mode)
                       ? DT_CHR
                       : DT_REG;
        }
        if (type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK) {
            plain = false;
            break;
        }
    }
    closedir(dir);
    if (!plain) *why = "holds devices, FIFOs or sockets: it is not a plain directory";
    return plain;
}

std::int64_t PlatformProcessId() {
#ifdef __EMSCRIPTEN__
    return 0;  // a page has no process id of its own
#else
    return static_cast<std::int64_t>(getpid());
#endif
}

bool PlatformProcessAlive(std::int64_t pid) {
    // kill gives 0 and negative ids a meaning of their own (process groups), and a larger value
    // would not survive the cast to pid_t.
    if (pid <= 0 || pid > INT_MAX) return false;
    // Signal 0 delivers nothing and just checks. EPERM means that the process exists but belongs
    // to someone else.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

namespace {

// One record per directory locked by this process: its identity, the descriptor holding
// the lock and how many holders share it.
struct DirectoryLockRecord {
    // Device and inode together identify the directory however its path is spelled.
    dev_t device;
    ino_t inode;
    int fd;
    // 0 marks a free slot. Records are reused, not erased, because each lock object keeps an index
    // into the table.
    int holders;
};
std::vector<DirectoryLockRecord> directoryLocks;

}  // namespace

bool PlatformDirectoryLock::Acquire(const std::string& directory, std::int32_t waitMillis, std::string* error) {
    // An object holds one lock at a time; after a failure below it holds none.
    Release();
    const std::string dir = directory.empty() ? "." : directory;
    // Close-on-exec matters here: a program started with a copy of this descriptor would keep the
    // lock alive.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        *error = "cannot open the directory " + dir + " to lock it: " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    for (std::size_t i = 0; i < directoryLocks.size(); ++i) {
        DirectoryLockRecord& r = directoryLocks[i];
        // flock treats a second open of the same directory as a rival even within one process, so
        // without this search a nested holder would wait for itself.
        if (r.holders > 0 && r.device == st.st_dev && r.inode == st.st_ino) {
            // The lock belongs to the descriptor in the record, so closing this new one does not
            // drop it.
            close(fd);
            ++r.holders;
            key_ = static_cast<std::int64_t>(i);
            return true;
        }
    }
    const std::int64_t deadline = PlatformMonotonicNanos() + static_cast<std::int64_t>(waitMillis) * 1000000;
    // Tries at least once, even with no waiting time, then about every 10 ms until the deadline.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || PlatformMonotonicNanos() >= deadline) {
            *error = errno == EWOULDBLOCK ? "another process has been changing files in " + dir + " for too long"
                                          : "cannot lock the directory " + dir + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
    }
    // The table's size means that no free slot was found, and a record is then appended.
    std::size_t slot = directoryLocks.size();
    for (std::size_t i = 0; i < directoryLocks.size(); ++i)
        if (directoryLocks[i].holders == 0) slot = i;
    if (slot == directoryLocks.size()) directoryLocks.push_back({});
    directoryLocks[slot] = {st.st_dev, st.st_ino, fd, 1};
    key_ = static_cast<std::int64_t>(slot);
    return true;
}

void PlatformDirectoryLock::Release() {
    // Makes a second call harmless, such as the destructor's after an explicit Release.
    if (key_ < 0) return;
    DirectoryLockRecord& r = directoryLocks[static_cast<std::size_t>(key_)];
    // With two holders the first release just takes the count to 1; the second unlocks and closes.
    if (--r.holders == 0) {
        flock(r.fd, LOCK_UN);
        close(r.fd);
        r.fd = -1;
    }
    key_ = -1;
}

bool PlatformHasTerminal() {
#ifdef __EMSCRIPTEN__
    return false;  // the page shows what a terminal would
#else
    return isatty(STDOUT_FILENO) || isatty(STDERR_FILENO);
#endif
}

void UseVirtualTime(std::int32_t framesPerSecond) {
    virtualTime = true;
    // Keeps the clock's divisor above zero.
    virtualFps = framesPerSecond > 0 ? framesPerSecond : 35;
    virtualFrame = -1;
}

bool VirtualTimeInUse() { return virtualTime; }
std::int32_t VirtualFramesPerSecond() { return virtualFps; }
void SetVirtualFrame(std::int64_t frame) { virtualFrame = frame; }
std::int64_t VirtualFrame() { return virtualFrame; }

void InstallInterruptSignal() {
    struct sigaction action {};
    // Ctrl+C no longer ends the process by itself; something has to take the request.
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeInterruptRequest() {
    if (!interruptRequested) return false;
    // Several presses before this call count as one.
    interruptRequested = 0;
    return true;
}

void RequestInterrupt() { interruptRequested = 1; }

#ifndef __EMSCRIPTEN__
void PlatformKeepFile(const std::string&) {}
#endif
