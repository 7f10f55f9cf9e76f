// Host services on Linux: memory figures, clocks, the executable's place, Ctrl+C.
#include "platform/host.h"

#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace {

bool virtualTime = false;
std::int32_t virtualFps = 35;
std::int64_t virtualFrame = -1;  // -1: before the first frame
volatile sig_atomic_t interruptRequested = 0;

void OnInterrupt(int) { interruptRequested = 1; }

}  // namespace

std::uint64_t PlatformLargestFreeBlock() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::int64_t PlatformClockHundredths() {
    if (virtualTime) return virtualFrame <= 0 ? 0 : virtualFrame * 100 / virtualFps;
    return PlatformMonotonicNanos() / 10000000;
}

HeapFigures PlatformHeapFigures() {
    struct mallinfo2 mi = mallinfo2();
    // Blocks in use are not counted by the allocator; the mapped chunks stand in for them.
    return HeapFigures{mi.uordblks + mi.hblkhd, mi.fordblks, static_cast<std::uint64_t>(mi.hblks),
                       mi.ordblks};
}

std::int64_t PlatformMonotonicNanos() {
    static const std::int64_t origin = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec - origin;
}

void PlatformSleepMillis(std::int32_t milliseconds) {
    if (milliseconds <= 0) return;
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && !interruptRequested) {
    }
}

std::string PlatformExecutableDir() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

bool PlatformFileExists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PlatformHasTerminal() { return isatty(STDOUT_FILENO) || isatty(STDERR_FILENO); }

std::int64_t PlatformProcessId() { return static_cast<std::int64_t>(::getpid()); }

void UseVirtualTime(std::int32_t framesPerSecond) {
    virtualTime = true;
    virtualFps = framesPerSecond > 0 ? framesPerSecond : 35;
    virtualFrame = -1;
}

bool VirtualTimeInUse() { return virtualTime; }
std::int32_t VirtualFramesPerSecond() { return virtualFps; }
void SetVirtualFrame(std::int64_t frame) { virtualFrame = frame; }
std::int64_t VirtualFrame() { return virtualFrame; }

void InstallInterruptSignal() {
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeInterruptRequest() {
    if (!interruptRequested) return false;
    interruptRequested = 0;
    return true;
}

void RequestInterrupt() { interruptRequested = 1; }
