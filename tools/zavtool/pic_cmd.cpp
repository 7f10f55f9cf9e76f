// zavtool pic import | export
#include <cstdio>
#include <string>

#include "archive/maintenance.h"
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/palette_file.h"
#include "zavtool/picture_convert.h"

namespace {

// Palette files hold 6-bit components; WidenPalette turns them into the Colours that the picture
// conversions take.
Colours LoadColours(const std::string& path) {
    PalFile pal = ReadPalFile(ReadFileBytes(path), path);
    return WidenPalette(pal.colours.data());
}

// The palette a command names: a file with --palette, or with --archive an entry of that
// archive (--palette then names the entry; without it, the archive's only palette).
Colours ChosenColours(const std::string& palette, const std::string& archive) {
    // Without an archive there is nothing to search, so the palette must be named and is read as a
    // file path.
    if (archive.empty()) {
        if (palette.empty()) throw ToolError(TOOL_USAGE, "name a palette: --palette X.PAL or --archive ZAV.DAT");
        return LoadColours(palette);
    }
    std::vector<ArchiveMember> members;
    ArchiveResult r = ReadArchiveFile(archive, members);
    if (!r.ok()) throw ToolError(r.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, r.message);
    std::string wanted = UpperCase(palette);
    // An entry name without a dot gets the extension: "stone" becomes "STONE.PAL", while
    // "stone.pal" just becomes "STONE.PAL" by its capitals.
    if (!wanted.empty() && wanted.find('.') == std::string::npos) wanted += ".PAL";
    // Holds pointers into `members`, which must not be changed or resized until the palette has
    // been read.
    std::vector<const ArchiveMember*> found;
    for (const ArchiveMember& m : members) {
        const std::string name = UpperCase(m.name);
        // With no name given, any entry ending in ".PAL" with something before it is a candidate;
        // otherwise the whole name must match.
        if (wanted.empty() ? name.size() > 4 && name.substr(name.size() - 4) == ".PAL" : name == wanted)
            found.push_back(&m);
    }
    // Exactly one match is accepted. None and several are both refused rather than choosing a
    // palette silently, and that includes two entries whose names differ only in case.
    if (found.size() != 1)
        throw ToolError(
            TOOL_USAGE,
            archive + (found.empty() ? ": no palette entry " + (wanted.empty() ? std::string("(.PAL)") : wanted)
                                     : ": more than one palette: name one with --palette NAME"));
    return WidenPalette(ReadPalFile(found[0]->data, found[0]->name).colours.data());
}

}  // namespace

void AddPicCommands(CLI::App& app) {
    CLI::App* pic = app.add_subcommand("pic", "Import a picture from PNG, or export one as PNG");
    pic->require_subcommand(1);

    auto* import = pic->add_subcommand("import", "Quantise a PNG to the palette and write a picture");
    static std::string importInput, importPalette, importArchive, importOutput, origin;
    // -1 means not given. 0 cannot serve for that, since it is a valid shift.
    static long shift = -1;
    import->add_option("png", importInput, "PNG file")->required();
    import->add_option("--palette", importPalette, "palette file (X.PAL), or with --archive the palette entry's name");
    import->add_option("--archive", importArchive, "take the palette from this archive (ZAV.DAT)");
    import->add_option("--origin", origin, "origin X,Y (default: the PNG's text chunk, else 0,0)");
    import
        ->add_option("--shift", shift,
                     "heightShift K (default: the PNG's text chunk, else the smallest k with 2^k >= height)")
        ->check(CLI::Range(0, 15));
    import->add_option("-o,--output", importOutput, "picture file to write (X.PIC)")->required();
    import->callback([] {
        // Members left unset tell ImportPicture to use the PNG's text chunk or its defaults.
        PicturePlacement placement;
    if (!origin.empty()) {
        long x = 0, y = 0;
        char comma = 0, rest = 0;
        // The final %c catches trailing characters: "3,10" converts three items, "3,10x" four, and
        // four is refused. The comma test is needed too, because "3 10" also converts three,
        // reading '1' as the separator and 0 as y.
        if (std::sscanf(origin.c_str(), "%ld %c %ld %c", &x, &comma, &y, &rest) != 3 || comma != ',')
            throw ToolError(TOOL_USAGE, "--origin is X,Y, not \"" + origin + "\"");
        placement.originX = x;
        placement.originY = y;
    }
    if (shift >= 0) placement.heightShift = shift;
    Colours colours = ChosenColours(importPalette, importArchive);
    PngImage png = ReadPicturePng(ReadFileBytes(importInput), importInput);
    // Conversion finishes before the file is written, so a PNG that is refused does not disturb an
    // existing output.
    WriteFileBytes(importOutput, WritePicFile(ImportPicture(png, colours, placement, importInput)));
});

    auto* exportCmd = pic->add_subcommand("export", "Write a picture as an indexed PNG in the palette's colours");
    static std::string exportInput, exportPalette, exportArchive, exportOutput;
    exportCmd->add_option("picture", exportInput, "picture file (X.PIC), or with --archive the picture entry's name")
        ->required();
    exportCmd->add_option("--palette", exportPalette, "palette file (X.PAL), or with --archive the palette entry's name");
    exportCmd->add_option("--archive", exportArchive,
                          "take the picture (when it is no file) and the palette from this archive (ZAV.DAT)");
    exportCmd->add_option("-o,--output", exportOutput, "PNG file to write")->required();
    exportCmd->callback([] {
        Bytes bytes;
        std::string name = exportInput;
        // Opened only to learn whether the name is a file. A file wins over an archive entry of
        // the same name.
        std::FILE* f = std::fopen(exportInput.c_str(), "rb");
        // Without an archive a missing file also takes this branch, so that ReadFileBytes deals
        // with the failure.
        if (f || exportArchive.empty()) {
            if (f) std::fclose(f);
            bytes = ReadFileBytes(exportInput);
        } else {
            std::vector<ArchiveMember> members;
            ArchiveResult r = ReadArchiveFile(exportArchive, members);
            if (!r.ok()) throw ToolError(r.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, r.message);
            // `name` becomes the entry name here, "door" giving "DOOR.PIC", and later messages use
            // it in place of the path typed.
            name = UpperCase(exportInput.find('.') == std::string::npos ? exportInput + ".PIC" : exportInput);
            bool found = false;
            for (ArchiveMember& m : members)
                if (UpperCase(m.name) == name) {
                    // The data is moved out, not copied, as the member list is dropped after this
                    // block. The loop runs on, so of several matching entries the last is taken.
                    bytes = std::move(m.data);
                    found = true;
                }
            if (!found) throw ToolError(TOOL_USAGE, exportArchive + ": no entry " + name);
        }
        PicFile p = ReadPicFile(bytes, name);
        // The archive, when given, supplies the palette even if the picture came from a file;
        // --palette then names an entry, not a path.
        WriteFileBytes(exportOutput, ExportPicture(p, ChosenColours(exportPalette, exportArchive), name));
    });
}
