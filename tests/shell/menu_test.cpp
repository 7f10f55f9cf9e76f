// The page's menu offers the actions bound to keys the browser keeps for itself (F5, F11,
// F12): chosen there, the action's key is pressed for one frame once the menu has closed
// and its own keys are up. The window's menu has no such page.
#include "shell/menu.h"

#include <algorithm>
#include <set>

#include "engine_fixture.h"
#include "platform/keynames.h"

namespace {

struct BrowserKeysMenu : EngineFixture {
    Settings settings;
    void SetUp() override {
        EngineFixture::SetUp();
        UseControlSettings(settings);
    }
    void TearDown() override {
        SetUpMenu(MenuSetup{});
        EngineFixture::TearDown();
    }
    static void Frame() { UpdateMenu(); }
    static void Tap(const char* key) {
        keyState[KeyCodeFromName(key)] = 1;
        Frame();
        keyState[KeyCodeFromName(key)] = 0;
        Frame();
    }
    // The main page's lines, from the one it opens on down and round to it again.
    static std::vector<std::string> MainLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < 20; ++i) {
            if (!lines.empty() && MenuSelectedLine() == lines.front()) break;
            lines.push_back(MenuSelectedLine());
            Tap("down");
        }
        return lines;
    }
};

}  // namespace

TEST_F(BrowserKeysMenu, ThePageOffersTheActionsOfKeysTheBrowserKeeps) {
    SetUpMenu(MenuSetup{&settings, "", true, true, {}});
    Tap("esc");
    ASSERT_EQ(MenuPageTitle(), "ZAV");
    const std::vector<std::string> main = MainLines();
    const auto kept = std::find(main.begin(), main.end(), "Keys the browser keeps");
    ASSERT_NE(kept, main.end());
    ASSERT_TRUE(kept + 1 != main.end() && kept[1] == "Quit") << "just before Quit, which stays the last line";
    while (MenuSelectedLine() != "Keys the browser keeps") Tap("down");
    Tap("enter");
    ASSERT_EQ(MenuPageTitle(), "Keys the browser keeps");
    std::set<std::string> offered;
    for (int i = 0; i < 8 && MenuSelectedLine() != "Back"; ++i) {
        offered.insert(MenuSelectedLine());
        Tap("down");
    }
    // The classic preset's actions on F5, F11 and F12.
    EXPECT_EQ(offered, (std::set<std::string>{"position readout (f5)", "free the picture caches (f12)"}));

    while (MenuSelectedLine() != "position readout (f5)") Tap("down");
    keyState[KeyCodeFromName("enter")] = 1;
    Frame();
    EXPECT_FALSE(MenuOpen());
    Frame();
    EXPECT_FALSE(ActionHeld(Action::Readout)) << "not while the Enter that chose it is down";
    keyState[KeyCodeFromName("enter")] = 0;
    std::vector<bool> held;
    for (int i = 0; i < 4; ++i) {
        Frame();
        held.push_back(ActionHeld(Action::Readout));
    }
    EXPECT_EQ(held, (std::vector<bool>{true, false, false, false})) << "pressed for one frame";
}

TEST_F(BrowserKeysMenu, TheWindowsMenuHasNoSuchPage) {
    SetUpMenu(MenuSetup{&settings, "", false, false, {}});
    keyState[KeyCodeFromName("f3")] = 1;  // the classic preset's menu key
    Frame();
    keyState[KeyCodeFromName("f3")] = 0;
    Frame();
    ASSERT_EQ(MenuPageTitle(), "ZAV");
    for (const std::string& line : MainLines()) EXPECT_NE(line, "Keys the browser keeps");
}
