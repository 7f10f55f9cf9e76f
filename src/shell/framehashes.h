// A hash of what the screen shows, one line per frame: for comparing two builds frame by
// frame (`zav ... -headless -framehashes FILE`, then diff the files). Not part of a normal
// run: nothing is hashed unless the option is given.
#pragma once
#include <cstdint>
#include <string>

// FNV-1a over the screen's pixels, its palette and whether it is in graphics mode.
std::uint32_t ScreenHash();

// Starts writing "FRAME HASH" lines to `path`; false when it cannot be written.
bool StartFrameHashes(const std::string& path);
// Writes the line of the frame just presented (nothing when not started).
void WriteFrameHash(std::int64_t frame);
// Closes the file; false when something could not be written.
bool FinishFrameHashes();
