// The text console and its standard-output mirror.
#include "platform/console.h"

#include <langinfo.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"

// Text goes into a fixed grid of cells, one byte a character, with a cursor that wraps and
// scrolls. ConsoleWrite is the path the other writers end in: it stores the bytes in the grid,
// then copies them to standard output in a form the locale can show, then has the active backend
// draw. The mirror and the drawing have separate switches, and the grid is filled whatever they
// say.
Console console;

namespace {

bool echo = true;
bool consoleShown = true;  // the text mode is on until the graphics mode is set

// Code page 437, bytes 80h to FFh.
const char* const highHalf[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ", "ô", "ö", "ò",
    "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½",
    "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴",
    "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ",
    "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// ASCII look-alikes of the line-drawing characters B3h to DAh; '?' for the rest.
char AsciiFallback(std::uint8_t c) {
    if (c == 0xB3 || c == 0xBA) return '|';
    if (c == 0xC4) return '-';
    if (c == 0xCD) return '=';
    if (c >= 0xB3 && c <= 0xDA) return '+';
    return '?';
}

// Moves rows 1 to 24 up by one (1920 of the 2000 bytes) and blanks the last. Source and
// destination overlap, so this has to be memmove.
void Scroll() {
    std::memmove(console.cells[0], console.cells[1], sizeof console.cells - CONSOLE_COLUMNS);
    std::memset(console.cells[CONSOLE_ROWS - 1], ' ', CONSOLE_COLUMNS);
    console.row = CONSOLE_ROWS - 1;
}

void NewLine() {
    console.column = 0;
    if (++console.row >= CONSOLE_ROWS) Scroll();
}

void PutCell(std::uint8_t c) {
    if (c == '\n') {
        NewLine();
        return;
    }
    if (c == '\r') {
        console.column = 0;
        return;
    }
    // The wrap waits for the next character: after 80 characters the column stands at 80, still on
    // the same row. A '\n' arriving then gives one new line, not an extra blank one.
    if (console.column >= CONSOLE_COLUMNS) NewLine();
    console.cells[console.row][console.column++] = c;
}

struct ConsoleInit {
    // Fills the grid with spaces during static initialisation; zero bytes would not count as
    // blanks in ConsoleRowText.
    ConsoleInit() { ConsoleClear(); }
} consoleInit;

}  // namespace

bool OutputIsUtf8() {
    static const bool utf8 = [] {
        const char* previous = std::setlocale(LC_CTYPE, nullptr);
        // Copied because a later setlocale call may overwrite the string it returned.
        std::string saved = previous ? previous : "C";
        std::setlocale(LC_CTYPE, "");
        const char* codeset = nl_langinfo(CODESET);
        bool yes = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
        // Puts the program's own character locale back, so that asking the environment changes
        // nothing for other code.
        std::setlocale(LC_CTYPE, saved.c_str());
        return yes;
    }();
    return utf8;
}

std::string Cp437ToOutput(const char* text, std::size_t length, bool utf8) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (utf8)
            out += highHalf[c - 0x80];
        else
            out += AsciiFallback(c);
    }
    return out;
}

void ConsoleWrite(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) PutCell(static_cast<std::uint8_t>(text[i]));
    if (echo) {
        std::string out = Cp437ToOutput(text, length, OutputIsUtf8());
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    if (consoleShown) ActiveBackend().present();
}

void ShowConsole(bool shown) { consoleShown = shown; }

void ConsoleWrite(const std::string& text) { ConsoleWrite(text.data(), text.size()); }

void ConsolePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first pass only measures the text. It uses up its argument list, hence the copy; the
    // second pass takes the original.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        // One more than the length, for the terminating zero that vsnprintf writes and
        // ConsoleWrite is not given.
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        ConsoleWrite(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
}

void ConsoleClear() {
    std::memset(console.cells, ' ', sizeof console.cells);
    console.row = 0;
    console.column = 0;
}

std::string ConsoleRowText(int row) {
    if (row < 0 || row >= CONSOLE_ROWS) return "";
    std::string text(reinterpret_cast<const char*>(console.cells[row]), CONSOLE_COLUMNS);
    std::size_t end = text.find_last_not_of(' ');
    // A row of nothing but spaces gives an empty string.
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

void SetConsoleEcho(bool on) { echo = on; }
