// The game around the world: the settings file and its bindings, the menu and pause, in
// whole-program runs of the demo.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "run_zav.h"

namespace {

struct GameShell : ::testing::Test {
    ScratchDir dir;
    const std::string data = std::string(" -data ") + ZAV_BINARY_DIR;
    ZavRun Run(const std::string& script, const std::string& args, const std::string& prefix = "") {
        WriteText(dir / "script.txt", script);
        return RunZav(dir.path.string(), "ZAV -headless -script script.txt" + data + " " + args, prefix);
    }
    // The player's angle on the last debug screen the run printed.
    static std::string LastAngle(const std::string& out) {
        static const std::regex angleLine("Angle=(-?[0-9]+)");
        std::string angle;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), angleLine);
             it != std::sregex_iterator(); ++it)
            angle = (*it)[1];
        return angle;
    }
    static std::vector<std::string> Hashes(const std::string& text) {
        std::vector<std::string> h;
        std::istringstream lines(text);
        for (std::string frame, hash; lines >> frame >> hash;) h.push_back(hash);
        return h;
    }
};

// L held for a second, then the debug screen: only a settings file that binds it turns.
const char* const TURN_ON_L = "5 down l\n40 up l\n45 down f2\n46 up f2\n47 down f2\n48 up f2\n50 down esc\n";

}  // namespace

TEST_F(GameShell, ASettingsFileBindsTheKeysOfAHeadlessRunOnlyWhenNamed) {
    WriteText(dir / "zav.toml", "[bindings]\nturn_right = [\"right\", \"l\"]\n");
    std::filesystem::create_directories(dir.path / "config" / "zav");
    WriteText((dir.path / "config" / "zav" / "zav.toml").string(), "[bindings]\nturn_right = [\"right\", \"l\"]\n");
    const ZavRun named = Run(TURN_ON_L, "-config zav.toml");
    ASSERT_EQ(named.status, 0) << named.err;
    // The player's own file is not read by a headless run.
    const ZavRun unnamed = Run(TURN_ON_L, "", "XDG_CONFIG_HOME=" + (dir.path / "config").string());
    ASSERT_EQ(unnamed.status, 0) << unnamed.err;
    const ZavRun plain = Run(TURN_ON_L, "");
    ASSERT_FALSE(LastAngle(plain.out).empty()) << plain.out;
    EXPECT_EQ(LastAngle(unnamed.out), LastAngle(plain.out)) << unnamed.out;
    EXPECT_NE(LastAngle(named.out), LastAngle(plain.out)) << named.out;
}

TEST_F(GameShell, AWrongSettingsFileGetsOneLineAndTheDefaults) {
    WriteText(dir / "bad.toml", "[mouse]\nsensitivity = \"fast\"\n[bindings]\nturn_right = \"l\"\n");
    const ZavRun run = Run(TURN_ON_L, "-config bad.toml");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_search(run.err, std::regex("^zav: bad.toml: mouse.sensitivity [^\n]*the defaults are used\n$")))
        << run.err;
    EXPECT_EQ(LastAngle(run.out), LastAngle(Run(TURN_ON_L, "").out));
}

// F3 opens the menu; the world stands while it is open (the frame hashes stay), Esc closes
// it, and Quit ends the run only once confirmed.
TEST_F(GameShell, TheMenuHoldsTheWorldAndQuitsOnlyAfterConfirmation) {
    std::string script = "2 down up\n10 down f3\n11 up f3\n";
    int f = 12;
    auto press = [&](const char* key) {
        script += std::to_string(f) + " down " + key + "\n" + std::to_string(f + 1) + " up " + key + "\n";
        f += 2;
    };
    // Quit, the last line (the walk holds the up arrow: the menu is worked downwards).
    for (int i = 0; i < 5; ++i) press("down");
    press("enter");  // the confirmation: "No" is chosen
    press("enter");  // no: back to the menu
    const int stillOpen = f;
    for (int i = 0; i < 5; ++i) press("down");
    press("enter");
    press("down");   // "Yes"
    press("enter");  // the run ends with this frame
    const int quitFrame = f - 2;
    script += "200 down esc\n";
    const ZavRun run = Run(script, "-framehashes hashes.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Total frames drawn: " + std::to_string(quitFrame + 1) + "\n")) << run.out;
    const std::vector<std::string> hashes = Hashes(ReadText(dir / "hashes.txt"));
    ASSERT_GT(hashes.size(), static_cast<std::size_t>(stillOpen));
    // The player walks until the menu opens, then the world stands.
    EXPECT_NE(hashes[5], hashes[9]);
    for (int i = 11; i <= quitFrame; ++i) EXPECT_EQ(hashes[static_cast<std::size_t>(i)], hashes[11]) << i;
}

TEST_F(GameShell, PauseHoldsTheWorldUntilPressedAgain) {
    const ZavRun run = Run("2 down up\n10 down pause\n11 up pause\n40 down pause\n41 up pause\n60 down esc\n",
                           "-framehashes hashes.txt -shot last.png");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> hashes = Hashes(ReadText(dir / "hashes.txt"));
    ASSERT_EQ(hashes.size(), 61u);
    for (int i = 11; i < 40; ++i) EXPECT_EQ(hashes[static_cast<std::size_t>(i)], hashes[10]) << i;
    EXPECT_NE(hashes[50], hashes[40]);  // walking again
}

// A recording holds the preset and bindings it was made with: replayed without the
// settings file, it steers as recorded.
TEST_F(GameShell, ARecordingReplaysWithTheBindingsItWasMadeWith) {
    WriteText(dir / "zav.toml", "[bindings]\nturn_right = [\"right\", \"l\"]\n");
    const ZavRun recorded = Run(TURN_ON_L, "-config zav.toml -record rec.txt -framehashes a.txt");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_TRUE(Contains(ReadText(dir / "rec.txt"), "\nsetting turn_right = [\"right\", \"l\"]\n"));
    const ZavRun played =
        RunZav(dir.path.string(), "ZAV -headless -play rec.txt -framehashes b.txt" + data);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(ReadText(dir / "b.txt"), ReadText(dir / "a.txt"));
    EXPECT_EQ(LastAngle(played.out), LastAngle(recorded.out));
}
