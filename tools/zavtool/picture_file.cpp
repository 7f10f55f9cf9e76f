// Reading and writing picture entries.
#include "zavtool/picture_file.h"

#include "zavtool/commands.h"

// Converts a PicFile to and from the bytes of a picture entry. Both directions handle the fields
// in the same order, height before width and originY before originX, and must be changed together.
// The writer takes the pixels as they are, while the reader checks the size against the data.
Bytes WritePicFile(const PicFile& p) {
    ByteWriter w;
    WriteEntryStart(w, PIC_MAGIC, p.headerByte);
    w.i16(p.height);
    w.i16(p.width);
    w.i16(p.originY);
    w.i16(p.originX);
    w.i16(p.heightShift);
    w.raw(p.pixels.data(), p.pixels.size());
    return w.out;
}

PicFile ReadPicFile(const Bytes& bytes, const std::string& entry) {
    ByteReader r = ReadEntryStart(bytes, PIC_HEADER_SIZE, PIC_MAGIC, "picture", entry);
    PicFile p;
    p.headerByte = r.u8();
    p.height = r.i16();
    p.width = r.i16();
    p.originY = r.i16();
    p.originX = r.i16();
    p.heightShift = r.i16();
    // Must come before the casts below, where a negative side would turn into a huge size.
    if (p.height < 0 || p.width < 0)
        throw ToolError(TOOL_PROBLEMS,
                        entry + ": negative size " + std::to_string(p.width) + " x " + std::to_string(p.height));
    std::size_t size = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    if (bytes.size() < PIC_HEADER_SIZE + size)
        throw ToolError(TOOL_PROBLEMS, entry + ": " + std::to_string(bytes.size() - PIC_HEADER_SIZE) +
                                           " pixel bytes, but " + std::to_string(p.width) + " x " +
                                           std::to_string(p.height) + " needs " + std::to_string(size));
    // Bytes after the last pixel are ignored.
    p.pixels.assign(bytes.begin() + PIC_HEADER_SIZE,
                    bytes.begin() + static_cast<std::ptrdiff_t>(PIC_HEADER_SIZE + size));
    return p;
}

// A height of 64 gives 6 and 65 gives 7; heights of 1 or less give 0. The result stops at 15.
std::int16_t HeightShiftFor(int height) {
    std::int16_t k = 0;
    while (k < 15 && (1 << k) < height) ++k;
    return k;
}
