// Whole files: read with a limit, written so that a failed or interrupted write leaves the
// file as it was (a temporary copy beside it, renamed into place).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes `bytes` to `path` + ".part" and renames it over `path`, making the directory
// first when asked. False, with *error one line, on failure; the old file is then whole.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error,
                         bool makeDirectory = false);
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error,
                   std::uint64_t limit = 256u << 20);
