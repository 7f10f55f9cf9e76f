// Engine memory: allocation wrappers, the entity tables that own every record,
// and the start-up / zone / shut-down lifecycle of that memory.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "world/records.h"
#include "world/world.h"

// Plain heap allocation; null on failure.
void* MemAlloc(std::int64_t size);
void* MemAllocZeroed(std::int64_t size);
void MemFree(void* block);
// Fills `info` (48 bytes) with the host's free-memory report; the first unsigned
// 32-bit value is the largest block that can still be allocated.
void QueryFreeMemory(std::uint32_t info[12]);

// Zero-filled block, never null: when the host has no block of that size, the purge
// hook (if one is set) is asked once to give memory back before the allocation fails.
void* EngineAlloc(std::int64_t size);
// What EngineAlloc calls to make room for `size` bytes: the picture caches set it
// (InitEngineMemory sets EvictCaches); null for none.
using PurgeHook = void (*)(std::int64_t size);
void SetPurgeHook(PurgeHook purge);

// A chunk holds TABLE_CHUNK records after a small header, in a block aligned to its own
// size (rounded up to a power of two): a record's id, its place in the order its table
// carved records (fixed for the record's life, whatever the table's order), then follows
// from its address alone. The renderer keeps what it derives for a record by that id.
struct ChunkHeader {
    std::int32_t firstId;
};
constexpr std::size_t CHUNK_HEADER = 16;
constexpr std::size_t ChunkAlignment(std::size_t elementSize) {
    return std::bit_ceil(CHUNK_HEADER + elementSize * static_cast<std::size_t>(TABLE_CHUNK));
}
template <typename T>
std::int32_t RecordId(const T* record) {
    const auto at = reinterpret_cast<std::uintptr_t>(record);
    const std::uintptr_t chunk = at & ~(std::uintptr_t{ChunkAlignment(sizeof(T))} - 1);
    return reinterpret_cast<const ChunkHeader*>(chunk)->firstId +
           static_cast<std::int32_t>((at - chunk - CHUNK_HEADER) / sizeof(T));
}

// Resets one table to empty with the given element size (used by InitEngineMemory).
void TableReset(EntityTable& table, std::int32_t elementSize);
void* TableNewEntry(EntityTable& table);
void* TableRemoveAt(EntityTable& table, std::int32_t index);
void* TableRemoveValue(EntityTable& table, void* element);
// Releases every chunk of the chunk list.
void ReleaseChunks();

Point* NewPoint();
void DeletePoint(Point* point);
Object* NewObject();
void DeleteObject(Object* object);

// Lifecycle (see lifecycle.cpp).
void InitEngineMemory();
void FreeEngineMemory();
void UnloadZone();
