// A gamepad of the process's own, for the tests of the window: plugged in and pulled out
// while the game runs, its sticks moved and its buttons pressed between two frames, it
// reaches the engine through the window's game controller events as a pad on the machine
// does. The axes and buttons are numbered as the engine's standard layout (the pad
// state's), the axes from -32768 to 32767 (the triggers from 0). Nothing the engine does
// calls these; false without the window module, or where the window system refuses.
#pragma once
#include <cstdint>

bool PlugTestPad(bool plugged);
bool MoveTestPad(std::uint8_t axis, std::int16_t value);
bool PressTestPad(std::uint8_t button, bool down);
