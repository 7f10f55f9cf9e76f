// Engine memory: allocation wrappers, the entity tables that own every record,
// and the start-up / zone / shut-down lifecycle of that memory.
#pragma once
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
