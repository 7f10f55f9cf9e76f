// The text console: 80 x 25 characters of code page 437, shown by the backend while the
// graphics mode is off, and mirrored to standard output (box characters as UTF-8 where
// the locale is UTF-8, as plain ASCII look-alikes elsewhere).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int CONSOLE_COLUMNS = 80;
constexpr int CONSOLE_ROWS = 25;

struct Console {
    std::uint8_t cells[CONSOLE_ROWS][CONSOLE_COLUMNS];
    std::int32_t row;
    std::int32_t column;
};
extern Console console;

// Writes code-page-437 bytes: '\n' starts a new line, the console scrolls at the bottom.
void ConsoleWrite(const char* text, std::size_t length);
void ConsoleWrite(const std::string& text);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empties the console and puts the cursor home (the text mode is set afresh).
void ConsoleClear();
// Whether the console is what the screen shows (the text mode, as at start): then every
// write is presented at once. The video mode switches set it.
void ShowConsole(bool shown);
// One console row as text, trailing spaces dropped.
std::string ConsoleRowText(int row);

// Standard output mirror: on by default.
void SetConsoleEcho(bool on);
// The UTF-8 (or ASCII) form of code-page-437 bytes, as the mirror writes them.
std::string Cp437ToOutput(const char* text, std::size_t length, bool utf8);
bool OutputIsUtf8();
