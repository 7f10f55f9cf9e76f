// PNG files for pictures, swatches and maps: reading any PNG as RGBA (and, for an
// indexed PNG, its colour indices and palette), its text chunks, and writing indexed or
// RGB PNGs with text chunks.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zavtool/byte_io.h"
#include "zavtool/colour_match.h"

struct PngImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;           // row by row, 4 bytes a pixel
    bool indexed = false;                     // an 8-bit-or-less palette image, not interlaced
    std::vector<std::uint8_t> indices;        // row by row, when indexed
    std::vector<Rgb> plte;                    // the PNG's own palette, when indexed
    std::map<std::string, std::string> text;  // tEXt chunks: keyword -> text
};

// ToolError(1) naming `name` when the bytes are not a readable PNG.
PngImage ReadPng(const Bytes& bytes, const std::string& name);
// The largest picture the engine can use: 2^8 rows (its row mask), a 16-bit width.
constexpr int PICTURE_PNG_MAX_WIDTH = 32767;
constexpr int PICTURE_PNG_MAX_HEIGHT = 256;
// A PNG for a picture: sizes the engine cannot use are refused from the header, before
// anything is decoded.
PngImage ReadPicturePng(const Bytes& bytes, const std::string& name);

// An 8-bit indexed PNG (rows of indices); colour 0 is marked transparent when
// transparent0 is set.
Bytes WriteIndexedPng(int width, int height, const std::vector<std::uint8_t>& indices, const Colours& plte,
                      bool transparent0, const std::map<std::string, std::string>& text);
// An 8-bit RGB PNG (rows of r, g, b).
Bytes WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb);

// The picture text chunk: keyword "zav", text "originX=3 originY=10 heightShift=6".
constexpr const char* PICTURE_TEXT_KEY = "zav";
// Reads "key=value" pairs of whole numbers; false on anything else.
bool ParsePictureText(const std::string& text, std::map<std::string, long>& values);
