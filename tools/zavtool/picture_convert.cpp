// Picture import (quantisation) and export (indexed PNG with a text chunk).
#include "zavtool/picture_convert.h"

#include "zavtool/commands.h"

namespace {

// True when the PNG's indices already are palette colours: every index used has the
// palette's colour and only colour 0 is transparent.
bool IndicesArePalette(const PngImage& png, const Colours& palette) {
    // Without indices there is nothing to keep, and the caller matches colours instead.
    if (!png.indexed) return false;
    for (std::size_t i = 0; i < png.indices.size(); ++i) {
        int index = png.indices[i];
        // The index is checked against the PNG's own colour table first, since that table may have
        // fewer than 256 entries.
        if (static_cast<std::size_t>(index) >= png.plte.size() ||
            !(png.plte[static_cast<std::size_t>(index)] == palette[index]))
            return false;
        // Alpha below 128 counts as transparent, the same limit ImportPicture uses. An opaque
        // pixel with index 0 also fails the test, as colour 0 is kept for transparency.
        bool transparent = png.rgba[i * 4 + 3] < 128;
        if (transparent != (index == 0)) return false;
    }
    return true;
}

// Narrows to the 16-bit fields of a picture, with an error instead of a silent wrap: 40000 would
// otherwise turn into -25536.
std::int16_t Checked(long v, const char* what, const std::string& name) {
    if (v < -32768 || v > 32767)
        throw ToolError(TOOL_PROBLEMS, name + ": " + what + " " + std::to_string(v) + " is out of range");
    return static_cast<std::int16_t>(v);
}

}  // namespace

PicFile ImportPicture(const PngImage& png, const Colours& palette, const PicturePlacement& given,
                      const std::string& name) {
    std::map<std::string, long> text;
    auto chunk = png.text.find(PICTURE_TEXT_KEY);
    if (chunk != png.text.end() && !ParsePictureText(chunk->second, text))
        throw ToolError(TOOL_PROBLEMS, name + ": unreadable \"zav\" text chunk \"" + chunk->second + "\"");
    // Settles each value separately: the command line first, then the text chunk, then the
    // default. An origin given by hand therefore still leaves the chunk's heightShift in force.
    // Keys that are not asked for here are ignored.
    auto pick = [&](const std::optional<long>& g, const char* key, long def) {
        if (g) return *g;
        auto it = text.find(key);
        return it != text.end() ? it->second : def;
    };
    PicFile pic;
    pic.width = Checked(png.width, "width", name);
    pic.height = Checked(png.height, "height", name);
    pic.originX = Checked(pick(given.originX, "originX", 0), "originX", name);
    pic.originY = Checked(pick(given.originY, "originY", 0), "originY", name);
    pic.heightShift = Checked(pick(given.heightShift, "heightShift", HeightShiftFor(png.height)), "heightShift", name);
    // The header byte has no command line option, so it comes from the text chunk or is 0.
    long header = pick(std::nullopt, "headerByte", 0);
    if (header < 0 || header > 255) throw ToolError(TOOL_PROBLEMS, name + ": headerByte out of range");
    pic.headerByte = static_cast<std::uint8_t>(header);

    const std::size_t w = static_cast<std::size_t>(png.width), h = static_cast<std::size_t>(png.height);
    pic.pixels.assign(w * h, 0);
    // Keeping the indices matters when the palette holds the same colour twice: matching by colour
    // could not tell the two entries apart.
    bool keep = IndicesArePalette(png, palette);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            std::size_t i = y * w + x;
            std::uint8_t colour;
            if (keep) {
                colour = png.indices[i];
            } else if (png.rgba[i * 4 + 3] < 128) {
                colour = 0;
            } else {
                Rgb c{png.rgba[i * 4], png.rgba[i * 4 + 1], png.rgba[i * 4 + 2]};
                colour = static_cast<std::uint8_t>(NearestColour(palette, c, 1));
            }
            // Rows become columns here. In a picture 2 wide and 3 tall, the pixel at x = 1, y = 0
            // is read from 1 and stored at 1 * 3 + 0 = 3.
            pic.pixels[x * h + y] = colour;
        }
    }
    return pic;
}

Bytes ExportPicture(const PicFile& pic, const Colours& palette, const std::string& name) {
    // ReadPicFile accepts a size of zero, but a PNG needs at least one pixel each way.
    if (pic.width <= 0 || pic.height <= 0)
        throw ToolError(TOOL_PROBLEMS, name + ": a picture of " + std::to_string(pic.width) + " x " +
                                           std::to_string(pic.height) + " cannot be written as PNG");
    const std::size_t w = static_cast<std::size_t>(pic.width), h = static_cast<std::size_t>(pic.height);
    std::vector<std::uint8_t> rows(w * h);
    // The reverse of the reordering in ImportPicture: columns back to rows.
    for (std::size_t x = 0; x < w; ++x)
        for (std::size_t y = 0; y < h; ++y) rows[y * w + x] = pic.pixels[x * h + y];
    std::string text = "originX=" + std::to_string(pic.originX) + " originY=" + std::to_string(pic.originY) +
                       " heightShift=" + std::to_string(pic.heightShift);
    // Left out when zero, because import assumes 0 if the key is absent.
    if (pic.headerByte) text += " headerByte=" + std::to_string(pic.headerByte);
    return WriteIndexedPng(pic.width, pic.height, rows, palette, true, {{PICTURE_TEXT_KEY, text}});
}
