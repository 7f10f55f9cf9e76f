// The menu, its pages and the pause.
#include "shell/menu.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keynames.h"
#include "platform/video.h"
#include "shell/controls.h"
#include "shell/gameline.h"
#include "shell/overlay.h"
#include "shell/timing.h"
#include "world/zone.h"

namespace {

// Main leads to the other pages, except Overwrite, which opens from Save when the chosen slot is
// not empty. Esc and Backspace lead from any other page straight back to Main.
enum class Page : std::uint8_t { Main, Load, Save, Overwrite, Settings, Controls, Quit };

// Navigate calls enter without testing it, so each line needs one, if only an empty function.
// adjust may stay empty. A grey line can still be entered: its enter then says why there is
// nothing to take.
struct Item {
    std::function<std::string()> label;
    std::function<void()> enter;             // Enter, a click
    std::function<void(int)> adjust = {};    // left (-1) and right (+1)
    bool grey = false;                       // shown, but there is nothing to take
    int slot = -1;                           // a save slot's line: its picture is shown
};

// The one state all functions here share; SetUpMenu resets it as a whole. open and paused are not
// set together: the menu opens only when the game is not paused, and the pause key is not looked
// at while the menu is open.
struct Menu {
    MenuSetup setup;
    bool open = false;
    bool paused = false;
    Page page = Page::Main;
    int selected = 0;
    int scroll = 0;                     // the first line shown of a long page
    Action rebinding = Action::Count;   // waiting for the key of this action
    Input conflictInput{};              // a key pressed that another action has
    std::string message;                // one line under the page
    std::uint8_t before[256] = {};      // the keys as the last frame had them
    std::int32_t buttonsBefore = 0;
    // Keys held as the menu closed: the world stays held until they are released, so that
    // the Esc that closed the menu is not also read by the controls.
    std::uint8_t heldAtClose[256] = {};
    std::vector<SlotInfo> slots;        // QUICK_SLOT to AUTO_SLOT, read as a slot page opens
    int overwrite = 0;                  // the slot "Overwrite?" asks about
    bool chosen = false;                // a slot chosen, not yet taken
    int chosenSlot = 0;
    bool chosenLoad = false;
} menu;

// The main page opens on Resume, under New game: Enter goes on playing, as it always did.
constexpr int RESUME_ITEM = 1;
// In units of the 320 x 200 layout. Thirteen lines of 10 from 40 down end at 170, which leaves the
// message at 180 clear. Navigate turns a click back into a line with the same numbers.
constexpr std::int32_t TOP = 40;
constexpr std::int32_t LINE = 10;
constexpr std::int32_t VISIBLE_LINES = 13;

// True only in the frame a key goes down, since a held key is in menu.before as well. It holds
// only until UpdateMenu copies the keys at its end, so every test must come before that copy.
bool Pressed(std::uint8_t code) { return keyState[code] && !menu.before[code]; }

// Only keys count here; an action bound to another kind of input does not work the menu or the
// pause through that input.
bool ActionPressed(Action action) {
    for (const Input& input : menu.setup.settings ? menu.setup.settings->bindings.of(action) : controls.bindings.of(action))
        if (input.kind == Input::KEY && Pressed(input.code)) return true;
    return false;
}

// Puts the changed settings to use first and writes them after, so a failed write leaves the
// change working and shows the error under the page. With no path nothing is written. The call
// with three arguments is found through its argument types, because this function's own name hides
// it from the ordinary lookup.
void SaveSettings() {
    if (!menu.setup.settings) return;
    UseControlSettings(*menu.setup.settings);
    if (menu.setup.settingsPath.empty()) return;
    std::string error;
    if (!SaveSettings(menu.setup.settingsPath, *menu.setup.settings, &error)) menu.message = error;
}

// Frame timing stops here and starts again in Close, so each way out of the open menu has to go
// through Close.
void Open() {
    menu.open = true;
    menu.page = Page::Main;
    menu.selected = RESUME_ITEM;
    menu.scroll = 0;
    menu.rebinding = Action::Count;
    menu.message.clear();
    StopFrameTiming();
}

// Also called by the lines that leave the menu from inside Navigate, before the frame's keys are
// copied.
void Close() {
    menu.open = false;
    // The keys that work the menu, if down as it closes, are not read by the controls until
    // released (the Esc that closed it must not also quit).
    for (const char* name : {"esc", "backspace", "enter", "kpenter", "space"}) {
        const std::uint8_t code = KeyCodeFromName(name);
        // The key's present state is stored, not a plain 1: a key that is up as the menu closes
        // must not hold the world.
        menu.heldAtClose[code] = keyState[code];
    }
    // The menu's own key may be bound to something outside the list above, and its press must not
    // open the menu again at once.
    for (const Input& input : controls.bindings.of(Action::Menu))
        if (input.kind == Input::KEY) menu.heldAtClose[input.code] = keyState[input.code];
    StartFrameTiming();
}

// Forgets each key once it is up, so pressing it again later no longer holds the world. The loop
// goes through all 256 codes even after finding one held, because it also does this clearing.
bool KeysHeldAtClose() {
    bool any = false;
    for (int code = 0; code < 256; ++code) {
        if (!keyState[code]) menu.heldAtClose[code] = 0;
        any = any || menu.heldAtClose[code];
    }
    return any;
}

// The slots are read anew each time Load or Save opens, so the lines show the saves as they are
// then. Going on to Overwrite leaves the list as it was read.
void Show(Page page) {
    if (page == Page::Load || page == Page::Save) {
        menu.slots.clear();
        for (int slot = QUICK_SLOT; slot <= AUTO_SLOT; ++slot)
            menu.slots.push_back(menu.setup.readSlot ? menu.setup.readSlot(slot) : SlotInfo{});
    }
    menu.page = page;
    menu.selected = page == Page::Main ? RESUME_ITEM : 0;
    menu.scroll = 0;
    menu.message.clear();
    menu.rebinding = Action::Count;
}

// Gives a 16.16 value as a decimal with two places, not as a percentage: 98304 becomes "1.50".
std::string Percent(Fixed v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v) / 65536.0);
    return text;
}

