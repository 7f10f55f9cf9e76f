// Provisional host services; the platform layer replaces these.
#include "platform/host.h"

#include <malloc.h>
#include <time.h>
#include <unistd.h>

std::uint64_t PlatformLargestFreeBlock() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::int64_t PlatformClockHundredths() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 100 + ts.tv_nsec / 10000000;
}

HeapFigures PlatformHeapFigures() {
    struct mallinfo2 mi = mallinfo2();
    return HeapFigures{mi.uordblks, mi.fordblks, 0, mi.ordblks};
}
