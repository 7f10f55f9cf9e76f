// zavtool math: writes "MATH.DAT", the sine, cosine and arctangent tables, from their definitions.
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/content_build.h"

void AddMathCommand(CLI::App& app) {
    static std::string output;
    CLI::App* math =
        app.add_subcommand("math", "Generate MATH.DAT: sine, cosine and arctangent tables, rounded to nearest");
    math->add_option("-o,--output", output, "the file to write (20480 bytes)")->required();
    math->callback([] { WriteFileBytes(output, MathFileBytes()); });
}