std::string Bound(Action action) {
    std::string text;
    for (const Input& input : controls.bindings.of(action)) {
        if (!text.empty()) text += ' ';
        text += InputName(input);
    }
    return text.empty() ? "-" : text;
}

std::string SlotName(int slot) {
    if (slot == QUICK_SLOT) return "Quick";
    if (slot == AUTO_SLOT) return "Autosave";
    return "Slot " + std::to_string(slot);
}

// Show stores the slots from QUICK_SLOT upward and this indexes them by the slot number itself,
// which needs QUICK_SLOT to be 0. A number outside the list gives a default SlotInfo. The
// reference holds only until Show fills the list again.
const SlotInfo& Slot(int slot) {
    static const SlotInfo none;
    return slot >= 0 && static_cast<std::size_t>(slot) < menu.slots.size() ? menu.slots[static_cast<std::size_t>(slot)]
                                                                            : none;
}

// "Slot 3   DOOR3    0:12:34": the name, the zone and the time played; or what is wrong.
std::string SlotLine(int slot) {
    // resize pads a short name with spaces and cuts a long one, so the zone starts in the same
    // column on every line.
    std::string line = SlotName(slot);
    line.resize(9, ' ');
    const SlotInfo& info = Slot(slot);
    if (info.state == SlotInfo::State::Empty) return line + "-";
    if (info.state == SlotInfo::State::Refused) return line + "cannot be loaded";
    // Drops the entry's extension: "DOOR3.ZON" gives "DOOR3". A name without a dot is kept whole.
    std::string zone = info.meta.zone.substr(0, info.meta.zone.find('.'));
    zone.resize(9, ' ');
    // 754 seconds give 754 / 3600 = 0 hours, 754 / 60 % 60 = 12 minutes and 754 % 60 = 34 seconds,
    // shown as 0:12:34. The hours are not wrapped.
    const std::int64_t t = info.info.secondsPlayed;
    char time[32];
    std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                  static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60));
    return line + zone + time;
}

