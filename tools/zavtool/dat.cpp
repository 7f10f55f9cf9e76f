// zavtool dat: creates archives and lists, adds, extracts, deletes and verifies their entries.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/maintenance.h"
#include "zavtool/commands.h"

namespace {

// Ends the command with the archive operation's message when it failed.
void Check(const ArchiveResult& result) {
    // Notes go to standard error before the result is judged, so they appear whether the operation
    // succeeded or failed.
    for (const std::string& note : result.notes) std::fprintf(stderr, "zavtool: %s\n", note.c_str());
    if (result.ok()) return;
    // Throwing leaves the calling callback at once, so whatever follows a Check there runs only
    // after success. An INPUT fault means the data itself has problems (exit status 1), and other
    // faults end with the usage status (2).
    throw ToolError(result.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, result.message);
}

// One instance serves all the dat subcommands: the parser fills it, then the callback of the
// chosen subcommand reads it. Fields a subcommand does not register keep their defaults.
struct DatArguments {
    std::string archive;
    std::vector<std::string> items;
    std::string directory = ".";
};

// Registers ARCHIVE before the caller adds its own positionals, so the first plain argument is the
// archive and the FILE or NAME arguments come after it. The option keeps a reference into args,
// which must therefore outlive parsing.
CLI::App* Subcommand(CLI::App& dat, const char* name, const char* description, DatArguments& args) {
    CLI::App* sub = dat.add_subcommand(name, description);
    sub->add_option("ARCHIVE", args.archive, "the archive file")->required();
    return sub;
}

}  // namespace

void AddDatCommands(CLI::App& app) {
    // Static because parsing happens after this function has returned: the options still write
    // here then, and the callbacks use it without capturing it.
    static DatArguments args;
    CLI::App* dat =
        app.add_subcommand("dat", "Create archives and list, add, extract, delete and verify their entries");
    // Exactly one subcommand runs per call, so the shared arguments are never mixed between two of
    // them.
    dat->require_subcommand(1);
    dat->footer(
        "An entry's name is the added file's base name in upper case, at most 15 characters; lookups ignore case.\n"
        "Every change is made on a copy beside the archive and renamed into place when complete.\n"
        "Exit status: 0 done, 1 the archive or a file has problems, 2 usage or input/output error.");

    CLI::App* create = Subcommand(*dat, "create", "Create a new, empty archive (an existing file is left alone)", args);
    create->callback([] { Check(ArchiveCreateFile(args.archive)); });

    CLI::App* list = Subcommand(*dat, "list", "List the entries in directory order: name, offset and size", args);
    list->callback([] {
        std::vector<ArchiveEntry> directory;
        Check(ArchiveListFile(args.archive, directory));
        // Reached only when the listing succeeded. The name column is 15 wide, the longest name an
        // entry can have, so the numbers stay aligned.
        for (const ArchiveEntry& entry : directory)
            std::printf("%-15s %10d %10d\n", ArchiveEntryName(entry).c_str(), entry.offset, entry.size);
    });

    CLI::App* add = Subcommand(*dat, "add", "Add files as entries (all or none); a missing archive is created", args);
    // A vector option takes several values, so the remaining plain arguments are gathered into
    // items in the order given.
    add->add_option("FILE", args.items, "files to add")->required();
    add->callback([] { Check(ArchiveAddFiles(args.archive, args.items)); });

    CLI::App* extract =
        Subcommand(*dat, "extract", "Write entries to files of their names, replacing existing files", args);
    extract->add_option("NAME", args.items, "entry names (plain file names)")->required();
    extract->add_option("-o,--output", args.directory, "directory to write into (default: the working directory)");
    extract->callback([] { Check(ArchiveExtractEntries(args.archive, args.items, args.directory)); });

    CLI::App* remove = Subcommand(*dat, "delete", "Delete entries and their data (all or none)", args);
    remove->add_option("NAME", args.items, "entry names")->required();
    remove->callback([] { Check(ArchiveDeleteEntries(args.archive, args.items)); });

    CLI::App* verify = Subcommand(*dat, "verify",
                                  "Check the magic, the directory's name order and that the entries lie in the data "
                                  "area without overlapping and cover it whole",
                                  args);
    // Two kinds of failure are kept apart: an archive that cannot be examined ends in Check, while
    // faults found in it arrive in problems and are printed to standard output as the command's
    // result.
    verify->callback([] {
        std::vector<std::string> problems;
        Check(ArchiveVerifyFile(args.archive, problems));
        for (const std::string& problem : problems) std::printf("%s: %s\n", args.archive.c_str(), problem.c_str());
        // Verification returns no entry count, so the directory is read a second time for the
        // summary line, and only when nothing was found.
        if (problems.empty()) {
            std::vector<ArchiveEntry> directory;
            Check(ArchiveListFile(args.archive, directory));
            std::printf("%s: sound, %zu %s\n", args.archive.c_str(), directory.size(),
                        directory.size() == 1 ? "entry" : "entries");
        }
        // Findings are a normal end and throw nothing, so the exit status travels through
        // toolStatus, which main returns after parsing once the output is flushed.
        toolStatus = problems.empty() ? TOOL_OK : TOOL_PROBLEMS;
    });
}
