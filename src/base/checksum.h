// Checksums of byte runs: CRC-32 (the polynomial of PNG and zip) and 64-bit FNV-1a.
#pragma once
#include <cstddef>
#include <cstdint>

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

constexpr std::uint64_t FNV64_START = 14695981039346656037ull;

inline std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size, std::uint64_t hash = FNV64_START) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}
