// The sound's side of the data tool: effect sources read with their errors at their lines,
// a zone's unknown sound name caught by check at its source line, and sound render
// writing a WAV a reader accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "fixtures/scratch.h"
#include "sound/synth.h"
#include "sound/wav.h"
#include "zavtool/commands.h"
#include "zavtool/sound_source.h"

namespace fs = std::filesystem;

namespace {

// The path is fixed at compile time, so the tests find the content whatever directory they are run
// from. It is put between single quotes in the shell commands below.
const std::string kContent = std::string(ZAV_SOURCE_DIR) + "/content";

void WriteFile(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

// Only a ToolError becomes a string; any other exception leaves the function and fails the test.
// The empty string means the source was accepted. The name passed here is the one the messages
// must begin with.
std::string SourceError(const std::string& text) {
    try {
        BuildSoundSource(text, "sounds/x.toml");
    } catch (const ToolError& e) { return e.what(); }
    return "";
}

}  // namespace

TEST(SoundSource, ReadsEveryParameterAndSaysWhatIsWrongAtItsLine) {
    const EffectParams p =
        BuildSoundSource("wave = \"noise\"\nfrequency = 123.4567\nslide = -3\nloop = true\n", "x.toml");
    // Parameters are held in thousandths. A wave is stored by its place in the list counted from
    // 0, so noise, the fifth, is 4 * 1000, and true is 1 * 1000.
    EXPECT_EQ(p.v[P_WAVE], 4000);
    // 123.4567 * 1000 is 123456.7, which cutting off would make 123456.
    EXPECT_EQ(p.v[P_FREQUENCY], 123457);  // thousandths, rounded
    EXPECT_EQ(p.v[P_SLIDE], -3000);
    EXPECT_EQ(p.v[P_LOOP], 1000);
    // A key the source leaves out keeps its default.
    EXPECT_EQ(p.v[P_VOLUME], DefaultEffectParams().v[P_VOLUME]);
    struct Case {
        const char* source;
        const char* error;
    };
    // Each error is compared as a prefix, so a message may go on after it, with a hint for
    // instance. A source that wrongly builds gives "", which equals none of the errors.
    for (const Case& c : {
             Case{"wave = \"sine\"\nfrequency = 50000\n",
                  "sounds/x.toml:2: frequency is out of its range, 10 to 12000 Hz"},
             Case{"wave = \"hiss\"\n", "sounds/x.toml:1: no wave \"hiss\" (square, saw, sine, triangle or noise)"},
             Case{"\nvolum = 3\n", "sounds/x.toml:2: sound: unknown key \"volum\""},
             Case{"decay = \"long\"\n", "sounds/x.toml:1: decay is a number"},
         })
        EXPECT_EQ(SourceError(c.source).substr(0, std::string(c.error).size()), c.error) << c.source;
}

TEST(SoundTool, CheckFindsAnUnknownSoundNameAtItsSourceLine) {
    ScratchDir dir;
    // The zone is edited below, so the test works on a copy and leaves the source tree as it was.
    fs::copy(kContent, dir / "content", fs::copy_options::recursive);
    const std::string zone = dir / "content/zones/zav.toml";
    const Bytes bytes = ReadBytes(zone);
    std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.find("sound = { ambient = \"hum\" }");
    ASSERT_NE(at, std::string::npos);
    // 27 is the length of the text searched for. The new text holds no newline and starts at the
    // same place, so the line counted next is right for the edited file too.
    text.replace(at, 27, "sound = { ambient = \"humm\" }");
    WriteFile(zone, text);
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');

    const RunResult build = Zavtool("build " + Quote(dir / "content") + " -o " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(build.status, 0) << build.output;  // the engine plays the rest: a warning for the build
    // Check is given the archive alone, yet has to name the line in the .toml file, so the build
    // has to come first.
    const RunResult check = Zavtool("check " + Quote(dir / "ZAV.DAT"));
    EXPECT_EQ(check.status, 1) << check.output;
    const std::string expected =
        "zones/zav.toml:" + std::to_string(line) +
        " (sound region gallery ambient): no sound effect \"humm\" in the archive (did you mean hum?)";
    EXPECT_NE(check.output.find(expected), std::string::npos) << check.output;
}

TEST(SoundTool, RenderWritesAWavAReaderAcceptsAndListNamesEveryEffect) {
    ScratchDir dir;
    for (const std::string& from : {"'" + kContent + "'", "--archive '" + std::string(ZAV_BINARY_DIR) + "/ZAV.DAT'"}) {
        SCOPED_TRACE(from);
        const RunResult render = Zavtool("sound render shot " + from + " -o " + Quote(dir / "shot.wav"));
        // Both passes write the same shot.wav. Stopping on a failed status keeps the second pass
        // from reading the file the first one left.
        ASSERT_EQ(render.status, 0) << render.output;
        WavData wav;
        std::string error;
        ASSERT_TRUE(ParseWav(ReadBytes(dir / "shot.wav"), &wav, &error)) << error;
        EXPECT_EQ(wav.rate, SOUND_RATE);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.samples.size(), static_cast<std::size_t>(SOUND_RATE / 4));  // 40 + 210 ms
        if (std::system("command -v sox >/dev/null 2>&1") == 0) {
            // Inside a test body a plain Run would name the member function of testing::Test,
            // hence the leading colons.
            const RunResult sox = ::Run("sox " + Quote(dir / "shot.wav") + " -n stat");
            EXPECT_EQ(sox.status, 0) << sox.output;
            const std::size_t length = sox.output.find("Length (seconds):");
            ASSERT_NE(length, std::string::npos) << sox.output;
            // "Length (seconds):" is 17 characters long, and stod skips the blanks after it. 0.25
            // is exact in binary, so no wider tolerance is needed.
            EXPECT_DOUBLE_EQ(std::stod(sox.output.substr(length + 17)), 0.25) << sox.output;
        }
        const RunResult list = Zavtool("sound list " + from);
        EXPECT_EQ(list.status, 0) << list.output;
        // The space after the name keeps a longer name with the same beginning from passing for
        // it.
        for (const char* name : {"door", "lift-loop", "lift-stop", "wall", "panel", "shot", "explosion", "hit", "step",
                                 "land", "zone", "hum", "lava"})
            EXPECT_NE(list.output.find(std::string(name) + " "), std::string::npos) << name;
    }
    const RunResult unknown = Zavtool("sound render shoot '" + kContent + "' -o " + Quote(dir / "x.wav"));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("no sound effect \"shoot\""), std::string::npos) << unknown.output;
}

