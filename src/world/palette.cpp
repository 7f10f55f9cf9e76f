/*
 * Loads a palette entry from the archive and lays its shading maps out in one aligned block.
 * LoadPalette checks the whole entry before it changes the world, then copies the colours and
 * points levelMaps and mixTable into that block. The block alone owns this memory, so
 * ReleasePalette frees it and clears every pointer into it.
 */
#include "world/palette.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/archive.h"
#include "base/bytes.h"
#include "base/fatal.h"
#include "base/formats.h"
#include "world/memory.h"

static_assert(sizeof world.skyShade == PAL_MAX_LEVELS && sizeof world.palette == PAL_SKY_SHADE - PAL_COLOURS);

namespace {

struct BufferFree {
    void operator()(void* block) const { MemFree(block); }
};

}  // namespace

void LoadPalette(const char* name) {
    char entry[32];
    // At most 20 characters of the name, 4 of suffix and the terminator make 25 bytes, within the
    // 32.
    std::snprintf(entry, sizeof entry, "%.20s.PAL", name);
    const std::int32_t size = ArchiveEntrySize(entry);
    if (size <= 0) FatalError(ERR_OPEN, entry);
    std::unique_ptr<std::uint8_t, BufferFree> buffer(static_cast<std::uint8_t*>(MemAlloc(size)));
    if (!buffer) FatalError(ERR_NO_MEMORY, "pal buffer");
    const std::uint8_t* data = buffer.get();
    if (ArchiveRead(entry, 0, size, buffer.get()) != size) FatalError(ERR_FORMAT, entry);
    if (size < PAL_HEADER_SIZE || std::memcmp(data, PAL_MAGIC, ENTRY_MAGIC_SIZE) != 0) FatalError(ERR_FORMAT, entry);

    // The maps, the sky's map numbers and the mix table must all be there: the renderers
    // index them without further checks.
    const std::uint16_t levels = ReadU16(data + PAL_LEVELS);
    const std::uint16_t shades = ReadU16(data + PAL_SHADES);
    // Widened to 64 bits before multiplying, so large header values cannot overflow and slip past
    // the size test below.
    const std::int64_t tablesSize = static_cast<std::int64_t>(shades) * PAL_MAP_SIZE * levels + PAL_MIX_SIZE;
    if (levels < 1 || levels > PAL_MAX_LEVELS || shades < 1 || size < PAL_HEADER_SIZE + tablesSize)
        FatalError(ERR_FORMAT, entry);
    for (int k = 0; k < levels; ++k)
        if (data[PAL_SKY_SHADE + k] >= shades) FatalError(ERR_FORMAT, entry);

    world.lightLevels = levels;
    world.shadesPerLevel = shades;
    std::memcpy(world.palette, data + PAL_COLOURS, sizeof world.palette);
    std::memcpy(world.skyShade, data + PAL_SKY_SHADE, sizeof world.skyShade);

    MemFree(world.shadingBlock);
    // Cleared at once, so the world holds no freed block while EngineAlloc runs.
    world.shadingBlock = nullptr;
    world.shadingBlock = static_cast<std::uint8_t*>(EngineAlloc(tablesSize + 256));
    const auto address = reinterpret_cast<std::uintptr_t>(world.shadingBlock);
    // Moves up to the next 256-byte boundary: an address ending in 0x30 skips 208 bytes, an
    // aligned one skips none. The skip is at most 255, which the 256 extra bytes cover.
    std::uint8_t* base = world.shadingBlock + ((256 - (address & 255)) & 255);
    std::memcpy(base, data + PAL_HEADER_SIZE, static_cast<std::size_t>(tablesSize));

    const std::size_t levelBytes = static_cast<std::size_t>(shades) * PAL_MAP_SIZE;
    // Clears the entries above the new level count, which would otherwise still point into the old
    // block.
    for (auto& map : world.levelMaps) map = nullptr;
    world.levelMaps[0] = base;
    for (int k = 1; k < levels; ++k) world.levelMaps[k] = world.levelMaps[k - 1] + levelBytes;
    world.mixTable = world.levelMaps[levels - 1] + levelBytes;
}

void ReleasePalette() {
    MemFree(world.shadingBlock);
    world.shadingBlock = nullptr;
    for (auto& map : world.levelMaps) map = nullptr;
    world.mixTable = nullptr;
}
