// Reading TOML sources: values checked for range and kind, unknown keys reported, every
// error given as "file:line: message" (ToolError with status 1).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "zavtool/byte_io.h"

struct FlagName {
    const char* name;
    std::uint32_t bit;
};

// A value as an error message shows it: control bytes escaped, cut after 40 characters.
std::string ShownValue(const std::string& value);

class SourceReader {
public:
    explicit SourceReader(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    // Parses source text; a syntax error is reported with its line.
    toml::table Parse(const std::string& text) const;
    [[noreturn]] void Fail(const toml::node& at, const std::string& message) const;
    [[noreturn]] void FailAt(long line, const std::string& message) const;

    std::int64_t Integer(const toml::node& n, std::int64_t lo, std::int64_t hi) const;
    // Latin-1 bytes of a string value (each code point up to U+00FF one byte).
    std::string Latin1(const toml::node& n) const;
    // A name field: text of at most N-1 characters, optionally followed by "\u0000" and
    // the rest of the field's bytes.
    template <std::size_t N>
    FixedText<N> Name(const toml::node& n) const {
        std::string s = Latin1(n);
        std::size_t textLength = s.find('\0');
        if (textLength == std::string::npos) textLength = s.size();
        if (textLength > N - 1)
            Fail(n, "name \"" + ShownValue(s.substr(0, textLength)) + "\" is longer than " + std::to_string(N - 1) +
                        " characters");
        if (s.size() > N) Fail(n, "name field is longer than " + std::to_string(N) + " bytes");
        return FixedText<N>::from(s);
    }
    std::uint32_t Flags(const toml::node& n, const FlagName* names, std::size_t count) const;

private:
    std::string path_;
};

// One table of a source being read; keys are marked as they are used, and Finish reports
// any key nobody asked for.
class TableReader {
public:
    TableReader(const SourceReader& source, const toml::table& table, std::string what)
        : src(source), t(table), what_(std::move(what)) {}
    const toml::node* Get(std::string_view key);
    const toml::node& Require(std::string_view key);
    std::int64_t Integer(std::string_view key, std::int64_t def, std::int64_t lo, std::int64_t hi);
    std::int16_t I16(std::string_view key, std::int16_t def) {
        return static_cast<std::int16_t>(Integer(key, def, -32768, 32767));
    }
    std::string String(std::string_view key, const std::string& def);
    template <std::size_t N>
    FixedText<N> Name(std::string_view key, const char* def) {
        const toml::node* n = Get(key);
        if (n) KindOf(key, *n, Kind::STRING);
        return n ? src.Name<N>(*n) : FixedText<N>::from(def);
    }
    std::uint32_t Flags(std::string_view key, const FlagName* names, std::size_t count, std::uint32_t def) {
        const toml::node* n = Get(key);
        if (n) KindOf(key, *n, Kind::FLAGS);
        return n ? src.Flags(*n, names, count) : def;
    }
    void Finish() const;
    [[noreturn]] void Fail(const std::string& message) const { src.Fail(t, what_ + ": " + message); }
    const std::string& what() const { return what_; }

    const SourceReader& src;
    const toml::table& t;

private:
    enum class Kind { INTEGER, STRING, FLAGS };
    // A value of another kind than the key takes is reported with the key's name.
    void KindOf(std::string_view key, const toml::node& n, Kind kind) const;

    std::string what_;
    std::set<std::string, std::less<>> used_;
};

// Arrays of tables under a key ([[region]]); empty when the key is absent.
std::vector<const toml::table*> TableArray(const SourceReader& src, const toml::table& root, std::string_view key);

// ---- writing sources ----
// A TOML basic string of Latin-1 bytes.
std::string TomlQuote(const std::string& bytes);
// A name field: its text, or every byte up to the last nonzero one when the field
// carries bytes after its text.
template <std::size_t N>
std::string TomlName(const FixedText<N>& t) {
    if (t.clean()) return TomlQuote(t.text());
    std::size_t end = N;
    while (end > 0 && t.bytes[end - 1] == 0) --end;
    return TomlQuote(std::string(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(end)));
}
std::string TomlFlags(std::uint32_t flags, const FlagName* names, std::size_t count);
std::string HexBytes(const std::uint8_t* p, std::size_t n);
// Decodes hex digits into exactly n bytes; false on a bad digit or length.
bool ParseHex(const std::string& text, std::uint8_t* out, std::size_t n);
