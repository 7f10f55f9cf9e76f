// TOML source reading with line-numbered errors, and the quoting used by the dumps.
#include "zavtool/source_reader.h"

#include "zavtool/did_you_mean.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "zavtool/commands.h"

namespace {

// Sources nest a few levels ([[region.edge]], arrays of corner pairs); the parser recurses
// once a level, so text nested far deeper is refused before it reaches the parser.
constexpr int SOURCE_NESTING_MAX = 32;

// The line of the first place where tables, dotted keys, arrays and inline tables nest
// deeper than the limit, or 0. Strings and comments are skipped; what is not valid TOML
// is left to the parser.
long TooDeepAt(const std::string& text) {
    struct Open {
        char kind;  // '[' array, '{' inline table
        int depth;  // the depth of the container itself
    };
    // The containers open at this point, innermost last. Depth adds up header segments, key
    // segments and containers: under [a.b], the key in `c.d = [[1]]` is at depth 4, so the outer
    // array is at 4, the inner one at 5 and the 1 at 6.
    std::vector<Open> open;
    long line = 1;
    int header = 0;     // key segments of the current table header
    bool inKey = true;  // reading a key (start of a line, or within an inline table)
    int segments = 0;   // segments of the key being read
    int value = 0;      // depth of the value being read
    const std::size_t n = text.size();
    auto skipString = [&](std::size_t i) {  // i at the opening quote; returns past the close
        const char q = text[i];
        // An empty "" has no third quote, so it is taken as a plain string and closed by its
        // second quote.
        const bool triple = i + 2 < n && text[i + 1] == q && text[i + 2] == q;
        i += triple ? 3 : 1;
        while (i < n) {
            if (text[i] == '\n') {
                ++line;
                if (!triple) return i;
            }
            // Only double-quoted strings have escapes. Stepping over both characters keeps \" from
            // closing the string, while in a single-quoted one the backslash is ordinary text.
            if (q == '"' && text[i] == '\\') {
                i += 2;
                continue;
            }
            if (text[i] == q && (!triple || (i + 2 < n && text[i + 1] == q && text[i + 2] == q)))
                return i + (triple ? 3 : 1);
            ++i;
        }
        return i;
    };
    for (std::size_t i = 0; i < n;) {
        const char c = text[i];
        if (c == '#') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '\n') {
            ++line;
            ++i;
            // Arrays and inline tables may run over several lines, so a line end starts a new key
            // only when nothing is open.
            if (open.empty()) {
                inKey = true;
                segments = 0;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (inKey) {
            // A bracket opens a header only where a key could start outside all containers; after
            // an equals sign it opens an array instead.
            if (c == '[' && open.empty() && segments == 0) {  // a table header
                // The second bracket of [[region.edge]] is passed over like a letter, so both
                // header forms just count dots: this one has 2 parts. Dots inside quotes are
                // skipped with their string.
                int parts = 1;
                for (++i; i < n && text[i] != ']' && text[i] != '\n';) {
                    if (text[i] == '"' || text[i] == '\'') {
                        i = skipString(i);
                        continue;
                    }
                    if (text[i] == '.') ++parts;
                    ++i;
                }
                if (parts > SOURCE_NESTING_MAX) return line;
                // Kept until the next header, because every key line below this one nests under
                // it.
                header = parts;
                while (i < n && text[i] != '\n') ++i;
                continue;
            }
            // The first character of a key makes one segment and each dot outside quotes adds
            // another, so `a.b` counts 2.
            if (segments == 0) segments = 1;
            if (c == '"' || c == '\'') {
                i = skipString(i);
                continue;
            }
            if (c == '.') ++segments;
            if (c == '=') {
                // Within an inline table the key builds on that table's depth, not on the header
                // again. With no header, in `p = {q = 1}` p is at 1, the table is at 1 and q is at
                // 2.
                value = (open.empty() ? header : open.back().depth) + segments;
                if (value > SOURCE_NESTING_MAX) return line;
                inKey = false;
            }
            // The brace closes the table although no value was read. Without this case the table
            // would stay open and later lines would be counted as if inside it.
            if (c == '}' && !open.empty()) {  // an empty inline table
                value = open.back().depth;
                open.pop_back();
                inKey = false;
            }
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            i = skipString(i);
            continue;
        }
        if (c == '[' || c == '{') {
            open.push_back({c, value});
            // The contents lie one level below the container, so a container at depth 32 is
            // refused already, even an empty one.
            if (value + 1 > SOURCE_NESTING_MAX) return line;
            if (c == '{') {
                inKey = true;
                segments = 0;
            } else {
                value += 1;
            }
        } else if ((c == ']' || c == '}') && !open.empty()) {
            // Going back to the container's own depth lets whatever follows it be counted from the
            // level it stood on. Whether the bracket matches the one that opened is left to the
            // parser.
            value = open.back().depth;
            open.pop_back();
        } else if (c == ',' && !open.empty()) {
            // After a comma an array goes on with a value one level inside it, an inline table
            // with a new key.
            if (open.back().kind == '[') {
                value = open.back().depth + 1;
            } else {
                inKey = true;
                segments = 0;
            }
        }
        ++i;
    }
    return 0;
}

}  // namespace

// The limit counts the bytes read, not those written, so escapes can make the result longer. A
// line feed is shown as \x0A, which keeps the message on one line; a value of 50 bytes ends in
// "... (50 bytes)".
std::string ShownValue(const std::string& value) {
    constexpr std::size_t SHOWN = 40;
    std::string out;
    for (std::size_t i = 0; i < value.size() && i < SHOWN; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (value.size() > SHOWN) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

toml::table SourceReader::Parse(const std::string& text) const {
    // Lines count from 1, which leaves 0 free to mean that nothing is too deep.
    if (const long line = TooDeepAt(text))
        FailAt(line, "nested more than " + std::to_string(SOURCE_NESTING_MAX) +
                         " levels deep (tables, dotted keys, arrays and inline tables together)");
    try {
        // The path is handed over only to name the source; the text has been read already.
        return toml::parse(text, path_);
    } catch (const toml::parse_error& e) {
        FailAt(static_cast<long>(e.source().begin.line), std::string(e.description()));
    }
}

void SourceReader::FailAt(long line, const std::string& message) const {
    throw ToolError(TOOL_PROBLEMS, path_ + ":" + std::to_string(line) + ": " + message);
}

void SourceReader::Fail(const toml::node& at, const std::string& message) const {
    FailAt(static_cast<long>(at.source().begin.line), message);
}

// Both limits are inclusive. A number with a fraction is refused even when the fraction is zero,
// as in 1.0. Fail does not return, so v is set wherever it is tested.
std::int64_t SourceReader::Integer(const toml::node& n, std::int64_t lo, std::int64_t hi) const {
    std::int64_t v;
    if (auto i = n.as_integer()) {
        v = i->get();
    } else if (n.is_boolean()) {
        // `tag = true` would be tag 1: a number is asked for, so a boolean is refused.
        Fail(n, "expected a whole number, not " + std::string(n.as_boolean()->get() ? "true" : "false"));
    } else {
        Fail(n, "expected a whole number");
    }
    if (v < lo || v > hi)
        Fail(n, "value " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
}

// Undoes the UTF-8 of the parsed string, one output byte for each code point. U+00E9 is C3 A9: the
// low bits 3 and 29 (hex) join to E9. Longer sequences lie beyond Latin-1 and are refused by their
// first byte.
std::string SourceReader::Latin1(const toml::node& n) const {
    auto s = n.as_string();
    if (!s) Fail(n, "expected a string");
    const std::string& u = s->get();
    std::string out;
    for (std::size_t i = 0; i < u.size();) {
        unsigned char c = static_cast<unsigned char>(u[i]);
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < u.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(u[i + 1]) & 0x3Fu);
            len = 2;
        } else {
            Fail(n, "character outside Latin-1 in \"" + ShownValue(u) + "\"");
        }
        // Two-byte sequences reach up to U+07FF, so this test is still needed: C4 80 gives U+0100,
        // the first one refused.
        if (cp > 0xFF) Fail(n, "character outside Latin-1 in \"" + ShownValue(u) + "\"");
        out.push_back(static_cast<char>(cp));
        i += len;
    }
    return out;
}

// Takes one whole number for the full set, or an array that may mix flag names, whole numbers and
// numbers written as strings; the items are joined with OR, so repeating one changes nothing.
std::uint32_t SourceReader::Flags(const toml::node& n, const FlagName* names, std::size_t count) const {
    if (n.is_integer()) return static_cast<std::uint32_t>(Integer(n, 0, 0xFFFFFFFFll));
    auto arr = n.as_array();
    if (!arr) Fail(n, "expected an array of flag names");
    std::uint32_t flags = 0;
    for (const toml::node& e : *arr) {
        if (e.is_integer()) {
            flags |= static_cast<std::uint32_t>(Integer(e, 0, 0xFFFFFFFFll));
            continue;
        }
        auto s = e.as_string();
        if (!s) Fail(e, "expected a flag name");
        const std::string& name = s->get();
        bool found = false;
        for (std::size_t i = 0; i < count; ++i)
            if (name == names[i].name) {
                flags |= names[i].bit;
                found = true;
            }
        if (!found) {
            char* end = nullptr;
            // Base 0 reads "0x40" as hex and "12" as decimal. This is how the unnamed bits that
            // TomlFlags writes as strings are read back.
            unsigned long long v = name.empty() ? 0 : std::strtoull(name.c_str(), &end, 0);
            // The empty name is tested first because end is still null then and must not be
            // followed.
            if (name.empty() || *end != 0 || v > 0xFFFFFFFFull) {
                std::string known;
                for (std::size_t i = 0; i < count; ++i) known += std::string(i ? ", " : "") + names[i].name;
                Fail(e, "unknown flag \"" + ShownValue(name) + "\" (known: " + known + ")");
            }
            flags |= static_cast<std::uint32_t>(v);
        }
    }
    return flags;
}

// The key is marked even when the table lacks it, so Finish can also suggest optional keys that
// were left out. Reading from t directly would skip the mark and make a valid key look unknown.
const toml::node* TableReader::Get(std::string_view key) {
    used_.insert(std::string(key));
    return t.get(key);
}

const toml::node& TableReader::Require(std::string_view key) {
    const toml::node* n = Get(key);
    if (!n) Fail("missing key \"" + std::string(key) + "\"");
    return *n;
}

// The default is returned as given, without the range check.
std::int64_t TableReader::Integer(std::string_view key, std::int64_t def, std::int64_t lo, std::int64_t hi) {
    const toml::node* n = Get(key);
    if (n) KindOf(key, *n, Kind::INTEGER);
    return n ? src.Integer(*n, lo, hi) : def;
}

std::string TableReader::String(std::string_view key, const std::string& def) {
    const toml::node* n = Get(key);
    if (n) KindOf(key, *n, Kind::STRING);
    return n ? src.Latin1(*n) : def;
}

// Called before the value is converted, so that the message can name the table and the key;
// SourceReader's own messages know only the value.
void TableReader::KindOf(std::string_view key, const toml::node& n, Kind kind) const {
    const char* wanted = nullptr;
    if (kind == Kind::INTEGER && !n.is_integer()) wanted = "a whole number";
    if (kind == Kind::STRING && !n.is_string()) wanted = "a string";
    if (kind == Kind::FLAGS && !n.is_integer() && !n.is_array()) wanted = "an array of flag names";
    if (!wanted) return;
    const char* given = n.is_boolean()  ? (n.as_boolean()->get() ? "true" : "false")
                        : n.is_string() ? "a string"
                        : n.is_array()  ? "an array"
                        : n.is_table()  ? "a table"
                        : n.is_floating_point() ? "a number with a fraction"
                                                : "another kind of value";
    src.Fail(n, what_ + ": \"" + std::string(key) + "\" expects " + wanted + ", not " + given);
}

// Call it once all keys have been asked for: one asked for later would be reported here as
// unknown. It stops at the first unknown key.
void TableReader::Finish() const {
    for (auto&& [k, v] : t)
        if (!used_.count(k.str())) {
            const std::vector<std::string> known(used_.begin(), used_.end());
            src.Fail(v, what_ + ": unknown key \"" + ShownValue(std::string(k.str())) + "\"" +
                            DidYouMean(std::string(k.str()), known));
        }
}

// The pointers lead into root, so root must outlive the result. An array holding anything but
// tables is refused at the line of that item.
std::vector<const toml::table*> TableArray(const SourceReader& src, const toml::table& root, std::string_view key) {
    std::vector<const toml::table*> out;
    const toml::node* n = root.get(key);
    if (!n) return out;
    auto arr = n->as_array();
    if (!arr) src.Fail(*n, "\"" + std::string(key) + "\" must be written as [[" + std::string(key) + "]] tables");
    for (const toml::node& e : *arr) {
        auto t = e.as_table();
        if (!t) src.Fail(e, "\"" + std::string(key) + "\" must be written as [[" + std::string(key) + "]] tables");
        out.push_back(t);
    }
    return out;
}

std::string TomlQuote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", c);
            out += buf;
        } else if (c >= 0x80) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

std::string TomlFlags(std::uint32_t flags, const FlagName* names, std::size_t count) {
    std::string out = "[";
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (flags & names[i].bit) {
            out += std::string(first ? "" : ", ") + "\"" + names[i].name + "\"";
            // Bits already named are cleared, so the loop below writes only the rest. With only
            // bit 0x1 named, 0x41 gives that name and then "0x40".
            flags &= ~names[i].bit;
            first = false;
        }
    }
    for (int b = 0; b < 32; ++b) {
        if (flags & (1u << b)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\"0x%X\"", 1u << b);
            out += std::string(first ? "" : ", ") + buf;
            first = false;
        }
    }
    return out + "]";
}

// The high half of each byte comes first, in lower case: 163 gives "a3".
std::string HexBytes(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

// The length is checked before any digit, so a wrong length leaves out untouched. A bad digit is
// found on the way, when earlier bytes are already written, so out is meaningful only on true.
// Digits of either case are taken.
bool ParseHex(const std::string& text, std::uint8_t* out, std::size_t n) {
    if (text.size() != n * 2) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}