// Only notes the choice and closes the menu. The save or load itself is left to whoever collects
// the choice with TakeSlotChoice.
void Choose(int slot, bool load) {
    menu.chosen = true;
    menu.chosenSlot = slot;
    menu.chosenLoad = load;
    Close();
}

// Why a slot cannot be taken, under the page.
void SayWhyNot(int slot) {
    const SlotInfo& info = Slot(slot);
    // Tested first, because without a reader the slots are mere defaults and their state says
    // nothing.
    if (!menu.setup.readSlot) menu.message = "This run keeps no saves";
    else if (info.state == SlotInfo::State::Empty) menu.message = SlotName(slot) + " is empty";
    else menu.message = "The save " + info.error;
}

// Builds the current page's lines afresh on each call; Navigate, DrawMenu and MenuSelectedLine all
// index the result by menu.selected, so the order must depend only on the page. The labels are
// functions, so they show the values of the moment they are drawn.
std::vector<Item> Items() {
    Settings* s = menu.setup.settings;
    std::vector<Item> items;
    switch (menu.page) {
        case Page::Main:
            items.push_back({[] { return std::string("New game"); }, [] {
                                 Close();
                                 StartGame();
                                 SwitchZone(NumberedZoneEntry(1));
                             }});
            // Has to stay at the index RESUME_ITEM, which Open and Show select.
            items.push_back({[] { return std::string("Resume"); }, [] { Close(); }});
            items.push_back({[] { return std::string("Load"); }, [] { Show(Page::Load); }});
            items.push_back({[] { return std::string("Save"); }, [] { Show(Page::Save); }});
            items.push_back({[] { return std::string("Settings"); }, [] { Show(Page::Settings); }});
            items.push_back({[] { return std::string("Controls"); }, [] { Show(Page::Controls); }});
            items.push_back({[] { return std::string("Quit"); }, [] { Show(Page::Quit); }});
            break;
        case Page::Settings:
            // Without settings the page has no lines at all; Navigate accepts an empty list, and
            // Esc leads back.
            if (!s) break;
            // With two presets, Enter, left and right all do the same: change to the other one.
            items.push_back({[s] { return std::string("Preset: ") + PresetName(s->preset); },
                             [s] {
                                 s->preset = s->preset == Preset::Classic ? Preset::Modern : Preset::Classic;
                                 // The preset's bindings replace the whole set, so keys bound by
                                 // hand on the Controls page are lost.
                                 s->bindings = PresetBindings(s->preset);
                                 SaveSettings();
                             },
                             [s](int) {
                                 s->preset = s->preset == Preset::Classic ? Preset::Modern : Preset::Classic;
                                 s->bindings = PresetBindings(s->preset);
                                 SaveSettings();
                             }});
            items.push_back({[s] { return std::string("Mouse sensitivity: ").append(Percent(s->mouse.sensitivity)); }, [] {},
                             [s](int d) {
                                 // A step is 0.1 in 16.16, within 0.05 and 20: from 65536 (1.00)
                                 // one press right gives 72090, shown as 1.10.
                                 s->mouse.sensitivity = std::clamp<Fixed>(s->mouse.sensitivity + d * 6554, 3277, 20 << 16);
                                 SaveSettings();
                             }});
            items.push_back({[s] { return std::string("Invert mouse: ") + (s->mouse.invert ? "on" : "off"); },
                             [s] {
                                 s->mouse.invert = !s->mouse.invert;
                                 SaveSettings();
                             },
                             [s](int) {
                                 s->mouse.invert = !s->mouse.invert;
                                 SaveSettings();
                             }});
            items.push_back({[s] { return std::string("Gamepad dead zone: ").append(Percent(s->pad.deadZone)); }, [] {},
                             [s](int d) {
                                 // Steps of 0.05 between 0 and 0.95 (62259 / 65536), so the dead
                                 // zone never reaches the full range.
                                 s->pad.deadZone = std::clamp<Fixed>(s->pad.deadZone + d * 3277, 0, 62259);
                                 SaveSettings();
                             }});
            items.push_back({[s] { return std::string("Wait for the display: ") + (s->WaitsForDisplay() ? "on" : "off"); },
                             [s] {
                                 // Turns over what WaitsForDisplay reports, the same value the
                                 // label shows, rather than the stored number.
                                 s->screen.vsync = s->WaitsForDisplay() ? 0 : 1;
                                 SaveSettings();
                             },
                             [s](int) {
                                 s->screen.vsync = s->WaitsForDisplay() ? 0 : 1;
                                 SaveSettings();
                             }});
            items.push_back({[s] { return std::string("Sound volume: ").append(std::to_string(s->sound.volume)); }, [] {},
                             [s](int d) {
                                 // The ends are held, not wrapped: 95 and a step up give 100.
                                 s->sound.volume = std::clamp(s->sound.volume + 10 * d, 0, 100);
                                 SaveSettings();
                             }});
            items.push_back({[] { return std::string("Back"); }, [] { Show(Page::Main); }});
            break;
        case Page::Load:
            // This list names slots 1 to 8 outright while the Save page counts to SAVE_SLOTS, so a
            // change of SAVE_SLOTS has to be made here too.
            for (int slot : {QUICK_SLOT, 1, 2, 3, 4, 5, 6, 7, 8, AUTO_SLOT}) {
                const bool ready = Slot(slot).state == SlotInfo::State::Ready && menu.setup.readSlot;
                items.push_back({[slot] { return SlotLine(slot); },
                                 [slot, ready] {
                                     if (ready) Choose(slot, true);
                                     else SayWhyNot(slot);
                                 },
                                 {}, !ready, slot});
            }
            items.push_back({[] { return std::string("Back"); }, [] { Show(Page::Main); }});
            break;
        case Page::Save:
            // The quick and autosave slots are left out: they can be loaded from the menu but not
            // saved to.
            for (int slot = 1; slot <= SAVE_SLOTS; ++slot)
                items.push_back({[slot] { return SlotLine(slot); },
                                 [slot] {
                                     if (!menu.setup.readSlot) {
                                         SayWhyNot(slot);
                                     } else if (Slot(slot).state == SlotInfo::State::Empty) {
                                         // Only an empty slot is written without asking. One whose
                                         // save is refused also goes to the question, since
                                         // something is there.
                                         Choose(slot, false);
                                     } else {
                                         menu.overwrite = slot;
                                         Show(Page::Overwrite);
                                     }
                                 },
                                 {}, !menu.setup.readSlot, slot});
            items.push_back({[] { return std::string("Back"); }, [] { Show(Page::Main); }});
            break;
        case Page::Overwrite:
            items.push_back({[] { return std::string("No, keep it"); }, [] { Show(Page::Save); }});
            items.push_back({[] { return std::string("Yes, save over it"); }, [] { Choose(menu.overwrite, false); }});
            break;
        case Page::Controls:
            for (std::size_t i = 0; i < ACTION_COUNT; ++i) {
                const auto action = static_cast<Action>(i);
                items.push_back({[action] {
                                     std::string label = ActionLabel(action);
                                     label.resize(24, ' ');
                                     return label + (menu.rebinding == action ? std::string("press a key") : Bound(action));
                                 },
                                 [action] {
                                     // The Enter that starts the wait is in menu.before by the
                                     // next frame, so Rebind does not take it as the new key while
                                     // it is still held.
                                     menu.rebinding = action;
                                     // Forgets a conflict shown for an earlier action; otherwise
                                     // the same key would be taken for this one without a warning.
                                     menu.conflictInput = Input{};
                                     menu.message = std::string("Press the key for ").append(ActionLabel(action)).append(" (Esc keeps it)");
                                 }});
            }
            items.push_back({[] { return std::string("Back"); }, [] { Show(Page::Main); }});
            break;
        case Page::Quit:
            items.push_back({[] { return std::string("No, go on playing"); }, [] { Show(Page::Main); }});
            // Only raises the request; the menu stays open and the world held until the run ends.
            items.push_back({[] { return std::string("Yes, quit ZAV"); }, [] { controls.quitRequested = 1; }});
            break;
    }
    return items;
}

