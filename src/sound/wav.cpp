// RIFF/WAVE, PCM, 16 bits, little-endian.
#include "sound/wav.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"

namespace {

constexpr std::uint32_t HEADER_SIZE = 44;

// Low byte first: 0x1234 goes out as 0x34, 0x12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> WavHeader(std::int32_t rate, std::int32_t channels, std::uint32_t frames) {
    // Size in bytes: 480 stereo frames give 480 * 2 * 2 = 1920. The product is 32-bit, so a caller
    // must keep it in range, as WavWriter::Close does by limiting its frames.
    const std::uint32_t data = frames * static_cast<std::uint32_t>(channels) * 2;
    // The constant parts of the header: a 16-byte format chunk, format 1 (PCM) and 16 bits a
    // sample. The zero gaps are filled by the writes below.
    std::uint8_t h[HEADER_SIZE] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                                   ' ', 16,  0,   0,   0,  1, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                                   0,   0,   0,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    // RIFF counts what follows its own first 8 bytes, hence 36 + data.
    WriteU32(h + 4, HEADER_SIZE - 8 + data);
    WriteU16(h + 22, static_cast<std::uint16_t>(channels));
    WriteU32(h + 24, static_cast<std::uint32_t>(rate));
    // Bytes a second: 48000 stereo frames make 192000.
    WriteU32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    WriteU16(h + 32, static_cast<std::uint16_t>(channels * 2));
    WriteU32(h + 40, data);
    return std::vector<std::uint8_t>(h, h + HEADER_SIZE);
}

// Needs a positive channel count, since it divides by it to get frames from interleaved samples.
std::vector<std::uint8_t> WavBytes(std::int32_t rate, std::int32_t channels, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out =
        WavHeader(rate, channels, static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// A writer left open still gets its sizes patched, but the result of that Close is lost.
WavWriter::~WavWriter() {
    if (file_) Close();
}

// False only when the file can't be opened. A failed header write is kept in failed_ and reported
// by Close.
bool WavWriter::Open(const std::string& path, std::int32_t rate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    rate_ = rate;
    frames_ = 0;
    failed_ = false;
    // A header for zero frames holds the place, so that samples start at byte 44; Close overwrites
    // it.
    const std::vector<std::uint8_t> header = WavHeader(rate, 2, 0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return true;
}

// Counts stereo frames: two samples, 4 bytes each frame. Does nothing without an open file, and a
// short write shows only in Close.
void WavWriter::Write(const std::int16_t* frames, std::int32_t count) {
    if (!file_ || count <= 0) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 4);
    for (std::int32_t i = 0; i < count * 2; ++i) WriteU16(bytes.data() + 2 * i, static_cast<std::uint16_t>(frames[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    frames_ += static_cast<std::uint64_t>(count);
}

bool WavWriter::Close() {
    if (!file_) return !failed_;
    // A WAV holds at most 4 GiB of data: a longer run keeps its first part's size.
    const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames_, (0xFFFFFFFFu - HEADER_SIZE) / 4));
    // The limit of 1073741812 frames keeps data + 36 within 32 bits.
    const std::vector<std::uint8_t> header = WavHeader(rate_, 2, frames);
    // The header is written only after a successful seek; otherwise it would land behind the
    // samples.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        failed_ = true;
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

// Walks the chunks up to the first data chunk and ignores what follows it. On failure *out may
// already hold the rate and channels.
bool ParseWav(const std::vector<std::uint8_t>& bytes, WavData* out, std::string* error) {
    auto tag = [&](std::size_t at, const char* t) {
        return at + 4 <= bytes.size() && std::memcmp(&bytes[at], t, 4) == 0;
    };
    if (!tag(0, "RIFF") || !tag(8, "WAVE")) {
        *error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = ReadU32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        // Subtracting can't wrap, as the loop condition ensures body <= bytes.size().
        if (size > bytes.size() - body) {
            *error = "a chunk runs past the end of the file";
            return false;
        }
        if (tag(at, "fmt ")) {
            // The size is tested first, so that both reads stay inside the chunk.
            if (size < 16 || ReadU16(&bytes[body]) != 1 || ReadU16(&bytes[body + 14]) != 16) {
                *error = "not 16-bit PCM";
                return false;
            }
            out->channels = ReadU16(&bytes[body + 2]);
            out->rate = static_cast<std::int32_t>(ReadU32(&bytes[body + 4]));
            // Zero channels count as no format, so the data chunk is then refused.
            haveFormat = out->channels > 0;
        } else if (tag(at, "data")) {
            if (!haveFormat) {
                *error = "data before the format";
                return false;
            }
            // An odd last byte is dropped: 5 bytes give 2 samples.
            out->samples.resize(size / 2);
            for (std::size_t i = 0; i < out->samples.size(); ++i) out->samples[i] = ReadI16(&bytes[body + 2 * i]);
            return true;
        }
        // Chunks are padded to even length: one at 12 with 5 bytes has its body at 20 and its
        // successor at 26.
        at = body + size + (size & 1);
    }
    *error = "no data chunk";
    return false;
}
