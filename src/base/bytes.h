// Little-endian fields of the data files, read from and written to a buffer the caller
// has sized.
#pragma once
#include <cstdint>
#include <cstring>

inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::int16_t ReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16(p)); }
inline std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }

inline void WriteU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
    WriteU16(p, static_cast<std::uint16_t>(v));
    WriteU16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// True when a name field of `size` bytes holds its terminating zero byte.
inline bool NameFieldTerminated(const std::uint8_t* field, int size) {
    return std::memchr(field, 0, static_cast<std::size_t>(size)) != nullptr;
}

// The text of a name field (call only after NameFieldTerminated).
inline const char* NameFieldText(const std::uint8_t* field) { return reinterpret_cast<const char*>(field); }

inline bool IsNoName(const char* name) { return std::strcmp(name, "NO_NAME") == 0; }