std::string Title() {
    switch (menu.page) {
        case Page::Main: return "ZAV";
        case Page::Load: return "Load";
        case Page::Save: return "Save";
        case Page::Overwrite: return "Save over " + SlotName(menu.overwrite) + "?";
        case Page::Settings: return "Settings";
        case Page::Controls: return "Controls";
        case Page::Quit: return "Quit ZAV?";
    }
    return "";
}

// A key pressed while an action waits for one: bound, or shown as a conflict first.
void Rebind() {
    Settings* s = menu.setup.settings;
    // If several keys go down in one frame, the lowest code is taken and the others are ignored.
    for (int code = 1; code < 256; ++code) {
        if (!Pressed(static_cast<std::uint8_t>(code))) continue;
        // Esc always cancels the wait, so it cannot be bound from this page.
        if (code == KEY_ESC) {
            menu.rebinding = Action::Count;
            menu.message.clear();
            return;
        }
        const Input input{Input::KEY, static_cast<std::uint8_t>(code)};
        // Without settings the new key goes straight into the controls in use and SaveSettings
        // does nothing.
        Bindings& b = s ? s->bindings : controls.bindings;
        const std::vector<Action> others = Conflicts(b, menu.rebinding, input);
        // The first press of a key in use only warns and keeps waiting. The same key pressed again
        // passes this test; a different conflicting key starts the warning anew.
        if (!others.empty() && !(menu.conflictInput == input)) {
            menu.conflictInput = input;
            menu.message = InputName(input).append(" is bound to ").append(ActionLabel(others.front())).append(": press it again");
            return;
        }
        // The confirmed key is taken away from its other actions, which may leave one of them with
        // nothing bound, shown as "-".
        for (Action other : others) {
            auto& list = b.of(other);
            list.erase(std::remove(list.begin(), list.end(), input), list.end());
        }
        // The new key replaces every input the action had; it is not added to them.
        b.of(menu.rebinding) = {input};
        // Made before the wait is ended, as it needs the action's name. SaveSettings may then put
        // a write error in its place.
        menu.message = std::string(ActionLabel(menu.rebinding)).append(": ").append(InputName(input));
        menu.rebinding = Action::Count;
        SaveSettings();
        return;
    }
}

