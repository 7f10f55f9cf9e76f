// zavtool tex build | dump
#include <iostream>
#include <string>

#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/texture_source.h"

// Registers the two directions of texture conversion, TOML source to texture file and back, as
// subcommands whose callbacks CLI11 runs once parsing has filled their options.
void AddTexCommands(CLI::App& app) {
    CLI::App* tex = app.add_subcommand("tex", "Build a texture from its TOML source, or dump a texture as one");
    tex->require_subcommand(1);

    auto* build = tex->add_subcommand("build", "Build SRC.toml into a texture file");
    // Static because CLI11 keeps references to these strings and the captureless callbacks read
    // them after this function has returned.
    static std::string buildSource, buildOutput;
    build->add_option("source", buildSource, "texture source (TOML)")->required();
    build->add_option("-o,--output", buildOutput, "texture file to write (X.TEX)")->required();
    build->callback([] {
        Bytes text = ReadFileBytes(buildSource);
        // The path goes along only to label errors as "path:line: message"; a ToolError here
        // leaves the output file unwritten.
        TexFile t = BuildTextureSource(std::string(text.begin(), text.end()), buildSource);
        WriteFileBytes(buildOutput, WriteTexFile(t));
    });

    auto* dump =
        tex->add_subcommand("dump", "Write a texture file as a TOML source that builds back to the same bytes");
    static std::string dumpInput, dumpOutput;
    dump->add_option("texture", dumpInput, "texture file (X.TEX)")->required();
    dump->add_option("-o,--output", dumpOutput, "source to write (standard output when absent)");
    dump->callback([] {
        std::string text = DumpTextureSource(ReadTexFile(ReadFileBytes(dumpInput), dumpInput));
        // Without -o the string stays empty, which selects standard output.
        if (dumpOutput.empty())
            std::cout << text;
        else
            WriteFileText(dumpOutput, text);
    });
}
