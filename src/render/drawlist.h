// The draw list: projected walls and objects of one clip level, sorted by first column.
#pragma once
#include <cstdint>

#include "world/records.h"

enum : std::uint32_t {
    NODE_OBJECT = 0x10000000,
    NODE_TWO_SIDED = 0x20000000,
    NODE_REVERSED = 0x40000000,
};

constexpr int VDRAW_LIMIT = 400;
constexpr int WLINE_LIMIT = 1280;

struct VDraw {
    std::uint32_t flags;
    void* item;  // the Wall or Object
    VDraw* prev;
    VDraw* next;
    std::int16_t firstColumn;
    std::int16_t endColumn;
    Fixed firstOffset;
    Fixed secondOffset;
    Fixed firstOffsetStep;
    Fixed secondOffsetStep;
    Fixed startDepth;
    Fixed depthChange;
    Fixed leftDepth;
    Fixed rightDepth;
};

extern VDraw drawListHead;
extern VDraw drawListTail;
extern VDraw* vdrawPool;             // VDRAW_LIMIT nodes (a fixed buffer of InitEngineMemory)
extern struct ColumnDraw* wlineQueue;  // WLINE_LIMIT entries (a fixed buffer of InitEngineMemory)
