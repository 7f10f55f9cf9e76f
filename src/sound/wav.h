// WAV files of 16-bit stereo frames: written as a run goes (the header's sizes put right
// at the end), and read back by the tools and tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The 44 header bytes of a PCM WAV of `frames` frames.
std::vector<std::uint8_t> WavHeader(std::int32_t rate, std::int32_t channels, std::uint32_t frames);
// A whole WAV file's bytes.
std::vector<std::uint8_t> WavBytes(std::int32_t rate, std::int32_t channels, const std::vector<std::int16_t>& samples);

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    bool Open(const std::string& path, std::int32_t rate);
    void Write(const std::int16_t* frames, std::int32_t count);
    // Puts the sizes right and closes; false when anything could not be written.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::int32_t rate_ = 0;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

// A PCM 16-bit WAV's contents; false (with *error) for what is not one.
struct WavData {
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
};
bool ParseWav(const std::vector<std::uint8_t>& bytes, WavData* out, std::string* error);
