// zavtool: builds, dumps, checks and draws the engine's data files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "base/fatal.h"
#include "base/printable.h"
#include "editapi/view_cmd.h"
#include "zavtool/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"zavtool: the data tool for archives, zones, pictures, palettes, textures and maths tables"};
    app.set_version_flag("--version", std::string("zavtool ") + ZAV_VERSION);
    app.require_subcommand(1);
    // These calls only register subcommands. The chosen command's callback runs inside app.parse
    // below, which is why errors thrown by commands arrive at the handlers there.
    AddDatCommands(app);
    AddMathCommand(app);
    AddZoneCommands(app);
    AddTexCommands(app);
    AddPicCommands(app);
    AddPalCommands(app);
    AddBuildCommand(app);
    AddCheckCommand(app);
    AddMapCommand(app);
    AddSoundCommands(app);
    AddViewCommands(app);
    // Whatever a command printed must have reached its destination (a full device, a
    // closed pipe): otherwise the command failed, whatever it found.
    const auto outputWritten = [] {
        // Cleared so that an old errno is not reported. An earlier failed write can leave ferror
        // set while this flush succeeds; errno is then still 0 and EIO is named instead.
        errno = 0;
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
        std::fprintf(stderr, "zavtool: cannot write standard output: %s\n", std::strerror(errno ? errno : EIO));
        return false;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as ParseError; exit prints them and returns 0. The
        // library's other codes are folded into TOOL_USAGE.
        int rc = app.exit(e);
        if (!outputWritten()) return TOOL_USAGE;
        return rc == 0 ? 0 : TOOL_USAGE;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "zavtool: %s\n", PrintableText(e.what()).c_str());
        return outputWritten() ? e.status : TOOL_USAGE;
    } catch (const FatalErrorException& e) {
        std::fprintf(stderr, "zavtool: %s\n", e.message().c_str() + 1);
        return TOOL_PROBLEMS;
    } catch (const std::exception& e) {
        // Must stay the last handler: ParseError derives from std::exception and would otherwise
        // be caught here, losing the help and version handling.
        std::fprintf(stderr, "zavtool: %s\n", PrintableText(e.what()).c_str());
        return TOOL_USAGE;
    }
    return outputWritten() ? toolStatus : TOOL_USAGE;
}
