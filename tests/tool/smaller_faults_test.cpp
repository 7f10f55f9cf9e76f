// Smaller faults of zavtool: palettes the engine would refuse, pictures it cannot use,
// broken PNGs and swatches, archive changes through links, leftovers of killed changes,
// names given twice, huge or unprintable values in messages, pseudo files, and a build
// cache that must notice every file a palette is built from.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <regex>

#include "archive/maintenance.h"
#include "fixtures/scratch.h"
#include "zavtool/png_indexed.h"

namespace {

namespace fs = std::filesystem;

void Text(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }
std::string TextOf(const std::string& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A small RGB PNG whose header then claims another size (its CRC made right again).
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    // After the 8 signature bytes come the header chunk's length at 8, its type at 12, the width
    // at 16 and the height at 20, high byte first. A height of 257 is written as 0, 0, 1, 1.
    Bytes png = WriteRgbPng(16, 16, std::vector<std::uint8_t>(16 * 16 * 3, 90));
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the type and the 13 data bytes, 17 in all from byte 12, and is stored
    // right after them at byte 29. Left as it was, it would let a reader stop at the checksum
    // before looking at the size.
    const std::uint32_t crc = Crc(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// GoogleTest makes a new fixture object for each test, so every test starts with an empty
// directory of its own.
struct SmallerFaults : ::testing::Test {
    ScratchDir dir;
    std::string Q(const std::string& name) const { return Quote(dir / name); }
    // The demo palette as a source.
    std::string PaletteSource() {
        // The extracted ZAV.PAL stays in the directory for later commands. The checks here are
        // EXPECT because the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(Zavtool("dat extract " + Quote(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT") + " ZAV.PAL -o " +
                          Quote(dir.path.string()))
                      .status,
                  0);
        EXPECT_EQ(Zavtool("pal dump " + Q("ZAV.PAL") + " -o " + Q("pal.toml")).status, 0);
        return TextOf(dir / "pal.toml");
    }
};

TEST_F(SmallerFaults, PaletteSkyMapsTheEngineRefusesAreRefused) {
    const std::string source = PaletteSource();
    std::smatch levels;
    ASSERT_TRUE(std::regex_search(source, levels, std::regex("levels = ([0-9]+)\nshades = ([0-9]+)")));
    const std::string shades = levels[2];
    struct Case {
        std::string sky;
        std::string message;
    } cases[] = {
        {"skyShade = [0, 1]", "skyShade names 2 maps for " + std::string(levels[1]) + " light levels"},
        {"skyShade = [" + shades + "]", ""},
    };
    for (const Case& c : cases) {
        // The pattern [^\]]* also matches line breaks, so the whole list is replaced even when the
        // dump spreads it over several lines.
        Text(dir / "bad.toml", std::regex_replace(source, std::regex("skyShade = \\[[^\\]]*\\]"), c.sky));
        RunResult r = Zavtool("pal build " + Q("bad.toml") + " -o " + Q("X.PAL"));
        EXPECT_EQ(r.status, 1) << c.sky << "\n" << r.output;
        EXPECT_NE(r.output.find("bad.toml:"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // This must be looked at before the good source is built, since that build writes the same
    // X.PAL.
    EXPECT_FALSE(fs::exists(dir / "X.PAL"));
    Text(dir / "good.toml", source);
    EXPECT_EQ(Zavtool("pal build " + Q("good.toml") + " -o " + Q("X.PAL")).status, 0);
}

TEST_F(SmallerFaults, PicturesTooLargeForTheEngineAndBrokenPngsAreNamed) {
    // Called for the ZAV.PAL it extracts, which the imports below use; the returned text is not
    // needed.
    PaletteSource();
    WriteBytes(dir / "huge.png", PngClaiming(8192, 8192));
    // One row above the limit of 256. The width of 64 is fine, so the height alone has to cause
    // the refusal.
    WriteBytes(dir / "tall.png", PngClaiming(64, 257));
    Bytes cut = WriteRgbPng(16, 16, std::vector<std::uint8_t>(16 * 16 * 3, 90));
    // The header chunk is 4 bytes of length, 4 of type, 13 of data and 4 of CRC. The file thus
    // ends on a chunk boundary, with a valid header and no image data.
    cut.resize(8 + 25);  // the signature and the header chunk
    WriteBytes(dir / "cut.png", cut);
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"huge.png", "8192 x 8192 cannot be used: a picture is at most 32767 wide and 256 tall"},
                 {"tall.png", "64 x 257 cannot be used"},
                 {"cut.png", "cut.png: truncated"}};
    for (const Case& c : cases) {
        RunResult r = Zavtool("pic import " + Q(c.file) + " --palette " + Q("ZAV.PAL") + " -o " + Q("X.PIC"));
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.file << "\n" << r.output;
    }
    // A swatch that is not a file names the file.
    Text(dir / "dot.toml", "swatch = \".\"\n");
    RunResult r = Zavtool("pal build " + Q("dot.toml") + " -o " + Q("X.PAL"));
    EXPECT_EQ(r.status, 1) << r.output;
    // "." lies within the source's directory and exists, but it is a directory, so being present
    // is not enough for a swatch.
    EXPECT_NE(r.output.find((dir.path / ".").string() + ": the swatch is not a file"), std::string::npos) << r.output;
}

TEST_F(SmallerFaults, ArchiveChangesKeepLinksCleanLeftoversAndTakeNamesOnce) {
    Text(dir / "ONE", "one");
    Text(dir / "TWO", "two");
    ASSERT_EQ(Zavtool("dat create " + Q("A.DAT")).status, 0);
    // The link's target is relative and so is looked up from the link's own directory, where A.DAT
    // lies.
    fs::create_symlink("A.DAT", dir.path / "L.DAT");
    ASSERT_EQ(Zavtool("dat add " + Q("L.DAT") + " " + Q("ONE") + " " + Q("TWO")).status, 0);
    // If a change put its finished copy in the place of the name it was given, the link would turn
    // into a file and A.DAT would stay empty. The link and the entries in A.DAT are therefore both
    // checked.
    EXPECT_TRUE(fs::is_symlink(dir.path / "L.DAT"));
    std::vector<ArchiveEntry> directory;
    ASSERT_TRUE(ArchiveListFile(dir / "A.DAT", directory).ok());
    EXPECT_EQ(directory.size(), 2u);

    // Working copies of processes that have ended go; the running process's stay.
    pid_t gone = 4194000;
    while (gone > 1000 && kill(gone, 0) == 0) --gone;
    // A working copy's name carries the id of the process writing it. The search above uses signal
    // 0, which sends nothing and only asks whether a process can be signalled.
    const std::string stale = "A.DAT.tmp" + std::to_string(gone) + ".0";
    // The test's own process is still running while zavtool works, so a copy under its id counts
    // as in use.
    const std::string live = "A.DAT.tmp" + std::to_string(getpid()) + ".3";
    Text(dir / stale, "left by a killed change");
    Text(dir / live, "still being written");
    // "one" and "ONE" mean the same entry, so names match whatever their case. The leftovers are
    // named after A.DAT, and must be found although the change is asked for through L.DAT.
    RunResult r = Zavtool("dat delete " + Q("L.DAT") + " one ONE");  // a name given twice is deleted once
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("removed " + (dir.path / stale).string() + ", a working copy left by process " +
                            std::to_string(gone)),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir.path / stale));
    EXPECT_TRUE(fs::exists(dir.path / live));
    // The same vector is used again, and the listing replaces what it held: one entry now, not
    // three.
    ASSERT_TRUE(ArchiveListFile(dir / "A.DAT", directory).ok());
    ASSERT_EQ(directory.size(), 1u);
    EXPECT_EQ(ArchiveEntryName(directory[0]), "TWO");
    EXPECT_TRUE(fs::is_symlink(dir.path / "L.DAT"));

