// Palette sources in their three forms, and the dump that lists every table.
#include "zavtool/palette_source.h"

#include <filesystem>
#include <sstream>

#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/palette_build.h"
#include "zavtool/png_indexed.h"
#include "zavtool/source_reader.h"

namespace {

// Turns a palette source into a PalFile and writes a PalFile back out as TOML text.
// BuildPaletteSource checks the size overrides, then picks a reader by file extension, ignoring
// case: TOML, PNG swatch, or the text list for everything else. Each reader fills in the colours
// before any table is computed, because the Compute functions work on the palette being built.
// Only a TOML source can supply tables itself, so the other two forms go straight on to all three
// Compute calls. DumpPaletteSource spells out each table, so a dump leaves nothing to compute when
// it is read again.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && LowerCase(s.substr(s.size() - suffix.size())) == suffix;
}

// "#RRGGBB" or "RRGGBB" as 8-bit values; false when it is not one.
bool ParseColour(std::string text, Rgb& out) {
    // One leading '#' is dropped. The result is stored only after all three bytes parse, so a
    // failed call leaves the caller's colour unchanged.
    if (!text.empty() && text[0] == '#') text = text.substr(1);
    std::uint8_t v[3];
    if (!ParseHex(text, v, 3)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// Keeps the top six bits of each channel: 0xFF becomes 63 and 0x83 becomes 32. The index must be 0
// to 255, since entry i fills bytes 3 * i to 3 * i + 2.
void SetColour(PalFile& pal, int i, const Rgb& c) {
    pal.colours[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(c.r >> 2);
    pal.colours[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(c.g >> 2);
    pal.colours[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(c.b >> 2);
}

void ReadSwatch(PalFile& pal, const std::string& path) {
    // With an error code the check does not throw its own exception, so a missing path is reported
    // as the ToolError below.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw ToolError(TOOL_PROBLEMS, path + ": the swatch is not a file");
    PngImage png = ReadPng(ReadFileBytes(path), path);
    if (png.width % 16 || png.height % 16)
        throw ToolError(TOOL_PROBLEMS, path + ": a swatch is 16 x 16 cells (its size must be a multiple of 16)");
    int cw = png.width / 16, ch = png.height / 16;
    // Entries run left to right, then down, and each is sampled at one pixel in the middle of its
    // cell. In a 160 x 160 swatch the cells are 10 wide, so entry 17 (column 1, row 1) comes from
    // pixel (15, 15). Alpha is ignored.
    for (int i = 0; i < 256; ++i) {
        std::size_t x = static_cast<std::size_t>((i % 16) * cw + cw / 2),
                    y = static_cast<std::size_t>((i / 16) * ch + ch / 2);
        const std::uint8_t* p = &png.rgba[(y * static_cast<std::size_t>(png.width) + x) * 4];
        SetColour(pal, i, {p[0], p[1], p[2]});
    }
}

void ReadTextList(PalFile& pal, const std::string& path) {
    Bytes b = ReadFileBytes(path);
    std::istringstream in(std::string(b.begin(), b.end()));
    std::string line;
    int count = 0, lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string word;
        // Blank lines are skipped but still counted for messages. Only the first word matters, so
        // a note may follow a colour on its line.
        if (!(words >> word)) continue;
        Rgb c;
        // The colour is tried before the comment, because both may begin with '#'.
        if (!ParseColour(word, c)) {
            if (word[0] == '#') continue;  // a comment
            throw ToolError(TOOL_PROBLEMS, path + ":" + std::to_string(lineNumber) + ": expected a colour #RRGGBB");
        }
        if (count == 256)
            throw ToolError(TOOL_PROBLEMS, path + ":" + std::to_string(lineNumber) + ": more than 256 colours");
        SetColour(pal, count++, c);
    }
    if (count != 256)
        throw ToolError(TOOL_PROBLEMS, path + ": " + std::to_string(count) + " colours, a palette has 256");
}

// Fills `out` with one 256-byte row per string, in array order. The array must have exactly `rows`
// entries, so a short list is an error and is never padded with zeros.
void ReadHexRows(const SourceReader& src, const toml::node& n, std::size_t rows, Bytes& out, const char* what) {
    auto a = n.as_array();
    if (!a || a->size() != rows)
        src.Fail(n, std::string(what) + " must be " + std::to_string(rows) + " strings of 512 hex digits");
    out.assign(rows * 256, 0);
    for (std::size_t i = 0; i < rows; ++i)
        if (!ParseHex(src.Latin1(*a->get(i)), out.data() + i * 256, 256))
            src.Fail(*a->get(i), std::string(what) + ": expected 512 hex digits");
}

PalFile ReadTomlSource(const std::string& path, int levels, int shades) {
    Bytes b = ReadFileBytes(path);
    SourceReader src(path);
    toml::table root = src.Parse(std::string(b.begin(), b.end()));
    TableReader r(src, root, "palette");
    PalFile pal;
    pal.headerByte = static_cast<std::uint8_t>(r.Integer("headerByte", 0, 0, 255));
    std::int64_t sourceLevels = r.Integer("levels", DEFAULT_LEVELS, 1, PAL_MAX_LEVELS);
    std::int64_t sourceShades = r.Integer("shades", DEFAULT_SHADES, 1, 256);
    const toml::node* maps = r.Get("maps");
    // Given maps fix both dimensions, as their rows are laid out by level and shade. Repeating the
    // source's own number is accepted: with maps for 4 levels, --levels 4 passes and --levels 8
    // fails.
    if (maps && ((levels && levels != sourceLevels) || (shades && shades != sourceShades)))
        r.Fail("the maps are given for " + std::to_string(sourceLevels) + " levels of " + std::to_string(sourceShades) +
               " shades; --levels and --shades cannot change them");
    pal.levels = static_cast<std::uint16_t>(levels ? levels : sourceLevels);
    pal.shades = static_cast<std::uint16_t>(shades ? shades : sourceShades);

    const toml::node* colours = r.Get("colors");
    const toml::node* swatch = r.Get("swatch");
    // Exactly one of the two must be present; both together fail just as neither does.
    if (!!colours == !!swatch) r.Fail("give either \"colors\" or \"swatch\"");
    if (swatch) {
        // Beside the source or below it: a source never reaches out of its own directory.
        std::filesystem::path relative(src.Latin1(*swatch));
        bool inside = !relative.empty() && relative.is_relative();
        // One ".." part anywhere is enough to refuse the path, even where the whole would still
        // end below the directory, as in "a/../b.png".
        for (const auto& part : relative) inside = inside && part != "..";
        if (!inside) src.Fail(*swatch, "swatch must be a path below the source's directory");
        std::filesystem::path swatchPath = std::filesystem::path(path).parent_path() / relative;
        ReadSwatch(pal, swatchPath.string());
    } else {
        auto a = colours->as_array();
        if (!a || a->size() != 256) src.Fail(*colours, "colors must list 256 colours");
        for (std::size_t i = 0; i < 256; ++i) {
            const toml::node& c = *a->get(i);
            if (auto rgb = c.as_array()) {
                if (rgb->size() != 3) src.Fail(c, "a colour is \"#RRGGBB\" or [r, g, b] with 6-bit values");
                // Numbers in an array are stored as they stand, without the shift that SetColour
                // applies, and may go up to 255. That lets a dump carry bytes that a hex colour
                // could not.
                for (std::size_t k = 0; k < 3; ++k)
                    pal.colours[3 * i + k] = static_cast<std::uint8_t>(src.Integer(*rgb->get(k), 0, 255));
                continue;
            }
            Rgb value;
            if (!ParseColour(src.Latin1(c), value))
                src.Fail(c, "a colour is \"#RRGGBB\" or [r, g, b] with 6-bit values");
            SetColour(pal, static_cast<int>(i), value);
        }
    }

    if (const toml::node* sky = r.Get("skyShade")) {
        auto a = sky->as_array();
        if (!a || a->size() > 32) src.Fail(*sky, "skyShade is an array of at most 32 map numbers");
        // The engine takes one map per light level, each one of the level's maps.
        if (a->size() < pal.levels)
            src.Fail(*sky, "skyShade names " + std::to_string(a->size()) + " maps for " + std::to_string(pal.levels) +
                               " light levels: give one for each level");
        // Entries for levels in use must name one of the level's maps, 0 to shades - 1. Those past
        // the last level may hold any byte, since a dump always lists all 32. Places the array
        // does not reach stay 0.
        for (std::size_t i = 0; i < a->size(); ++i) {
            const std::int64_t hi = i < pal.levels ? pal.shades - 1 : 255;
            pal.skyShade[i] = static_cast<std::uint8_t>(src.Integer(*a->get(i), 0, hi));
        }
    } else {
        ComputeSkyShade(pal);
    }
    if (maps)
        ReadHexRows(src, *maps, static_cast<std::size_t>(pal.levels) * pal.shades, pal.maps, "maps");
    else
        ComputeShadingMaps(pal);
    if (const toml::node* mix = r.Get("mix"))
        ReadHexRows(src, *mix, 256, pal.mix, "mix");
    else
        ComputeMixTable(pal);
    r.Finish();
    return pal;
}

}  // namespace

PalFile BuildPaletteSource(const std::string& path, int levels, int shades) {
    // Zero passes here because it means "not given"; negative numbers do not. The check comes
    // before the values are narrowed to 16 bits.
    if ((levels && (levels < 1 || levels > PAL_MAX_LEVELS)) || shades < 0 || shades > 256)
        throw ToolError(TOOL_USAGE, "levels must be 1 to 32 and shades 1 to 256");
    if (EndsWith(path, ".toml")) return ReadTomlSource(path, levels, shades);
    PalFile pal;
    pal.levels = static_cast<std::uint16_t>(levels ? levels : DEFAULT_LEVELS);
    pal.shades = static_cast<std::uint16_t>(shades ? shades : DEFAULT_SHADES);
    if (EndsWith(path, ".png"))
        ReadSwatch(pal, path);
    else
        ReadTextList(pal, path);
    ComputeSkyShade(pal);
    ComputeShadingMaps(pal);
    ComputeMixTable(pal);
    return pal;
}

std::string DumpPaletteSource(const PalFile& pal) {
    std::ostringstream o;
    o << "# Every table written out: builds back to the same palette.\n";
    o << "levels = " << pal.levels << "\nshades = " << pal.shades << "\n";
    if (pal.headerByte) o << "headerByte = " << int(pal.headerByte) << "\n";
    // A hex colour loses its low two bits when it is read, so it can stand only for values below
    // 64. A single larger byte switches the whole list to number triples.
    bool sixBit = true;
    for (std::uint8_t v : pal.colours) sixBit = sixBit && v < 64;
    o << "colors = [";
    for (int i = 0; i < 256; ++i) {
        o << (i % 8 ? " " : "\n  ");
        const std::uint8_t* c = &pal.colours[static_cast<std::size_t>(3 * i)];
        if (sixBit) {
            std::uint8_t wide[3] = {static_cast<std::uint8_t>(Widen6(c[0])), static_cast<std::uint8_t>(Widen6(c[1])),
                                    static_cast<std::uint8_t>(Widen6(c[2]))};
            o << "\"#" << HexBytes(wide, 3) << "\",";
        } else {
            o << "[" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << "],";
        }
    }
    o << "\n]\nskyShade = [";
    for (int i = 0; i < 32; ++i) o << (i ? ", " : "") << int(pal.skyShade[static_cast<std::size_t>(i)]);
    o << "]\nmaps = [\n";
    // The number of rows follows the size of the map data rather than levels x shades.
    std::size_t mapCount = pal.maps.size() / 256;
    // Rows come out level by level, the order in which they are read back. With 32 shades, row 37
    // is labelled level 1 map 5.
    for (std::size_t m = 0; m < mapCount; ++m)
        o << "  \"" << HexBytes(pal.maps.data() + m * 256, 256) << "\",  # level " << m / pal.shades << " map "
          << m % pal.shades << "\n";
    o << "]\nmix = [\n";
    for (std::size_t s = 0; s < 256; ++s) o << "  \"" << HexBytes(pal.mix.data() + s * 256, 256) << "\",\n";
    o << "]\n";
    return o.str();
}
