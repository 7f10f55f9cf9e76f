// The level guide's recipes, exactly as the guide prints them: each zone is built,
// checked clean, and played headless with the script the guide gives for it. What the
// recipe shows must be seen: the last screen differs from the first, and from the last
// screen of the same zone with its feature taken out.
#include <regex>
#include <vector>

#include "run_zav.h"

namespace {

struct Recipe {
    std::string name;  // "LIFT"
    std::string zone;  // the TOML source
    std::string script;
};

// The fenced blocks of the guide that start with "# recipe: NAME.toml" or
// "# script: NAME.txt", paired by name.
std::vector<Recipe> GuideRecipes() {
    // Scripts are attached only to recipes already collected, so in the guide a recipe's script
    // block has to come after its zone block. A recipe whose script is not found keeps an empty
    // one, which the test reports.
    const std::string guide = ReadText(std::string(ZAV_SOURCE_DIR) + "/docs/level-design.md");
    std::vector<Recipe> recipes;
    const std::regex block("```[a-z]*\n# (recipe|script): ([A-Z0-9]+)\\.(toml|txt)\n([\\s\\S]*?\n)```");
    for (std::sregex_iterator it(guide.begin(), guide.end(), block), end; it != end; ++it) {
        const std::smatch& m = *it;
        // The pattern consumes the heading line apart from the body, so it is put back here and
        // the text is again what the guide prints, for example "# recipe: LIFT.toml" followed by
        // the body. The body match is lazy and stops at the first closing fence that starts a
        // line.
        const std::string text = "# " + m[1].str() + ": " + m[2].str() + "." + m[3].str() + "\n" + m[4].str();
        if (m[1] == "recipe") {
            recipes.push_back({m[2], text, ""});
        } else {
            for (Recipe& r : recipes)
                if (r.name == m[2]) r.script = text;
        }
    }
    return recipes;
}

// Each recipe's feature taken out: every `from` in its source becomes `to`.
struct FeatureOff {
    const char* recipe;
    const char* from;
    const char* to;
};
// The handler names are matched with their quotes, so a longer name that merely contains one is
// left alone. The YARD entry also matches the guide's own remark, and rewording that line in the
// guide means changing it here too. A recipe added to the guide needs an entry in this table.
const FeatureOff FEATURES_OFF[] = {
    {"PANEL", "\"WTAGLI\"", "\"WANIM\""},
    {"SPLIT", "\"WTAGLI\"", "\"WANIM\""},
    {"TRACK", "\"WTAGLI\"", "\"WANIM\""},
    {"LIFT", "\"RFUP1\"", "\"RANIM\""},
    {"CRATE", "\"MOVABLE\", ", ""},
    {"WINDOW", "\"TRANSLUCENT\", ", ""},
    {"YARD", "ceilingHeight = 256        # high walls; no ceilingTexture: the sky",
     "ceilingHeight = 256\nceilingTexture = \"CEIL\""},
    {"MONITOR", "\"WMTXV\"", "\"WANIM\""},
    {"ANIM", "\"WTXVER\"", "\"WANIM\""},
    {"WALKER", "\"OWALK\"", "\"NO_NAME\""},
    {"NEST", "floorHeight = 24", "floorHeight = 0"},
    {"CRYSTAL", "\"OPICK\"", "\"NO_NAME\""},
    {"EXIT", "\"REXIT\"", "\"RANIM\""},
    {"TARGET", "\"OSWALK\"", "\"OWALK\""},
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t n = 0;
    // The search goes on after the inserted text, so a replacement that contained `from` would not
    // be replaced again. With an empty `to` it goes on at the same place, where the following text
    // has moved up.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()), ++n)
        text.replace(at, from.size(), to);
    // Without this, a recipe edited in the guide would yield an unchanged zone, and the later
    // comparison of screens would fail without saying why.
    EXPECT_GT(n, 0u) << "\"" << from << "\" is not in the recipe";
    return text;
}

std::string Tool(const std::string& dir, const std::string& args, int* status) {
    const ZavRun run = RunIn(dir, ZAVTOOL_EXE, args);
    *status = run.status;
    // Both streams are joined, so a failed step shows whatever the tool said, on either of them.
    return run.out + run.err;
}

}  // namespace

TEST(GuideRecipes, EachRecipeBuildsChecksCleanAndShowsItsFeature) {
    const std::vector<Recipe> recipes = GuideRecipes();
    // If the pattern matched nothing, the loop below would run over no recipes and the test would
    // pass.
    ASSERT_GE(recipes.size(), 10u) << "the guide's recipes were not found";
    ScratchDir dir;
    const std::string d = dir.path.string();
    // The recipes are added to a copy, so the archive in the build tree stays as it was built.
    std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT");
    for (const Recipe& r : recipes) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(r.script.empty()) << "no script for the recipe";
        WriteText(dir / (r.name + ".toml"), r.zone);
        WriteText(dir / (r.name + ".txt"), r.script);
        int status = 0;
        // The order matters: `zone build` makes the .ZON file, `dat add` puts it into the archive,
        // and `check` and the game then read it from there.
        std::string out = Tool(d, "zone build " + r.name + ".toml -o " + r.name + ".ZON", &status);
        ASSERT_EQ(status, 0) << out;
        out = Tool(d, "dat add ZAV.DAT " + r.name + ".ZON", &status);
        ASSERT_EQ(status, 0) << out;
        out = Tool(d, "check ZAV.DAT " + r.name, &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_TRUE(Contains(out, "1 zone(s) checked: 0 problem(s), 0 warning(s)")) << out;

        const ZavRun first = RunZav(d, r.name + " -headless -frames 1 -shot first.png");
        ASSERT_EQ(first.status, 0) << first.out << first.err;
        const ZavRun played = RunZav(d, r.name + " -headless -script " + r.name + ".txt -shot " + r.name + ".png");
        ASSERT_EQ(played.status, 0) << played.out << played.err;
        const std::string shot = ReadText(dir / (r.name + ".png"));
        // An empty shot would differ from the other two and pass both comparisons.
        ASSERT_FALSE(shot.empty());
        EXPECT_NE(shot, ReadText(dir / "first.png"));

        const FeatureOff* off = nullptr;
        for (const FeatureOff& f : FEATURES_OFF)
            if (r.name == f.recipe) off = &f;
        ASSERT_NE(off, nullptr) << "no way to take the recipe's feature out";
        // The altered zone gets a name of its own, such as LIFT0, and stands in the archive beside
        // the original. It is played with the original's script, so the two runs differ in the
        // zone alone.
        const std::string offName = r.name + "0";
        WriteText(dir / (offName + ".toml"), Replaced(r.zone, off->from, off->to));
        out = Tool(d, "zone build " + offName + ".toml -o " + offName + ".ZON", &status);
        ASSERT_EQ(status, 0) << out;
        out = Tool(d, "dat add ZAV.DAT " + offName + ".ZON", &status);
        ASSERT_EQ(status, 0) << out;
        const ZavRun without = RunZav(d, offName + " -headless -script " + r.name + ".txt -shot off.png");
        ASSERT_EQ(without.status, 0) << without.out << without.err;
        EXPECT_NE(shot, ReadText(dir / "off.png")) << "the feature is not seen";
    }
}