    // Control bytes in a name are shown escaped; pseudo files are not added.
    r = Zavtool("dat delete " + Q("A.DAT") + " \"$(printf '\\033[31mRED')\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("\\x1B[31MRED"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\033'), std::string::npos) << r.output;
    r = Zavtool("dat add " + Q("A.DAT") + " /proc/self/status");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
    // The refused file must not have changed the archive, so TWO is still alone in it.
    ASSERT_TRUE(ArchiveListFile(dir / "A.DAT", directory).ok());
    EXPECT_EQ(directory.size(), 1u);
}

TEST_F(SmallerFaults, HugeValuesAreCutInMessages) {
    Text(dir / "title.toml", "[zone]\ntitle = \"" + std::string(5000000, 'x') + "\"\n");
    RunResult r = Zavtool("zone build " + Q("title.toml") + " -o " + Q("X.ZON"));
    EXPECT_EQ(r.status, 1);
    // Five million bytes of title must not reach the terminal: the message keeps the beginning of
    // the value and gives its full length instead.
    EXPECT_LT(r.output.size(), 400u);
    EXPECT_NE(r.output.find("title.toml:2: name \"xxxxxxxx"), std::string::npos) << r.output.substr(0, 400);
    EXPECT_NE(r.output.find("(5000000 bytes)"), std::string::npos) << r.output.substr(0, 400);
}

TEST_F(SmallerFaults, EditingAPalettesSwatchRebuildsThePaletteAndItsPictures) {
    for (const char* sub : {"c/palette", "c/pictures"}) fs::create_directories(dir.path / sub);
    std::vector<std::uint8_t> rgb(256 * 256 * 3);
    // The values wrap at 256, for example i = 110 gives 256 and is stored as 0, which spreads many
    // different colours over the swatch.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 / 3);
    WriteBytes(dir / "c/palette/swatch.png", WriteRgbPng(256, 256, rgb));
    Text(dir / "c/palette/zav.toml", "levels = 2\nshades = 4\nswatch = \"swatch.png\"\n");
    WriteBytes(dir / "c/pictures/wall.png", WriteRgbPng(64, 64, std::vector<std::uint8_t>(64 * 64 * 3, 200)));
    const std::string build = "build " + Q("c") + " -o " + Q("ZAV.DAT");
    RunResult first = Zavtool(build);
    ASSERT_EQ(first.status, 0) << first.output;
    const Bytes before = ReadBytes(dir / "ZAV.DAT");
    // Inverting changes every byte, as no whole number v equals 255 - v. Neither zav.toml nor
    // wall.png is touched, so only a cache that also watches the swatch can notice.
    for (std::uint8_t& v : rgb) v = static_cast<std::uint8_t>(255 - v);
    WriteBytes(dir / "c/palette/swatch.png", WriteRgbPng(256, 256, rgb));
    RunResult second = Zavtool(build);
    ASSERT_EQ(second.status, 0) << second.output;
    // The two entries are the palette and the wall, whose pixels are matched to the palette and so
    // depend on the swatch as well.
    EXPECT_NE(second.output.find("2 entries built, 0 unchanged"), std::string::npos) << second.output;
    EXPECT_NE(ReadBytes(dir / "ZAV.DAT"), before);
}

}  // namespace
