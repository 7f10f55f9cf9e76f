// The player's settings, kept in one TOML file: the preset and the bindings, the mouse,
// the gamepad, the screen and the sound. The command line overrides them for one run.
// Runs that must be repeatable (headless, scripted, recorded, replayed, timedemo) read
// only a file named with -config, never the player's own.
#pragma once
#include <cstdint>
#include <string>

#include "base/fixed.h"
#include "shell/bindings.h"

struct Settings {
    Preset preset = Preset::Classic;
    Bindings bindings = PresetBindings(Preset::Classic);
    struct {
        bool enabled = false;            // mouse mode at the start (M toggles it)
        Fixed sensitivity = 1 << 16;     // by distance: a multiplier of the motion
        bool invert = false;             // up looks down
    } mouse;
    struct {
        Fixed deadZone = 1 << 14;        // of a stick's travel, 0 to 0.95 (0.25)
        Fixed sensitivity = 1 << 16;
    } pad;
    struct {
        std::int32_t res = 1;            // 1 to 8
        bool wide = false;
        std::int32_t threads = 0;        // 0: as many as fit the machine
        std::int32_t scale = 0;          // window scale, 0: the largest that fits
        bool fullscreen = false;
        std::int32_t vsync = -1;         // -1: the preset's (off in classic, on in modern)
    } screen;
    struct {
        std::int32_t volume = 80;        // 0 to 100 (the sound's own default)
        bool muted = false;
    } sound;

    bool WaitsForDisplay() const { return screen.vsync < 0 ? preset == Preset::Modern : screen.vsync != 0; }
};

// $XDG_CONFIG_HOME/zav/zav.toml, or ~/.config/zav/zav.toml; "" when neither is known.
std::string UserSettingsPath();

// Reads `path` into *settings. A missing file is no problem (the defaults stand). A file
// that cannot be read or holds a wrong key or value leaves the defaults whole and sets
// *problem to one line that names the file and the key. False only in that case.
bool LoadSettings(const std::string& path, Settings* settings, std::string* problem);
bool ParseSettings(const std::string& text, const std::string& fileName, Settings* settings, std::string* problem);

// The settings as the file's text: everything but the bindings, and the bindings that
// differ from the preset's.
std::string EncodeSettings(const Settings& settings);
// Writes the file atomically (a temporary copy renamed into place), making its directory.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);
