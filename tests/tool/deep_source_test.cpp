// Sources nested far deeper than any source needs (a dotted key or a table header of tens
// of thousands of levels, arrays in arrays) are refused with the file and line, status 1,
// by every command that reads TOML, before the parser could run out of stack.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/scratch.h"

namespace {

std::string Repeat(const std::string& part, int times, const std::string& between) {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? between : "") + part;
    return out;
}

void Text(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

TEST(DeepSources, EveryTomlReaderRefusesDeepNestingWithFileAndLine) {
    ScratchDir dir;
    const std::string dotted = "[zone]\n" + Repeat("a", 31250, ".") + " = 1\n";
    const std::string header = "# deep\n\n[" + Repeat("a", 50000, ".") + "]\n";
    const std::string arrays = "x = " + std::string(5000, '[') + std::string(5000, ']') + "\n";
    const std::string inlineTables = "x = " + Repeat("{ a = ", 3000, "") + "1" + std::string(3000, '}') + "\n";
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {{dotted, ":2:"}, {header, ":3:"}, {arrays, ":1:"}, {inlineTables, ":1:"}};
    for (const Case& c : cases) {
        Text(dir / "deep.toml", c.text);
        for (const std::string& command :
             {"zone build " + Quote(dir / "deep.toml") + " -o " + Quote(dir / "X.ZON"),
              "tex build " + Quote(dir / "deep.toml") + " -o " + Quote(dir / "X.TEX"),
              "pal build " + Quote(dir / "deep.toml") + " --levels 32 --shades 16 -o " + Quote(dir / "X.PAL")}) {
            RunResult r = Zavtool(command);
            EXPECT_EQ(r.status, 1) << command << "\n" << r.output.substr(0, 300);
            EXPECT_NE(r.output.find("deep.toml" + c.line + " nested more than 32 levels"), std::string::npos)
                << command << "\n"
                << r.output.substr(0, 300);
        }
    }
    // The same through a content tree, where pictures.toml and palette sources are read too.
    for (const char* sub : {"c/zones", "c/pictures", "c/palette"}) std::filesystem::create_directories(dir.path / sub);
    Text(dir / "c/zones/z.toml", dotted);
    Text(dir / "c/pictures/pictures.toml", header);
    Text(dir / "c/palette/p.toml", arrays);
    RunResult r = Zavtool("build " + Quote(dir / "c") + " -o " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(r.status, 1) << r.output.substr(0, 600);
    EXPECT_NE(r.output.find("z.toml:2: nested more than 32 levels"), std::string::npos) << r.output.substr(0, 600);
    EXPECT_NE(r.output.find("pictures.toml:3: nested more than 32 levels"), std::string::npos)
        << r.output.substr(0, 600);
}

TEST(DeepSources, NestingThatSourcesUseStillReads) {
    ScratchDir dir;
    // Thirty-two levels in all: a header of 20, a dotted key of 10 and an array in an array.
    std::string text = "[";  // appended: GCC 12 misreads "[" + std::string as an overlapping copy
    text += Repeat("a", 20, ".") + "]\n" + Repeat("b", 10, ".") + " = [[1, 2], \"[[[{\"]\n";
    Text(dir / "ok.toml", text);
    RunResult r = Zavtool("zone build " + Quote(dir / "ok.toml") + " -o " + Quote(dir / "X.ZON"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output.find("nested more than"), std::string::npos) << r.output;
}

}  // namespace
