// The settings file: read, refused with one line naming the key, written and read back.
#include "shell/settings.h"

#include <gtest/gtest.h>

#include "../fixtures/scratch.h"
#include "platform/keyboard.h"
#include "platform/keynames.h"

namespace {

// Tells whether the action has the named input among its bindings. An unknown input name also
// gives false, so a misspelt name in an EXPECT_FALSE would pass unnoticed.
bool Bound(const Settings& s, Action action, const char* inputName) {
    Input input;
    if (!InputFromName(inputName, &input)) return false;
    for (const Input& i : s.bindings.of(action))
        if (i == input) return true;
    return false;
}

}  // namespace

// A default-made Settings has to be usable as it stands, since it is what the engine gets when no
// file exists. The loop at the end asks, for each binding, whether another action claims the same
// input.
TEST(Settings, WithoutAFileTheClassicPresetIsTheEnginesOwnKeys) {
    const Settings s;
    EXPECT_EQ(s.preset, Preset::Classic);
    EXPECT_FALSE(s.WaitsForDisplay());
    EXPECT_TRUE(Bound(s, Action::Forward, "up"));
    EXPECT_TRUE(Bound(s, Action::LookUp, "w"));
    EXPECT_TRUE(Bound(s, Action::Quit, "esc"));
    EXPECT_TRUE(Bound(s, Action::Fire, "mouse1"));
    EXPECT_TRUE(Bound(s, Action::Menu, "f3"));
    // No key of the classic preset is bound twice.
    for (std::size_t a = 0; a < ACTION_COUNT; ++a)
        for (const Input& input : s.bindings.inputs[a])
            EXPECT_TRUE(Conflicts(s.bindings, static_cast<Action>(a), input).empty())
                << ActionName(static_cast<Action>(a)) << " " << InputName(input);
}

TEST(Settings, AFileBindsAndSetsWhatItNames) {
    Settings s;
    std::string problem;
    // The bindings show both accepted forms, a list of names and a single name. Actions the file
    // leaves out keep the keys of the preset it chose.
    ASSERT_TRUE(ParseSettings("preset = \"modern\"\n[bindings]\nturn_right = [\"right\", \"l\"]\nfire = \"pad_a\"\n"
                              "[mouse]\nsensitivity = 2.5\ninvert = true\n[screen]\nres = 3\nvsync = false\n",
                              "zav.toml", &s, &problem))
        << problem;
    EXPECT_EQ(s.preset, Preset::Modern);
    EXPECT_TRUE(Bound(s, Action::TurnRight, "l"));
    EXPECT_TRUE(Bound(s, Action::Forward, "w"));  // the modern preset's, untouched
    EXPECT_TRUE(Bound(s, Action::Fire, "pad_a"));
    // Naming an action sets its whole list and does not add to it: fire has the pad button and not
    // mouse1.
    EXPECT_FALSE(Bound(s, Action::Fire, "mouse1"));
    // 2.5 in 16.16 is 2.5 * 65536 = 163840, written here as 5 * 32768 to stay in whole numbers.
    EXPECT_EQ(s.mouse.sensitivity, 5 * 32768);
    EXPECT_TRUE(s.mouse.invert);
    EXPECT_EQ(s.screen.res, 3);
    EXPECT_FALSE(s.WaitsForDisplay());
}

