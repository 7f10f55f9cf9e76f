// zavtool: builds, dumps, checks and draws the engine's data files.
#include <cstdio>
#include <exception>

#include "base/fatal.h"
#include "zavtool/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"zavtool: the data tool for archives, zones, pictures, palettes, textures and maths tables"};
    app.set_version_flag("--version", std::string("zavtool ") + ZAV_VERSION);
    app.require_subcommand(1);
    AddDatCommands(app);
    AddMathCommand(app);
    AddZoneCommands(app);
    AddTexCommands(app);
    AddPicCommands(app);
    AddPalCommands(app);
    AddBuildCommand(app);
    AddCheckCommand(app);
    AddMapCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = app.exit(e);
        return rc == 0 ? 0 : TOOL_USAGE;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "zavtool: %s\n", e.what());
        return e.status;
    } catch (const FatalErrorException& e) {
        std::fprintf(stderr, "zavtool: %s\n", e.message().c_str() + 1);
        return TOOL_PROBLEMS;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zavtool: %s\n", e.what());
        return TOOL_USAGE;
    }
    return toolStatus;
}
