// Texture sources: references by name, defaults, and dumps of hand-made textures that
// build back to the same bytes.
#include <gtest/gtest.h>

#include "tool/handmade.h"
#include "zavtool/commands.h"
#include "zavtool/texture_file.h"
#include "zavtool/texture_source.h"

namespace {

// Names in the source become indices in the file, and a step may name one that is defined further
// down, as "lit" does with "dark".
TEST(TextureSource, StepsAndActionsResolveByName) {
    TexFile t = BuildTextureSource(
        "actions = [\"lit\", \"dark\"]\n"
        "[[frameset]]\nname = \"on\"\npictures = \"LAMPON\"\n"
        "[[frameset]]\nname = \"off\"\npictures = \"LAMPOFF\"\nmirrored = [true, false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7]\n"
        "[[step]]\nname = \"lit\"\nframeset = \"on\"\nduration = 50\nnext = \"dark\"\n"
        "[[step]]\nname = \"dark\"\nframeset = \"off\"\nduration = 50\n",
        "t.toml");
    ASSERT_EQ(t.frameSets.size(), 2u);
    ASSERT_EQ(t.steps.size(), 2u);
    EXPECT_EQ(t.frameSets[0].pictures[15].text(), "LAMPON");
    EXPECT_EQ(t.frameSets[1].mirrored[0], 1);
    // true is stored as 1, while a number such as 7 is kept as given instead of being reduced to a
    // flag.
    EXPECT_EQ(t.frameSets[1].mirrored[15], 7);
    EXPECT_EQ(t.steps[0].frameSet, 0);
    EXPECT_EQ(t.steps[0].next, 1);
    EXPECT_EQ(t.steps[1].frameSet, 1);
    EXPECT_EQ(t.steps[1].next, 1);  // a step without `next` holds
    EXPECT_EQ(t.actions[0].firstStep, 0);
    EXPECT_EQ(t.actions[1].firstStep, 1);
    // Actions that the source does not name start at step 0.
    EXPECT_EQ(t.actions[15].firstStep, 0);
}

// Each source holds one mistake, and the expected text starts with the line it is on. The values
// lie just or clearly past a limit: a name of 10 letters where 9 fit, and 70000 where a 16-bit
// duration ends at 65535.
TEST(TextureSource, ErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* expect;
    } cases[] = {
        {"[[frameset]]\npictures = \"A\"\n[[step]]\nnext = \"nowhere\"\n", "t.toml:4: no step named \"nowhere\""},
        {"[[frameset]]\npictures = [\"A\", \"B\"]\n", "t.toml:2: pictures is one name"},
        {"[[frameset]]\npictures = \"TENLETTERS\"\n", "t.toml:2: name \"TENLETTERS\" is longer than 9"},
        {"[[step]]\nduration = 70000\n", "t.toml:2: value 70000"},
        {"actions = [\"x\"]\n", "t.toml:1: no step named \"x\""},
        {"[[step]]\nframset = 1\n", "t.toml:2: step: unknown key \"framset\""},
    };
    for (const Case& c : cases) {
        try {
            BuildTextureSource(c.source, "t.toml");
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const ToolError& e) { EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what(); }
    }
}

// The entry is laid out by hand: 8 header bytes, 2 frame sets of 176, 3 steps of 6 and 16 actions
// of 14, 602 bytes in all. Dumping and building it must lose none of them.
TEST(TextureSource, DumpOfHandmadeTextureBuildsBackToTheSameBytes) {
    Handmade h;
    h.str("TX6").u8(7).u16(2).u16(3);
    for (int d = 0; d < 16; ++d) h.field(d % 2 ? "WALKB" : "WALKA", 10);
    for (int d = 0; d < 16; ++d) h.u8(d > 8 ? 1 : 0);
    // The length 9 is passed along because a string made from the literal alone would end at the
    // zero and drop "junk".
    for (int d = 0; d < 16; ++d) h.field(std::string("BOOM\0junk", 9), 10);  // bytes after a name's end
    for (int d = 0; d < 16; ++d) h.u8(d == 3 ? 255 : 0);
    h.u16(0).u16(12).u16(1);
    h.u16(1).u16(65535).u16(2);
    h.u16(9).u16(0).u16(40);  // indices with no record: kept as numbers
    for (int a = 0; a < 16; ++a) {
        // Only action 5 has values other than zero in its 12 further bytes, 1 to 12, so a dump
        // that dropped or reordered them would show.
        h.u16(a % 3);
        for (int k = 0; k < 12; ++k) h.u8(a == 5 ? k + 1 : 0);
    }
    TexFile t = ReadTexFile(h.b, "HAND.TEX");
    std::string source = DumpTextureSource(t);
    EXPECT_EQ(WriteTexFile(BuildTextureSource(source, "dump.toml")), h.b) << source;
}

TEST(TextureSource, ShortEntriesAreRejected) {
    Handmade h;
    // The header announces one frame set and one step, but the data ends right after it.
    h.str("TX6").u8(0).u16(1).u16(1);
    EXPECT_THROW(ReadTexFile(h.b, "SHORT.TEX"), ToolError);
}

}  // namespace
