// One hash of the screen per frame.
#include "shell/framehashes.h"

#include <cinttypes>
#include <cstdio>

#include "platform/video.h"

namespace {

// Reduces the screen to one 32-bit number and writes it as a text line per frame, to a file that
// is open only between StartFrameHashes and FinishFrameHashes.
std::FILE* hashFile = nullptr;

std::uint32_t Mix(std::uint32_t h, const std::uint8_t* bytes, std::int64_t n) {
    // A null buffer leaves the hash as it was, so a screen without pixels still hashes.
    for (std::int64_t i = 0; bytes && i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

}  // namespace

std::uint32_t ScreenHash() {
    std::uint32_t h = 2166136261u;
    const std::uint8_t mode = graphicsMode ? 1 : 0;
    h = Mix(h, &mode, 1);
    h = Mix(h, Screen.pixels, static_cast<std::int64_t>(Screen.width) * Screen.height);
    return Mix(h, screenPalette, sizeof screenPalette);
}

bool StartFrameHashes(const std::string& path) {
    hashFile = std::fopen(path.c_str(), "w");
    return hashFile != nullptr;
}

void WriteFrameHash(std::int64_t frame) {
    if (!hashFile) return;
    std::fprintf(hashFile, "%" PRId64 " %08" PRIx32 "\n", frame, ScreenHash());
}

bool FinishFrameHashes() {
    if (!hashFile) return true;
    // The error flag is read first because the stream is gone after fclose.
    const bool failed = std::ferror(hashFile) != 0;
    const bool closed = std::fclose(hashFile) == 0;
    hashFile = nullptr;
    return closed && !failed;
}
