/*
 * Hands out engine memory and packs table records into aligned chunks. When a table is full,
 * TableNewEntry adds a chunk of TABLE_CHUNK slots; removal only swaps pointers, so a record keeps
 * its address while its index may change. The chunks belong to world.chunkList, not to the tables,
 * and ReleaseChunks frees them together, after which the tables need TableReset before further
 * use.
 */
#include "world/memory.h"

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "platform/host.h"

void* MemAlloc(std::int64_t size) {
    if (size <= 0) return nullptr;
    return std::malloc(static_cast<std::size_t>(size));
}

void* MemAllocZeroed(std::int64_t size) {
    if (size <= 0) return nullptr;
    return std::calloc(1, static_cast<std::size_t>(size));
}

void MemFree(void* block) { std::free(block); }

void QueryFreeMemory(std::uint32_t info[12]) {
    // 48 bytes are the twelve 32-bit entries; only the first is then set, capped at 0xFFFFFFFF.
    std::memset(info, 0, 48);
    std::uint64_t avail = PlatformLargestFreeBlock();
    info[0] = avail > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(avail);
}

namespace {
PurgeHook purgeHook = nullptr;
}  // namespace

void SetPurgeHook(PurgeHook purge) { purgeHook = purge; }

// When memory runs out, the purge hook, if set, gets one chance to free some before the second and
// last try. A size of zero or less is fatal here, whereas MemAllocZeroed returns null.
void* EngineAlloc(std::int64_t size) {
    if (size <= 0) FatalError(ERR_ZERO_REQUEST);
    void* block = MemAllocZeroed(size);
    if (!block) {
        if (purgeHook) purgeHook(size);
        block = MemAllocZeroed(size);
        if (!block) FatalError(ERR_NO_MEMORY);
    }
    world.nothingToEvict = 0;
    return block;
}

// Forgets the record pointers without freeing their chunks.
void TableReset(EntityTable& table, std::int32_t elementSize) {
    table.count = 0;
    table.capacity = 0;
    table.elementSize = elementSize;
    table.items.clear();
}

namespace {

// Zero-filled, aligned to `alignment` (a power of two), never null: asks the purge hook
// once to give memory back before giving up.
void* EngineAllocAligned(std::size_t size, std::size_t alignment) {
    void* block = std::aligned_alloc(alignment, size);
    if (!block) {
        if (purgeHook) purgeHook(static_cast<std::int64_t>(size));
        block = std::aligned_alloc(alignment, size);
        if (!block) FatalError(ERR_NO_MEMORY);
    }
    std::memset(block, 0, size);
    world.nothingToEvict = 0;
    return block;
}

}  // namespace

// A slot is zero-filled only on its first use; one reused after a removal keeps its old contents,
// so callers must set the fields they need.
void* TableNewEntry(EntityTable& table) {
    if (table.count >= table.capacity) {
        // The chunk is as large as its alignment, so clearing the low bits of a record's address
        // leads to the header with firstId.
        const std::size_t alignment = ChunkAlignment(static_cast<std::size_t>(table.elementSize));
        auto* chunk = static_cast<std::uint8_t*>(EngineAllocAligned(alignment, alignment));
        reinterpret_cast<ChunkHeader*>(chunk)->firstId = table.capacity;
        chunk += CHUNK_HEADER;
        const std::int32_t firstId = table.capacity;
        table.capacity += TABLE_CHUNK;
        // The list keeps the chunk's start, header included, because that is the pointer MemFree
        // needs.
        world.chunkList[world.chunkCount++] = chunk - CHUNK_HEADER;
        table.items.resize(static_cast<std::size_t>(table.capacity));
        for (std::int32_t i = 0; i < TABLE_CHUNK; ++i)
            table.items[static_cast<std::size_t>(firstId + i)] =
                chunk + static_cast<std::size_t>(i) * static_cast<std::size_t>(table.elementSize);
        // Stops as soon as the list is full, so that the store above has a free place the next
        // time.
        if (world.chunkCount >= CHUNK_LIST_LIMIT) FatalError(ERR_NO_MEMORY);
    }
    ++table.count;
    return table.items[static_cast<std::size_t>(table.count - 1)];
}

// Swaps the last record into the gap and parks the removed pointer just past the count, where
// TableNewEntry finds it again. With 3 records, removing index 0 puts the former third there. The
// index must be below the count.
void* TableRemoveAt(EntityTable& table, std::int32_t index) {
    --table.count;
    std::swap(table.items[static_cast<std::size_t>(index)], table.items[static_cast<std::size_t>(table.count)]);
    return table.count > 0 ? table.items[static_cast<std::size_t>(index)] : nullptr;
}

void* TableRemoveValue(EntityTable& table, void* element) {
    for (std::int32_t i = 0; i < table.count; ++i)
        if (table.items[static_cast<std::size_t>(i)] == element) return TableRemoveAt(table, i);
    return nullptr;
}

// Every pointer to a table record dangles after this.
void ReleaseChunks() {
    for (std::int32_t i = 0; i < world.chunkCount; ++i) {
        MemFree(world.chunkList[i]);
        world.chunkList[i] = nullptr;
    }
    world.chunkCount = 0;
}

Point* NewPoint() { return static_cast<Point*>(TableNewEntry(world.points)); }

// A point that isn't in the table is ignored.
void DeletePoint(Point* point) {
    for (std::int32_t i = world.points.count - 1; i >= 0; --i)
        if (world.points.items[static_cast<std::size_t>(i)] == point) {
            TableRemoveAt(world.points, i);
            return;
        }
}

Object* NewObject() { return static_cast<Object*>(TableNewEntry(world.objects)); }
