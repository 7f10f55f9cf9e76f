// The menu and pause: the game around the world. While the menu is open or the game is
// paused the world does not tick and the frame timing (the tick clock and the rate
// measurement) is stopped; frames are still drawn, the world's picture as it stands with
// the menu or the pause line over it (drawn after the frame's hash is taken).
//
// The menu is navigated by keys (arrows, Enter, Esc or Backspace to go back), by the mouse
// (pointing and the left button) and by a gamepad (its pad, A, B). Pages: the main page
// (New game, Resume, Load, Save, Settings, Controls, Quit; it opens on Resume; New game
// starts the game again in zone 1 at its start, nothing found, the time 0), Load (the quick
// slot, slots 1 to 8 and the autosave, each with its zone and time played, the chosen one's
// picture and date; empty and refused slots greyed) and Save (slots 1 to 8, a used one only
// after "Overwrite?"), whose choice closes the menu and is made between two passes, the
// settings, the controls chart drawn
// from the binding table (an action chosen and a key pressed rebinds it; a key bound to
// another action is shown as a conflict and taken only when pressed again), and the
// confirmation of Quit.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "shell/saveslots.h"
#include "shell/settings.h"

// What the menu needs from the run: the settings it shows and changes, and whether it
// may write them (to the file the run read them from; "" for none).
struct MenuSetup {
    Settings* settings = nullptr;
    std::string settingsPath;
    bool escOpensMenu = false;  // the page: Esc opens the menu in every preset
    // A save slot as the Load and Save pages show it (QUICK_SLOT to AUTO_SLOT); none: the
    // run keeps no saves and the pages show every slot greyed.
    std::function<SlotInfo(int)> readSlot;
};
void SetUpMenu(const MenuSetup& setup);

bool MenuOpen();
bool GamePaused();
// The world stands still: the menu is open or the game is paused.
bool WorldHeld();

// One drawn frame's input for the menu and the pause key, read from the key-state table
// and the mouse as they stand (before the controls read them). Opening and closing stop
// and start the frame timing. True while the world is held.
bool UpdateMenu();

// The slot chosen on the Load or Save page since the last call, once: false for none.
bool TakeSlotChoice(int* slot, bool* load);

// Draws the menu or the pause line over the screen (the overlay must have begun).
void DrawMenu();

// Texts the menu shows, for tests: the title of the open page and its selected line.
std::string MenuPageTitle();
std::string MenuSelectedLine();
