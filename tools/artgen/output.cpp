/*
 * Turns palette-indexed canvases into PNG files, widening 6-bit colour components to 8 bits. The
 * picture path encodes RGBA into memory, so that a text chunk can be spliced in before the bytes
 * go to disk; the preview path has stb write its RGB file directly. Both throw std::runtime_error
 * when stb reports failure.
 */
#include "artgen/output.h"

#include <stb_image_write.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "base/checksum.h"

namespace artgen {
namespace {

// Repeats the top two of six bits at the bottom, so the full range is reached: 0 stays 0, 32
// becomes 130 and 63 becomes 255. Expects v in 0..63.
std::uint8_t Widen(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A tEXt chunk with keyword and text, inserted just before IEND.
void InsertText(std::vector<unsigned char>& png, const std::string& keyword, const std::string& text) {
    std::vector<unsigned char> body = {'t', 'E', 'X', 't'};
    body.insert(body.end(), keyword.begin(), keyword.end());
    body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    // The length field counts only the data, so the four type bytes are taken off; the CRC below
    // covers type and data but not the length.
    std::uint32_t length = static_cast<std::uint32_t>(body.size() - 4);
    std::uint32_t crc = Crc32(body.data(), body.size());
    std::vector<unsigned char> chunk = {static_cast<unsigned char>(length >> 24),
                                        static_cast<unsigned char>(length >> 16),
                                        static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    chunk.insert(chunk.end(), body.begin(), body.end());
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<unsigned char>(crc >> s));
    // IEND has no data, so it is always 12 bytes: length, type and CRC, four each. This holds only
    // while IEND ends the buffer.
    png.insert(png.end() - 12, chunk.begin(), chunk.end());
}

void Save(const std::string& path, const std::vector<unsigned char>& png) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace

void WritePicturePng(const std::string& path, const Canvas& canvas, const std::array<Rgb, 256>& palette,
                     bool withOrigin) {
    std::vector<unsigned char> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4);
    // The buffer is sized from width and height but filled by pixel count, so the two must agree.
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Rgb& c = palette[canvas.pixels[i]];
        rgba[i * 4 + 0] = Widen(c.r);
        rgba[i * 4 + 1] = Widen(c.g);
        rgba[i * 4 + 2] = Widen(c.b);
        rgba[i * 4 + 3] = canvas.pixels[i] == 0 ? 0 : 255;
    }
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(Append, &png, canvas.width, canvas.height, 4, rgba.data(), canvas.width * 4))
        throw std::runtime_error("cannot encode " + path);
    if (withOrigin) {
        // Smallest power of two that holds the height: 64 gives 6, 96 gives 7, 200 gives 8.
        int shift = 0;
        while ((1 << shift) < canvas.height) ++shift;
        InsertText(png, "zav",
                   "originX=" + std::to_string(canvas.originX) + " originY=" + std::to_string(canvas.originY) +
                       " heightShift=" + std::to_string(shift));
    }
    Save(path, png);
}

void WritePreviewPng(const std::string& path, const Canvas& canvas, const std::array<Rgb, 256>& palette, int scale) {
    int w = canvas.width * scale, h = canvas.height * scale;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t index = canvas.At(x / scale, y / scale);
            unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            if (index == 0) {
                // The squares are 8 output pixels wide whatever the scale.
                unsigned char v = ((x / 8 + y / 8) & 1) ? 200 : 150;
                p[0] = v, p[1] = 0, p[2] = v;
            } else {
                const Rgb& c = palette[index];
                p[0] = Widen(c.r), p[1] = Widen(c.g), p[2] = Widen(c.b);
            }
        }
    if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) throw std::runtime_error("cannot write " + path);
}

}  // namespace artgen
