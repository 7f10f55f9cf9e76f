// Reading and writing of the engine's data files (little-endian, the fields as the engine
// reads them), and their fixed-size name fields.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/formats.h"

using Bytes = std::vector<std::uint8_t>;

// A name or text field of N bytes exactly as stored: text, a zero byte, and whatever
// follows it (normally zeros).
template <std::size_t N>
struct FixedText {
    std::array<std::uint8_t, N> bytes{};

    // The text up to the first zero byte.
    std::string text() const {
        std::string s;
        for (std::uint8_t b : bytes) {
            if (b == 0) break;
            s.push_back(static_cast<char>(b));
        }
        return s;
    }
    // True when every byte after the text is zero (and the text is terminated).
    bool clean() const {
        std::size_t n = text().size();
        if (n >= N) return false;
        for (std::size_t i = n; i < N; ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
    static FixedText from(const std::string& s) {
        FixedText t;
        for (std::size_t i = 0; i < s.size() && i < N; ++i) t.bytes[i] = static_cast<std::uint8_t>(s[i]);
        return t;
    }
    bool operator==(const FixedText&) const = default;
};

using ZoneName = FixedText<ZONE_NAME_FIELD>;    // names in zone records: at most 8 characters
using PictureName = FixedText<TEX_NAME_FIELD>;  // picture names in textures: at most 9 characters

class ByteWriter {
public:
    Bytes out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) {
        std::uint8_t b[2];
        WriteU16(b, v);
        for (std::uint8_t byte : b) u8(byte);
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        std::uint8_t b[4];
        WriteU32(b, v);
        for (std::uint8_t byte : b) u8(byte);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void raw(const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }
    void raw(const char* s, std::size_t n) { raw(reinterpret_cast<const std::uint8_t*>(s), n); }
    template <std::size_t N>
    void text(const FixedText<N>& t) {
        raw(t.bytes.data(), N);
    }
};

// Reads from a buffer whose length the caller has already checked.
class ByteReader {
public:
    ByteReader(const Bytes& b, std::size_t at = 0) : data(b), pos(at) {}
    std::uint8_t u8() { return data.at(pos++); }
    std::uint16_t u16() { return ReadU16(take(2)); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() { return ReadU32(take(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    template <std::size_t N>
    FixedText<N> text() {
        FixedText<N> t;
        for (std::size_t i = 0; i < N; ++i) t.bytes[i] = u8();
        return t;
    }
    std::size_t position() const { return pos; }

private:
    // The next n bytes (std::out_of_range when fewer are left).
    const std::uint8_t* take(std::size_t n) {
        if (data.size() - pos < n) throw std::out_of_range("ByteReader: past the end");
        const std::uint8_t* p = data.data() + pos;
        pos += n;
        return p;
    }

    const Bytes& data;
    std::size_t pos;
};

// Every entry kind of the engine starts with its three-letter magic and one header byte.
void WriteEntryStart(ByteWriter& w, const char* magic, std::uint8_t headerByte);
// A reader at the header byte of an entry of `kind` ("picture", ...); ToolError(1) naming
// `entry` when it is shorter than `minSize` or does not start with `magic`.
ByteReader ReadEntryStart(const Bytes& bytes, std::size_t minSize, const char* magic, const char* kind,
                          const std::string& entry);

// Whole files.
Bytes ReadFileBytes(const std::string& path);                      // ToolError(2) on failure
void WriteFileBytes(const std::string& path, const Bytes& bytes);  // ToolError(2) on failure
void WriteFileText(const std::string& path, const std::string& text);
