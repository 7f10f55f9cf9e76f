// Where the save slots are kept.
#include "shell/saveslots.h"

#include <cstdlib>

// Builds the paths of the save files from the environment and a slot number without touching the
// disk; an empty string means no folder or no such slot, and SlotPath passes an empty folder on as
// an empty path.
std::string SaveFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/zav/saves";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/zav/saves";
    return "";
}

std::string SlotPath(const std::string& folder, int slot) {
    if (folder.empty() || slot < QUICK_SLOT || slot > AUTO_SLOT) return "";
    if (slot == QUICK_SLOT) return folder + "/quick.sav";
    if (slot == AUTO_SLOT) return folder + "/autosave.sav";
    return folder + "/slot" + std::to_string(slot) + ".sav";
}