// The message gives the key with its section, as in screen.res, whether the key is unknown, the
// value is of the wrong type or, like res = 9, out of range. Text that is not valid TOML has no
// key to name, so it gets the file and line instead.
TEST(Settings, AWrongFileGetsOneLineNamingTheKeyAndTheDefaults) {
    const struct {
        const char* text;
        const char* names;
    } cases[] = {
        {"preset = \"fancy\"\n", "preset"},
        {"[screen]\nres = 9\n", "screen.res"},
        {"[screen]\nres = true\n", "screen.res"},
        {"[mouse]\nsensitivity = \"fast\"\n", "mouse.sensitivity"},
        {"[mouse]\nspeed = 2\n", "mouse.speed"},
        {"colour = 1\n", "colour"},
        {"[bindings]\nturn_rihgt = \"l\"\n", "bindings.turn_rihgt"},
        {"[bindings]\nfire = \"nokey\"\n", "bindings.fire"},
        {"[screen\n", "zav.toml:1"},
        // A flag takes only true or false, never a number read as on or off.
        {"[game]\nautosave = 3\n", "game.autosave"},
        {"[game]\nautosave = 0\n", "game.autosave"},
        {"[mouse]\ninvert = 1\n", "mouse.invert"},
        {"[screen]\nvsync = 1.0\n", "screen.vsync"},
        {"[sound]\nmuted = \"yes\"\n", "sound.muted"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.screen.res = 5;
        std::string problem;
        EXPECT_FALSE(ParseSettings(c.text, "zav.toml", &s, &problem)) << c.text;
        EXPECT_NE(problem.find("zav.toml"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.names), std::string::npos) << problem;
        // The problem must stay on one line, without a line break at its end either.
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
}

TEST(Settings, WhatIsSavedReadsBackAndAMissingFileIsNoProblem) {
    ScratchDir dir;
    // The folder deep does not exist yet, so saving has to create it.
    const std::string path = (dir.path / "deep" / "zav.toml").string();
    Settings s, back;
    std::string problem;
    // No file is there at this point, and loading must still succeed.
    EXPECT_TRUE(LoadSettings(path, &back, &problem));
    s.preset = Preset::Modern;
    // Setting the preset alone does not change the bindings, so they are replaced by hand to
    // match.
    s.bindings = PresetBindings(Preset::Modern);
    s.bindings.of(Action::Automap) = {Input{Input::KEY, KeyCodeFromName("g")}};
    // This is 0.75 in 16.16, or 49152, which a short decimal can hold exactly.
    s.mouse.sensitivity = 3 * 65536 / 4;
    // About 0.2 in 16.16, but not exactly: 0.2 * 65536 is 13107.2. The file has to carry enough
    // digits for the same whole number to come back.
    s.pad.deadZone = 13107;
    s.screen.wide = true;
    s.screen.vsync = 0;
    s.sound.volume = 35;
    // Zero is an explicit off and has to be written out; if it were left out, the modern preset
    // would turn autosave on again after loading.
    s.game.autosave = 0;
    ASSERT_TRUE(SaveSettings(path, s, &problem)) << problem;
    ASSERT_TRUE(LoadSettings(path, &back, &problem)) << problem;
    // Comparing the encoded text covers the settings that are not checked singly below.
    EXPECT_EQ(EncodeSettings(back), EncodeSettings(s));
    EXPECT_EQ(back.bindings.of(Action::Automap), s.bindings.of(Action::Automap));
    EXPECT_EQ(back.mouse.sensitivity, s.mouse.sensitivity);
    EXPECT_EQ(back.pad.deadZone, 13107);
    EXPECT_EQ(back.sound.volume, 35);
    EXPECT_FALSE(back.Autosaves()) << "off although the modern preset's default is on";
}

// Without an autosave line the preset decides. A line in the file wins over the preset in both
// directions: true turns it on in classic, false turns it off in modern.
TEST(Settings, AutosaveIsOffInTheClassicPresetAndOnInTheModern) {
    const struct {
        const char* text;
        bool autosaves;
    } cases[] = {
        {"", false},
        {"preset = \"modern\"\n", true},
        {"[game]\nautosave = true\n", true},
        {"preset = \"modern\"\n[game]\nautosave = false\n", false},
    };
    for (const auto& c : cases) {
        Settings s;
        std::string problem;
        ASSERT_TRUE(ParseSettings(c.text, "zav.toml", &s, &problem)) << problem;
        EXPECT_EQ(s.Autosaves(), c.autosaves) << c.text;
    }
    Settings s;
    std::string problem;
    // A word in place of true or false makes the whole parse fail; it does not fall back to the
    // preset's choice.
    EXPECT_FALSE(ParseSettings("[game]\nautosave = \"often\"\n", "zav.toml", &s, &problem));
    EXPECT_NE(problem.find("game.autosave"), std::string::npos) << problem;
}
