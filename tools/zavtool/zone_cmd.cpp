// zavtool zone build | dump
#include <cstdio>
#include <iostream>
#include <string>

#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace {

// Registers the two `zone` subcommands, which convert between a TOML source and a stored zone
// file. Each callback does its whole conversion in memory and writes the output last, so an
// exception while reading or converting leaves an existing output file untouched.
std::string ReadText(const std::string& path) {
    Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

}  // namespace

void AddZoneCommands(CLI::App& app) {
    CLI::App* zone = app.add_subcommand("zone", "Build a zone from its TOML source, or dump a zone as one");
    zone->require_subcommand(1);

    auto* build = zone->add_subcommand("build", "Build SRC.toml into a zone file");
    // Static because the captureless callback runs when the command line is parsed, after this
    // function has returned; local strings would be gone by then. The dump strings below are
    // static for the same reason.
    static std::string buildSource, buildOutput;
    build->add_option("source", buildSource, "zone source (TOML)")->required();
    build->add_option("-o,--output", buildOutput, "zone file to write (X.ZON)")->required();
    build->callback([] {
        ZoneFile z = BuildZoneSource(ReadText(buildSource), buildSource);
        WriteFileBytes(buildOutput, WriteZoneFile(z));
    });

    auto* dump = zone->add_subcommand("dump", "Write a zone file as a TOML source that builds back to the same bytes");
    static std::string dumpInput, dumpOutput;
    dump->add_option("zone", dumpInput, "zone file (X.ZON)")->required();
    dump->add_option("-o,--output", dumpOutput, "source to write (standard output when absent)");
    dump->callback([] {
        std::size_t extra = 0;
        ZoneFile z = ReadZoneFile(ReadFileBytes(dumpInput), dumpInput, &extra);
        // Reported on stderr, so that a dump sent to standard output holds only TOML.
        if (extra)
            std::fprintf(stderr, "zavtool: %s: %zu bytes after the trailer are not part of the zone and are not kept\n",
                         dumpInput.c_str(), extra);
        std::string text = DumpZoneSource(z);
        if (dumpOutput.empty())
            std::cout << text;
        else
            WriteFileText(dumpOutput, text);
    });
}
