// What the engine asks of the host system besides screen, input and timer.
#pragma once
#include <cstdint>

// Size in bytes of the largest block that could still be allocated.
std::uint64_t PlatformLargestFreeBlock();

// The run-time clock in hundredths of a second (monotonic; headless: virtual).
std::int64_t PlatformClockHundredths();

// Heap figures from the C library's allocator statistics.
struct HeapFigures {
    std::uint64_t usedBytes;
    std::uint64_t freeBytes;
    std::uint64_t usedBlocks;
    std::uint64_t freeBlocks;
};
HeapFigures PlatformHeapFigures();
