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

// Directory of the running executable ("" when unknown), and whether a file exists.
std::string PlatformExecutableDir();
bool PlatformFileExists(const std::string& path);
// True when standard output or standard error is a terminal.
bool PlatformHasTerminal();
// The running process's id (0 where the host has none).
std::int64_t PlatformProcessId();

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
