// PNG chunks read and written directly where stb cannot (indices, text chunks, indexed
// output); decoding to RGBA and the compression itself are stb's.
#include "zavtool/png_indexed.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include <stb_image.h>
#include <stb_image_write.h>

#include "zavtool/commands.h"

// Defined with the PNG writer in the stb translation unit; its header does not declare it.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace {

// The fixed eight bytes that begin a PNG file.
const std::uint8_t SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The largest value a signed 16-bit picture dimension can hold.
constexpr int MAX_SIDE = 32767;
// 2^26 pixels, so 8192 x 8192 is just allowed. Two sides within MAX_SIDE can still exceed it, and
// each pixel takes four bytes once decoded.
constexpr std::uint64_t MAX_PIXELS = 1u << 26;

// The CRC-32 that PNG uses, one table lookup per byte; the table is built on the first call. The
// value is inverted on entry and on exit, so an earlier result can be passed as `crc` to continue
// over more data.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG stores its numbers with the highest byte first. Four bytes must be readable at p.
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void PutBe32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Writes the length, the type, the data and the checksum. The length counts the data alone, while
// the checksum covers type and data, which is why `start` is taken after the length is written.
void Chunk(Bytes& out, const char type[5], const Bytes& data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, Crc32(out.data() + start, out.size() - start));
}

// Picks whichever of left, above and upper left is nearest to a + b - c. With 10, 20 and 15 the
// estimate is 15, so c is returned. Ties go to a, then b; another order would decode rows wrongly.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// stb allocates with malloc unless configured otherwise, so its buffers are released with free and
// not delete.
struct StbFree {
    void operator()(void* p) const { std::free(p); }
};

// Undoes the row filters of a non-interlaced image with one byte per filter unit.
bool Unfilter(std::uint8_t* data, std::size_t rows, std::size_t rowBytes) {
    std::vector<std::uint8_t> prior(rowBytes, 0);
    std::uint8_t* out = data;  // rows are compacted in place (each loses its filter byte)
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* in = data + y * (rowBytes + 1);
        int filter = in[0];
        // The row is copied out first because its compacted place can overlap its own input. That
        // place ends before the next row's input begins, so rows not yet read stay intact.
        std::vector<std::uint8_t> row(in + 1, in + 1 + rowBytes);
        for (std::size_t x = 0; x < rowBytes; ++x) {
            // Left, above and upper left, all taken from bytes already restored. Neighbours
            // outside the image count as 0.
            int a = x ? row[x - 1] : 0, b = prior[x], c = x ? prior[x - 1] : 0;
            int add;
            switch (filter) {
                case 0: add = 0; break;
                case 1: add = a; break;
                case 2: add = b; break;
                case 3: add = (a + b) / 2; break;
                case 4: add = Paeth(a, b, c); break;
                default: return false;
            }
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            row[x] = static_cast<std::uint8_t>(row[x] + add);
        }
        std::memcpy(out + y * rowBytes, row.data(), rowBytes);
        prior = row;
    }
    return true;
}

}  // namespace

namespace {

PngImage ReadPngWithin(const Bytes& bytes, const std::string& name, int maxWidth, int maxHeight, const char* what);

}  // namespace

// A null `what` turns off the picture limits, leaving the general limits on side and pixel count.
PngImage ReadPng(const Bytes& bytes, const std::string& name) {
    return ReadPngWithin(bytes, name, MAX_SIDE, MAX_SIDE, nullptr);
}

PngImage ReadPicturePng(const Bytes& bytes, const std::string& name) {
    return ReadPngWithin(bytes, name, PICTURE_PNG_MAX_WIDTH, PICTURE_PNG_MAX_HEIGHT,
                         "a picture is at most 32767 wide and 256 tall");
}

