// A texture entry (".TEX", magic "TX6") as stored: frame sets of 16 picture names with
// their mirroring, steps, and the 16 actions.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zavtool/byte_io.h"

// Record sizes, offsets, counts and the magic: base/formats.h.

struct TexFrameSet {
    std::array<PictureName, TEX_DIRECTIONS> pictures;
    std::array<std::uint8_t, TEX_DIRECTIONS> mirrored{};
};

struct TexStep {
    std::uint16_t frameSet = 0;
    std::uint16_t duration = 0;  // whole TU
    std::uint16_t next = 0;
};

struct TexAction {
    std::uint16_t firstStep = 0;
    std::array<std::uint8_t, TEX_ACTION_SIZE - 2> unused{};
};

struct TexFile {
    std::uint8_t headerByte = 0;
    std::vector<TexFrameSet> frameSets;
    std::vector<TexStep> steps;
    std::array<TexAction, TEX_ACTIONS> actions{};
};

Bytes WriteTexFile(const TexFile& tex);
// ToolError(1) naming `entry` for a wrong magic or a size too small for the counts.
TexFile ReadTexFile(const Bytes& bytes, const std::string& entry);
