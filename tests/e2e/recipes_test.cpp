// The level guide's recipes, exactly as the guide prints them: each zone is built,
// checked clean, and played headless with the script the guide gives for it; the
// last screen must differ from the first, so that what the recipe shows is seen.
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
    const std::string guide = ReadText(std::string(ZAV_SOURCE_DIR) + "/docs/level-design.md");
    std::vector<Recipe> recipes;
    const std::regex block("```[a-z]*\n# (recipe|script): ([A-Z0-9]+)\\.(toml|txt)\n([\\s\\S]*?\n)```");
    for (std::sregex_iterator it(guide.begin(), guide.end(), block), end; it != end; ++it) {
        const std::smatch& m = *it;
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

std::string Tool(const std::string& dir, const std::string& args, int* status) {
    const ZavRun run = RunIn(dir, ZAVTOOL_EXE, args);
    *status = run.status;
    return run.out + run.err;
}

}  // namespace

TEST(GuideRecipes, EachRecipeBuildsChecksCleanAndShowsItsFeature) {
    const std::vector<Recipe> recipes = GuideRecipes();
    ASSERT_GE(recipes.size(), 10u) << "the guide's recipes were not found";
    ScratchDir dir;
    const std::string d = dir.path.string();
    std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT");
    for (const Recipe& r : recipes) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(r.script.empty()) << "no script for the recipe";
        WriteText(dir / (r.name + ".toml"), r.zone);
        WriteText(dir / (r.name + ".txt"), r.script);
        int status = 0;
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
        ASSERT_FALSE(shot.empty());
        EXPECT_NE(shot, ReadText(dir / "first.png"));
    }
}
