// zavtool build DIR -o ZAV.DAT
#include <cstdio>
#include <string>

#include "zavtool/commands.h"
#include "zavtool/content_build.h"

// Registers the build command and, once its arguments are parsed, runs BuildContent and reports
// the outcome. The strings are static because parsing fills them after this function has returned.
// Warnings alone still count as success; problems end in a ToolError.
void AddBuildCommand(CLI::App& app) {
    static std::string dir, output, base;
    CLI::App* build =
        app.add_subcommand("build", "Build a content tree (palette, pictures, textures, zones, demos) into an archive");
    build->add_option("dir", dir, "content directory")->required();
    build->add_option("-o,--output", output, "archive to write (ZAV.DAT)")->required();
    build->add_option("--base", base,
                      "build an add-on over this archive: a partial tree, checked with the base's names");
    build->callback([] {
        ContentBuildReport report = BuildContent(dir, output, base);
        // Matches the prefix at position 0 only, so it is never printed twice.
        for (const std::string& w : report.warnings)
            std::fprintf(stderr, "zavtool: %s%s\n", w.rfind("warning: ", 0) == 0 ? "" : "warning: ", w.c_str());
        for (const std::string& p : report.problems) std::fprintf(stderr, "zavtool: %s\n", p.c_str());
        // Thrown after the loop, so every problem is listed first.
        if (!report.problems.empty())
            throw ToolError(TOOL_PROBLEMS,
                            std::to_string(report.problems.size()) + " problem(s); " + output + " not written");
        std::printf("%s: %d entries built, %d unchanged%s\n", output.c_str(), report.built, report.fromCache,
                    base.empty() ? ", MATH.DAT" : ", an add-on");
    });
}
