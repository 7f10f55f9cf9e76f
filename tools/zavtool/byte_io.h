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
#include "base/bytestream.h"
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

// The engine's little-endian byte stream (base/bytestream.h) with the fixed-size fields.
class ByteWriter : public ByteSink {
public:
    using ByteSink::raw;
    void raw(const std::uint8_t* p, std::size_t n) { ByteSink::raw(p, n); }
    void raw(const char* s, std::size_t n) { ByteSink::raw(s, n); }
    template <std::size_t N>
    void text(const FixedText<N>& t) {
        raw(t.bytes.data(), N);
    }
};

// Reads from a buffer whose length the caller has already checked; a read past the end
// throws std::out_of_range (a bug of the caller's check, never a read outside the buffer).
class ByteReader {
public:
    ByteReader(const Bytes& b, std::size_t at = 0) : source(b, at) {}
    std::uint8_t u8() { return checked(source.u8()); }
    std::uint16_t u16() { return checked(source.u16()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() { return checked(source.u32()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    template <std::size_t N>
    FixedText<N> text() {
        FixedText<N> t;
        if (!source.raw(t.bytes.data(), N)) checked(0);
        return t;
    }
    std::size_t position() const { return source.position(); }

private:
    template <typename T>
    T checked(T v) {
        if (!source.ok()) throw std::out_of_range("ByteReader: past the end");
        return v;
    }

    ByteSource source;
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