// The caller's list must outlive the call: enter may change the page or close the menu while the
// function being run still belongs to this list.
void Navigate(const std::vector<Item>& items) {
    const int count = static_cast<int>(items.size());
    if (count == 0) return;
    if (Pressed(KEY_UP)) menu.selected = (menu.selected + count - 1) % count;
    if (Pressed(KEY_DOWN)) menu.selected = (menu.selected + 1) % count;
    menu.selected = std::clamp(menu.selected, 0, count - 1);
    const Item& item = items[static_cast<std::size_t>(menu.selected)];
    if (item.adjust && Pressed(KEY_LEFT)) item.adjust(-1);
    if (item.adjust && Pressed(KEY_RIGHT)) item.adjust(1);
    if (Pressed(KeyCodeFromName("enter")) || Pressed(KeyCodeFromName("kpenter")) ||
        Pressed(KeyCodeFromName("space")))
        item.enter();
    // The mouse: the line under the pointer is chosen, a click takes it.
    std::int32_t mx = 0, my = 0;
    const std::int32_t buttons = ReadMouse(&mx, &my);
    // The mouse is read in screen pixels while the page is laid out at 320 x 200, so its position
    // is divided by the scale; the fallback of 1 avoids a division by zero.
    const std::int32_t n = ScreenScale() > 0 ? ScreenScale() : 1;
    // At scale 3, a pointer at 195 is at 65 in the layout, and (65 - 40) / 10 = 2 is the third
    // line shown. The horizontal position plays no part.
    const std::int32_t line = (my / n - TOP) / LINE + menu.scroll;
    const bool clicked = (buttons & 1) && !(menu.buttonsBefore & 1);
    menu.buttonsBefore = buttons;
    // The test against TOP is needed because the division rounds towards zero: at 35, (35 - 40) /
    // 10 is 0 and would take the first line. The selection follows the pointer only on a click,
    // not as it moves.
    if (clicked && my / n >= TOP && line >= 0 && line < count) {
        menu.selected = line;
        items[static_cast<std::size_t>(line)].enter();
    }
    if (menu.selected < menu.scroll) menu.scroll = menu.selected;
    if (menu.selected >= menu.scroll + VISIBLE_LINES) menu.scroll = menu.selected - VISIBLE_LINES + 1;
}