namespace {

PngImage ReadPngWithin(const Bytes& bytes, const std::string& name, int maxWidth, int maxHeight, const char* what) {
    auto fail = [&](const std::string& why) { return ToolError(TOOL_PROBLEMS, name + ": " + why); };
    // The length is tested first so that the comparison never reads past a short file.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0) throw fail("not a PNG file");
    PngImage img;
    int depth = 0, colourType = -1, interlace = 0;
    Bytes idat;
    bool sawEnd = false;
    // Walks the chunks up to the end chunk; bytes after it are not looked at.
    for (std::size_t pos = 8; pos < bytes.size() && !sawEnd;) {
        // A chunk takes at least 12 bytes: 4 each for length, type and checksum.
        if (bytes.size() - pos < 12) throw fail("truncated chunk");
        std::uint32_t length = Be32(&bytes[pos]);
        // Written as a subtraction because adding to a length near 2^32 could overflow. The check
        // above keeps the right side from going below zero.
        if (length > bytes.size() - pos - 12) throw fail("truncated chunk");
        const std::uint8_t* type = &bytes[pos + 4];
        const std::uint8_t* data = type + 4;
        // Each chunk is checked before it is used, including types that are then skipped.
        if (Crc32(type, length + 4) != Be32(data + length)) throw fail("damaged chunk (CRC mismatch)");
        std::string t(reinterpret_cast<const char*>(type), 4);
        if (t == "IHDR") {
            if (length != 13) throw fail("bad header chunk");
            // A value above the int range is clamped and not allowed to turn negative, so it is
            // later refused for its size and not as a missing header.
            img.width = static_cast<int>(std::min<std::uint32_t>(Be32(data), 0x7FFFFFFF));
            img.height = static_cast<int>(std::min<std::uint32_t>(Be32(data + 4), 0x7FFFFFFF));
            depth = data[8];
            colourType = data[9];
            interlace = data[12];
        } else if (t == "PLTE") {
            // Takes whole colours only; one or two bytes left at the end are dropped.
            for (std::uint32_t i = 0; i + 2 < length; i += 3) img.plte.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (t == "IDAT") {
            // Image data may be split over several chunks that form a single compressed stream, so
            // the pieces are joined before unpacking.
            idat.insert(idat.end(), data, data + length);
        } else if (t == "tEXt") {
            const char* c = reinterpret_cast<const char*>(data);
            // A zero byte separates key and value. A chunk without one is ignored, and a repeated
            // key keeps its last value.
            std::size_t keyLength = strnlen(c, length);
            if (keyLength < length)
                img.text[std::string(c, keyLength)] = std::string(c + keyLength + 1, length - keyLength - 1);
        } else if (t == "IEND") {
            sawEnd = true;
        }
        pos += 12 + length;
    }
    if (img.width <= 0 || img.height <= 0) throw fail("no image header");
    // Tested before the missing end chunk and before decoding, so an oversized picture gets this
    // message even when its file is cut short.
    if (what && (img.width > maxWidth || img.height > maxHeight))
        throw fail("image of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                   " cannot be used: " + what);
    if (!sawEnd) throw fail("truncated: the file ends before its end chunk");
    if (idat.empty()) throw fail("no image data");
    // Must stay ahead of the decoding, which allocates memory according to these dimensions.
    if (img.width > MAX_SIDE || img.height > MAX_SIDE ||
        static_cast<std::uint64_t>(img.width) * static_cast<std::uint64_t>(img.height) > MAX_PIXELS)
        throw fail("image of " + std::to_string(img.width) + " x " + std::to_string(img.height) + " is too large");

    int w = 0, h = 0, n = 0;
    // Asking for four channels gives RGBA whatever the colour type of the file.
    std::unique_ptr<stbi_uc, StbFree> rgba(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4));
    // The sizes must agree, because callers use the header's width and height to index these
    // pixels.
    if (!rgba || w != img.width || h != img.height)
        throw fail(std::string("cannot decode: ") +
                   (stbi_failure_reason() && *stbi_failure_reason() ? stbi_failure_reason() : "damaged image data"));
    img.rgba.assign(rgba.get(), rgba.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);

    // The raw indices are unpacked a second time because stb returns only colours. Interlaced
    // files and other colour types leave `indexed` false, and callers fall back on the RGBA
    // pixels.
    if (colourType == 3 && interlace == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) {
        int outLength = 0;
        std::unique_ptr<char, StbFree> raw(stbi_zlib_decode_malloc(reinterpret_cast<const char*>(idat.data()),
                                                                   static_cast<int>(idat.size()), &outLength));
        // Rows are padded to whole bytes: 10 pixels of 4 bits take (40 + 7) / 8 = 5. Each row has
        // one filter byte more, hence the + 1 below.
        std::size_t rowBytes = (static_cast<std::size_t>(img.width) * static_cast<std::size_t>(depth) + 7) / 8;
        std::size_t needed = (rowBytes + 1) * static_cast<std::size_t>(img.height);
        if (!raw || static_cast<std::size_t>(outLength) < needed) throw fail("damaged image data");
        auto* data = reinterpret_cast<std::uint8_t*>(raw.get());
        if (!Unfilter(data, static_cast<std::size_t>(img.height), rowBytes)) throw fail("damaged image data");
        img.indices.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
        for (int y = 0; y < img.height; ++y) {
            const std::uint8_t* row = data + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < img.width; ++x) {
                // Pixels are packed from the high bits down. At depth 2, pixel 5 starts at bit 10,
                // so it is byte 1 shifted right by 8 - 2 - 2 = 4 and masked with 3.
                int bit = x * depth;
                int v = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                img.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                            static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
            }
        }
        img.indexed = true;
    }
    return img;
}

}  // namespace