// The guide's sound recipes, as printed: each builds and sounds.
TEST(SoundTool, TheGuidesRecipesBuildAndSound) {
    const Bytes bytes = ReadBytes(std::string(ZAV_SOURCE_DIR) + "/docs/level-design.md");
    const std::string guide(bytes.begin(), bytes.end());
    // The chapter ends at the next heading of the same level; "\n### " does not match, so its
    // subsections stay in. If it is the last chapter, to is npos and substr stops at the end of
    // the text.
    const std::size_t from = guide.find("## Sounds"), to = guide.find("\n## ", from + 1);
    ASSERT_NE(from, std::string::npos);
    const std::string chapter = guide.substr(from, to - from);
    // In this regex dialect a dot does not match a newline, so [\s\S] does. The lazy *? ends each
    // block at its own fence and not at the chapter's last one.
    const std::regex block("```toml\n([\\s\\S]*?)```");
    int recipes = 0;
    for (std::sregex_iterator it(chapter.begin(), chapter.end(), block), end; it != end; ++it) {
        const std::string text = (*it)[1].str();
        if (text.find("[[") != std::string::npos) continue;  // a zone's sound keys, not an effect
        SCOPED_TRACE(text);
        const std::vector<std::int16_t> samples = RenderEffect(BuildSoundSource(text, "recipe.toml"));
        int peak = 0;
        // Widened to int first, as the magnitude of -32768 does not fit in 16 bits.
        for (std::int16_t v : samples) peak = std::max(peak, std::abs(int{v}));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 32767);  // not clipped
        ++recipes;
    }
    // Without this the test would pass when the pattern matched no block at all.
    EXPECT_GE(recipes, 5);
}