bool MenuKey() {
    if (ActionPressed(Action::Menu)) return true;
    return menu.setup.escOpensMenu && Pressed(KEY_ESC);
}

}  // namespace

// Everything is reset, an open menu and an untaken choice included. The settings are kept as a
// pointer, so they must live as long as the menu is used.
void SetUpMenu(const MenuSetup& setup) {
    menu = Menu{};
    menu.setup = setup;
}

bool MenuOpen() { return menu.open; }
bool GamePaused() { return menu.paused; }
// Asking can also change state: with the menu closed and no pause, KeysHeldAtClose drops the keys
// released since.
bool WorldHeld() { return menu.open || menu.paused || KeysHeldAtClose(); }

// To be called once a frame with the new key state in place: a second call with the same keys
// would see no presses. The result says whether the world must stand still, which is still so in
// the frame the menu closes if its keys are down.
bool UpdateMenu() {
    if (menu.open) {
        // A waiting action gets the keys before the page does, so that arrows, Enter and Backspace
        // can be bound and Esc ends only the wait.
        if (menu.rebinding != Action::Count) {
            Rebind();
        } else if (Pressed(KEY_ESC) || Pressed(KeyCodeFromName("backspace"))) {
            if (menu.page == Page::Main) Close();
            else Show(Page::Main);
        } else {
            Navigate(Items());
        }
    } else if (KeysHeldAtClose()) {
        // The keys that closed the menu are still down.
    } else if (MenuKey()) {
        if (menu.paused) menu.paused = false;
        else Open();
    } else if (menu.paused && ActionPressed(Action::Quit)) {
        controls.quitRequested = 1;
    } else if (ActionPressed(Action::Pause)) {
        menu.paused = !menu.paused;
        if (menu.paused) StopFrameTiming();
        else StartFrameTiming();
    }
    // Must stay last, after every Pressed test; it runs with the menu closed too, so a key already
    // held when the menu opens is not a new press there.
    std::copy(std::begin(keyState), std::end(keyState), std::begin(menu.before));
    return WorldHeld();
}

