// Reading and writing palette entries.
#include "zavtool/palette_file.h"

#include "zavtool/commands.h"

// The order of these writes is the file layout, and ReadPalFile must follow it exactly. Nothing is
// checked here: maps and mix must already have the sizes that levels and shades imply, or the
// result cannot be read back properly.
Bytes WritePalFile(const PalFile& p) {
    ByteWriter w;
    WriteEntryStart(w, PAL_MAGIC, p.headerByte);
    w.u16(p.levels);
    w.u16(p.shades);
    w.raw(p.colours.data(), p.colours.size());
    w.raw(p.skyShade.data(), p.skyShade.size());
    w.raw(p.maps.data(), p.maps.size());
    w.raw(p.mix.data(), p.mix.size());
    return w.out;
}

PalFile ReadPalFile(const Bytes& bytes, const std::string& entry) {
    ByteReader r = ReadEntryStart(bytes, PAL_COLOURS, PAL_MAGIC, "palette", entry);
    PalFile p;
    p.headerByte = r.u8();
    p.levels = r.u16();
    p.shades = r.u16();
    // Checked before the level count is used to work out the size of the maps.
    if (p.levels < 1 || p.levels > PAL_MAX_LEVELS)
        throw ToolError(TOOL_PROBLEMS, entry + ": " + std::to_string(p.levels) + " light levels (1 to 32 allowed)");
    std::size_t mapBytes = static_cast<std::size_t>(p.levels) * p.shades * PAL_MAP_SIZE;
    // The iterator copies below do no bounds checks and rely on this test. Extra bytes at the end
    // are accepted and ignored.
    if (bytes.size() < PAL_HEADER_SIZE + mapBytes + PAL_MIX_SIZE)
        throw ToolError(TOOL_PROBLEMS, entry + ": " + std::to_string(bytes.size()) + " bytes, but " +
                                           std::to_string(p.levels) + " levels of " + std::to_string(p.shades) +
                                           " maps need " + std::to_string(PAL_HEADER_SIZE + mapBytes + PAL_MIX_SIZE));
    for (std::uint8_t& c : p.colours) c = r.u8();
    for (std::uint8_t& s : p.skyShade) s = r.u8();
    // The maps are found by the fixed header size, not by the reader's position, and the mix table
    // follows them directly.
    auto maps = bytes.begin() + PAL_HEADER_SIZE;
    p.maps.assign(maps, maps + static_cast<std::ptrdiff_t>(mapBytes));
    p.mix.assign(maps + static_cast<std::ptrdiff_t>(mapBytes),
                 maps + static_cast<std::ptrdiff_t>(mapBytes + PAL_MIX_SIZE));
    return p;
}
