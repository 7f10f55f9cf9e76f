// zavtool pal build | dump
#include <iostream>
#include <string>

#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/palette_source.h"

// The option variables are static because the parser writes to them and the callbacks read them
// after this function has returned.
void AddPalCommands(CLI::App& app) {
    CLI::App* pal = app.add_subcommand("pal", "Build a palette with its shading and mix tables, or dump one");
    pal->require_subcommand(1);

    auto* build = pal->add_subcommand("build", "Build a palette from a TOML source, a text list or a PNG swatch");
    static std::string buildSource, buildOutput;
    // 0 means not given and lets the source or the default decide. The range checks start at 1, so
    // a typed 0 is refused and cannot be mistaken for it.
    static int levels = 0, shades = 0;
    build->add_option("source", buildSource, "palette source (.toml, .txt or .png)")->required();
    build->add_option("--levels", levels, "light levels, 1 to 32 (default: the source's, else 4)")
        ->check(CLI::Range(1, 32));
    build->add_option("--shades", shades, "shading maps per level, 1 to 256 (default: the source's, else 32)")
        ->check(CLI::Range(1, 256));
    build->add_option("-o,--output", buildOutput, "palette file to write (X.PAL)")->required();
    // The palette is built in full before the output is written, so an error thrown by the source
    // leaves an existing file as it was.
    build->callback([] { WriteFileBytes(buildOutput, WritePalFile(BuildPaletteSource(buildSource, levels, shades))); });

    auto* dump = pal->add_subcommand("dump", "Write a palette as a TOML source listing every map");
    static std::string dumpInput, dumpOutput;
    dump->add_option("palette", dumpInput, "palette file (X.PAL)")->required();
    dump->add_option("-o,--output", dumpOutput, "source to write (standard output when absent)");
    dump->callback([] {
        // The path is passed a second time as the name that error messages give.
        std::string text = DumpPaletteSource(ReadPalFile(ReadFileBytes(dumpInput), dumpInput));
        if (dumpOutput.empty())
            std::cout << text;
        else
            WriteFileText(dumpOutput, text);
    });
}
