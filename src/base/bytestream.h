// Little-endian numbers and bytes, written to a growing buffer and read back within the
// bytes given: a read past the end reads nothing, gives zero and leaves the reader failed,
// so that a short input is one clear refusal, never a read outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

class ByteSink {
public:
    std::vector<std::uint8_t> out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }

private:
    void put(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes, std::size_t at = 0)
        : in_(bytes), at_(at <= bytes.size() ? at : bytes.size()), ok_(at <= bytes.size()) {}

    // False once a read asked for more than was left.
    bool ok() const { return ok_; }
    void Fail() { ok_ = false; }
    std::size_t position() const { return at_; }
    std::size_t left() const { return in_.size() - at_; }
    bool AtEnd() const { return at_ == in_.size(); }
    // True when n more bytes are there; else the reader fails.
    bool Has(std::size_t n) {
        if (!ok_ || n > left()) ok_ = false;
        return ok_;
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    // The next n bytes in place (empty, and the reader failed, when fewer are left).
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!Has(n)) return {};
        const std::span<const std::uint8_t> s = in_.subspan(at_, n);
        at_ += n;
        return s;
    }
    bool raw(void* p, std::size_t n) {
        const std::span<const std::uint8_t> s = take(n);
        if (s.size() != n) return false;
        if (n) std::memcpy(p, s.data(), n);
        return true;
    }

private:
    std::uint64_t get(int width) {
        const std::span<const std::uint8_t> s = take(static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < s.size(); ++i) v |= std::uint64_t{s[i]} << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> in_;
    std::size_t at_;
    bool ok_;
};