// Expects rows that already begin with their filter byte. The result is copied, so stb's buffer is
// freed on return.
static Bytes Deflate(const std::vector<std::uint8_t>& filtered) {
    int length = 0;
    std::unique_ptr<unsigned char, StbFree> z(
        stbi_zlib_compress(const_cast<unsigned char*>(filtered.data()), static_cast<int>(filtered.size()), &length, 8));
    if (!z) throw ToolError(TOOL_USAGE, "out of memory compressing a PNG");
    return Bytes(z.get(), z.get() + length);
}

static Bytes Header(int width, int height, int colourType) {
    Bytes ihdr;
    PutBe32(ihdr, static_cast<std::uint32_t>(width));
    PutBe32(ihdr, static_cast<std::uint32_t>(height));
    // Eight bits per sample, then the colour type; the zeros are the standard compression and
    // filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(colourType), 0, 0, 0});
    return ihdr;
}

// `indices` must hold width x height bytes, row by row. The palette has to come before the
// transparency chunk, and both before the image data, or readers may reject the file.
Bytes WriteIndexedPng(int width, int height, const std::vector<std::uint8_t>& indices, const Colours& plte,
                      bool transparent0, const std::map<std::string, std::string>& text) {
    Bytes out(SIGNATURE, SIGNATURE + 8);
    Chunk(out, "IHDR", Header(width, height, 3));
    Bytes p;
    for (const Rgb& c : plte)
        p.insert(p.end(),
                 {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b)});
    Chunk(out, "PLTE", p);
    // One alpha byte of 0 covers entry 0; entries without an alpha byte are opaque.
    if (transparent0) Chunk(out, "tRNS", Bytes{0});
    for (const auto& [key, value] : text) {
        Bytes t(key.begin(), key.end());
        t.push_back(0);
        t.insert(t.end(), value.begin(), value.end());
        Chunk(out, "tEXt", t);
    }
    std::vector<std::uint8_t> filtered;
    filtered.reserve((static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Filter type 0 marks the row as stored unchanged.
        filtered.push_back(0);
        auto row = indices.begin() + static_cast<std::ptrdiff_t>(y) * width;
        filtered.insert(filtered.end(), row, row + width);
    }
    Chunk(out, "IDAT", Deflate(filtered));
    Chunk(out, "IEND", Bytes{});
    return out;
}

// `rgb` must hold three bytes per pixel, row by row. Colour type 2 needs no palette.
Bytes WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    Bytes out(SIGNATURE, SIGNATURE + 8);
    Chunk(out, "IHDR", Header(width, height, 2));
    std::vector<std::uint8_t> filtered;
    for (int y = 0; y < height; ++y) {
        filtered.push_back(0);
        auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3;
        filtered.insert(filtered.end(), row, row + width * 3);
    }
    Chunk(out, "IDAT", Deflate(filtered));
    Chunk(out, "IEND", Bytes{});
    return out;
}

// Reads items such as "originX=4 originY=-2", separated by white space. An item with no key, no
// number or text after the number fails the whole parse, though items before it are already in
// `values`. A repeated key keeps its last number.
bool ParsePictureText(const std::string& text, std::map<std::string, long>& values) {
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        char* end = nullptr;
        std::string number = item.substr(eq + 1);
        long v = std::strtol(number.c_str(), &end, 10);
        // strtol stops at the first character that is not a digit, so "4px" leaves `end` at the
        // 'p' and is refused.
        if (number.empty() || *end != 0) return false;
        values[item.substr(0, eq)] = v;
    }
    return true;
}