namespace {

// The chosen slot's picture at the right of its page, with the date and the zone's title.
void DrawSlotPicture(const SlotInfo& slot) {
    constexpr std::int32_t X = 228, Y = 40;
    if (slot.state != SlotInfo::State::Ready) return;
    const SaveInfo& info = slot.info;
    OverlayBox(X - 1, Y - 1, SAVE_THUMB_WIDTH + 2, SAVE_THUMB_HEIGHT + 2, OverlayColour::Dim);
    if (!info.thumb.empty()) OverlayPicture(X, Y, SAVE_THUMB_WIDTH, SAVE_THUMB_HEIGHT, info.thumb.data(), info.palette.data());
    const std::time_t when = static_cast<std::time_t>(info.writtenAt);
    // No date is drawn when the time is missing or localtime cannot convert it. The result lies in
    // storage that localtime reuses, so it is formatted at once and not kept.
    if (const std::tm* t = info.writtenAt > 0 ? std::localtime(&when) : nullptr) {
        char day[16], hour[8];
        std::strftime(day, sizeof day, "%Y-%m-%d", t);
        std::strftime(hour, sizeof hour, "%H:%M", t);
        OverlayText(X, Y + SAVE_THUMB_HEIGHT + 4, day, OverlayColour::Accent);
        OverlayText(X, Y + SAVE_THUMB_HEIGHT + 14, hour, OverlayColour::Accent);
    }
    OverlayText(X, Y + SAVE_THUMB_HEIGHT + 24, info.title.substr(0, 10), OverlayColour::Accent);
}

}  // namespace

// Hands each choice out once. When there is none it returns false and leaves both outputs
// untouched.
bool TakeSlotChoice(int* slot, bool* load) {
    if (!menu.chosen) return false;
    menu.chosen = false;
    *slot = menu.chosenSlot;
    *load = menu.chosenLoad;
    return true;
}

void DrawMenu() {
    if (!menu.open && !menu.paused) return;
    BeginOverlay();
    if (menu.paused && !menu.open) {
        const char* text = "PAUSED";
        const std::int32_t w = OverlayTextWidth(text);
        OverlayBox(160 - w / 2 - 4, 92, w + 8, 16, OverlayColour::Dark);
        OverlayText(160 - w / 2, 96, text, OverlayColour::Accent);
        return;
    }
    OverlayShade(0, 0, 320, 200, OverlayColour::Dark);
    const std::string title = Title();
    OverlayText(160 - OverlayTextWidth(title) / 2, 20, title, OverlayColour::Accent);
    const std::vector<Item> items = Items();
    const int last = std::min<int>(static_cast<int>(items.size()), menu.scroll + VISIBLE_LINES);
    for (int i = menu.scroll; i < last; ++i) {
        const std::string label = items[static_cast<std::size_t>(i)].label();
        // Row 2 is drawn at 60, and Navigate maps 60 to 69 back to row 2; the two calculations
        // must change together.
        const std::int32_t y = TOP + (i - menu.scroll) * LINE;
        const bool chosen = i == menu.selected;
        const Item& item = items[static_cast<std::size_t>(i)];
        // Pages with padded columns start at a fixed left edge, as centring each label by its own
        // width would put the columns out of line.
        const bool left = menu.page == Page::Controls || item.slot >= 0;
        const std::int32_t x = left ? 16 : 160 - OverlayTextWidth(label) / 2;
        if (chosen) OverlayBox(x - 4, y - 1, OverlayTextWidth(label) + 8, 9, OverlayColour::Dim);
        OverlayText(x, y, label, item.grey ? OverlayColour::Grey : chosen ? OverlayColour::Bright : OverlayColour::Accent);
        if (chosen && item.slot >= 0) DrawSlotPicture(Slot(item.slot));
    }
    if (!menu.message.empty())
        OverlayText(std::max(0, 160 - OverlayTextWidth(menu.message) / 2), 180, menu.message, OverlayColour::Warning);
}

std::string MenuPageTitle() { return menu.open ? Title() : ""; }

std::string MenuSelectedLine() {
    if (!menu.open) return "";
    const std::vector<Item> items = Items();
    // The test covers a page without lines, where the selection 0 points at nothing.
    return menu.selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(menu.selected)].label() : "";
}
