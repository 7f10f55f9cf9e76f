// Reading and writing texture entries.
#include "zavtool/texture_file.h"

#include "zavtool/commands.h"

// The field order here must match ReadTexFile. Frame sets and steps have stored counts; the
// actions have none, as their number is fixed.
Bytes WriteTexFile(const TexFile& t) {
    ByteWriter w;
    WriteEntryStart(w, TEX_MAGIC, t.headerByte);
    // Each count takes 16 bits, so a list may hold at most 65535 records. BuildTextureSource keeps
    // to this through CollectNames.
    w.u16(static_cast<std::uint16_t>(t.frameSets.size()));
    w.u16(static_cast<std::uint16_t>(t.steps.size()));
    for (const TexFrameSet& f : t.frameSets) {
        for (const PictureName& n : f.pictures) w.text(n);
        w.raw(f.mirrored.data(), f.mirrored.size());
    }
    for (const TexStep& s : t.steps) {
        w.u16(s.frameSet);
        w.u16(s.duration);
        w.u16(s.next);
    }
    for (const TexAction& a : t.actions) {
        w.u16(a.firstStep);
        w.raw(a.unused.data(), a.unused.size());
    }
    return w.out;
}

TexFile ReadTexFile(const Bytes& bytes, const std::string& entry) {
    ByteReader r = ReadEntryStart(bytes, TEX_HEADER_SIZE, TEX_MAGIC, "texture", entry);
    TexFile t;
    t.headerByte = r.u8();
    std::size_t frameSets = r.u16(), steps = r.u16();
    std::size_t expected =
        TEX_HEADER_SIZE + TEX_FRAMESET_SIZE * frameSets + TEX_STEP_SIZE * steps + TEX_ACTION_SIZE * TEX_ACTIONS;
    // Checked before the lists are sized and filled, so the reads below stay within the data.
    // Longer input is accepted, but the bytes after the actions are not kept.
    if (bytes.size() < expected)
        throw ToolError(TOOL_PROBLEMS, entry + ": " + std::to_string(bytes.size()) + " bytes, but its counts need " +
                                           std::to_string(expected));
    t.frameSets.resize(frameSets);
    for (TexFrameSet& f : t.frameSets) {
        for (PictureName& n : f.pictures) n = r.text<TEX_NAME_FIELD>();
        for (std::uint8_t& m : f.mirrored) m = r.u8();
    }
    t.steps.resize(steps);
    for (TexStep& s : t.steps) {
        s.frameSet = r.u16();
        s.duration = r.u16();
        s.next = r.u16();
    }
    for (TexAction& a : t.actions) {
        a.firstStep = r.u16();
        // These bytes are kept as they are, so that writing the texture again gives back the same
        // action records.
        for (std::uint8_t& b : a.unused) b = r.u8();
    }
    return t;
}
