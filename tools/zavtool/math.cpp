// zavtool math: writes "MATH.DAT", the sine, cosine and arctangent tables, from their definitions.
#include <cstring>

#include "world/fixmath.h"
#include "zavtool/bytes.h"
#include "zavtool/commands.h"

void AddMathCommand(CLI::App& app) {
    static std::string output;
    CLI::App* math = app.add_subcommand("math", "Generate MATH.DAT: sine, cosine and arctangent tables, rounded to nearest");
    math->add_option("-o,--output", output, "the file to write (20480 bytes)")->required();
    math->callback([] {
        static Fixed sine[SINE_ENTRIES], cosine[SINE_ENTRIES], atan[ATAN_ENTRIES];
        GenerateMathTables(sine, cosine, atan);
        Bytes bytes(MATH_FILE_SIZE);
        std::memcpy(bytes.data(), sine, sizeof sine);  // the tables are little-endian words
        std::memcpy(bytes.data() + sizeof sine, cosine, sizeof cosine);
        std::memcpy(bytes.data() + 2 * sizeof sine, atan, sizeof atan);
        WriteFileBytes(output, bytes);
    });
}
