// Byte-level builders for files made by hand in the tests, independent of the tool's writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Handmade {
    std::vector<std::uint8_t> b;
    Handmade& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Handmade& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Handmade& i16(int v) { return u16(static_cast<unsigned>(v) & 0xFFFF); }
    Handmade& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Handmade& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Handmade& str(const std::string& s) {
        for (char c : s) u8(static_cast<unsigned char>(c));
        return *this;
    }
    // A field of n bytes: the text, then zeros.
    Handmade& field(const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
        return *this;
    }
};
