// What the engine asks of the host system besides screen, input and timer: memory
// figures, the clock, sleeping, where the program lives, and the virtual time of
// headless runs.
#pragma once
#include <cstdint>
#include <string>

// Size in bytes of the largest block that could still be allocated.
std::uint64_t PlatformLargestFreeBlock();

// The run-time clock in hundredths of a second (monotonic; with virtual time: the
// current virtual frame's time).
std::int64_t PlatformClockHundredths();

// Heap figures from the C library's allocator statistics.
struct HeapFigures {
    std::uint64_t usedBytes;
    std::uint64_t freeBytes;
    std::uint64_t usedBlocks;
    std::uint64_t freeBlocks;
};
HeapFigures PlatformHeapFigures();

// Nanoseconds of the monotonic clock since the first call.
std::int64_t PlatformMonotonicNanos();
void PlatformSleepMillis(std::int32_t milliseconds);

// How many cores this process may run on: its CPU set (taskset, a container's quota of
// cores is not counted), at least 1.
std::int32_t PlatformUsableCores();

// How many times the calling thread has been taken off its core for another thread that
// was ready to run there (involuntary context switches); 0 where unknown.
std::int64_t PlatformThreadPreemptions();

// Whether this build can start threads of its own (a page cannot: it draws on one).
bool PlatformHasThreads();

// Directory of the running executable ("" when unknown), and whether a file exists.
std::string PlatformExecutableDir();
bool PlatformFileExists(const std::string& path);
// This process's id, and whether a process of that id is running (a working copy named after a process that is
// gone was left behind by a killed run).
// Whether path is a directory of the user's that holds only plain things: owned by the
// effective user, with no device, FIFO or socket in it (which a directory such as /dev
// is not). False, with *why set ("is not a directory", ...), otherwise.
bool PlatformIsPlainUserDirectory(const std::string& path, std::string* why);
std::int64_t PlatformProcessId();
bool PlatformProcessAlive(std::int64_t pid);
// A new directory of this user's alone, "<prefix>XXXXXX" made unique, in the system's
// temporary directory ($TMPDIR, else /tmp); never one that was there before (nor a link).
// "" when none can be made.
std::string PlatformMakeTemporaryDirectory(const std::string& prefix);

// An advisory lock on a directory, shared by every process that asks for it: changes to
// the files in it that read, then replace them are serialised through it. Within one
// process the lock is counted, so nested holders of one directory's lock do not wait for
// themselves. Released by its destructor.
class PlatformDirectoryLock {
public:
    PlatformDirectoryLock() = default;
    ~PlatformDirectoryLock() { Release(); }
    PlatformDirectoryLock(const PlatformDirectoryLock&) = delete;
    PlatformDirectoryLock& operator=(const PlatformDirectoryLock&) = delete;
    // Waits up to `waitMillis` for the lock; false, with *error set, when it cannot be had.
    bool Acquire(const std::string& directory, std::int32_t waitMillis, std::string* error);
    void Release();
    bool held() const { return key_ >= 0; }

private:
    std::int64_t key_ = -1;  // index of the process-wide lock record
};

// True when standard output or standard error is a terminal.
bool PlatformHasTerminal();
// Virtual time: frames at a fixed rate instead of the clock. Frame f lasts from
// f / fps to (f + 1) / fps seconds; before the first frame the time is 0.
void UseVirtualTime(std::int32_t framesPerSecond);
bool VirtualTimeInUse();
std::int32_t VirtualFramesPerSecond();
void SetVirtualFrame(std::int64_t frame);
std::int64_t VirtualFrame();

// Ctrl+C: set by the interrupt signal, read (and cleared) by the input feed.
void InstallInterruptSignal();
bool TakeInterruptRequest();
// The same request from elsewhere (the window being closed).
void RequestInterrupt();

// A file the player keeps (a saved game) has been written whole at `path`: the page copies
// it into the browser's storage (IndexedDB), from where it is put back at `path` before
// the next run starts; elsewhere the file system keeps it and nothing more is done.
void PlatformKeepFile(const std::string& path);
