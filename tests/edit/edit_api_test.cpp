// The editor's engine API against the program and the tool it stands for: a zone built
// from memory is zavtool's file, a view from the start is the game's first frame, picks
// name what the view shows, and a bad source leaves the loaded zone as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/video.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/options.h"
#include "sim/view_behaviours.h"
#include "world/records.h"
#include "editapi/editapi.h"
#include "fixtures/headless_zav.h"
#include "zavtool/byte_io.h"
#include "zavtool/png_indexed.h"

namespace fs = std::filesystem;

namespace {

// Runs the edit engine in the order an editor would: start it on the archive, build a zone from
// TOML text, load that build, then draw, pick or play from a pose. Building and loading are
// separate steps, so a failed build can be tried while the loaded zone is still drawn. Checks
// compare whole RGBA pictures, zone bytes, or the names and lines the engine reports. Most tests
// share a fixture that owns the engine. The first-frame test makes its own after the game has been
// played and stopped, and the last test uses the archive calls with no engine.
const std::string ARCHIVE = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";

// Copies the file byte for byte, so offsets and line counts taken in the text are those of the
// source the engine is given.
std::string ZoneText(const std::string& file) {
    const Bytes b = ReadFileBytes(std::string(ZAV_SOURCE_DIR) + "/content/zones/" + file);
    return std::string(b.begin(), b.end());
}

// The directory is named by the test run's random seed and may already exist, which
// create_directories accepts. Runs with the same seed share it, so only the file name keeps
// outputs apart.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("zav-edit-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    return dir / name;
}

// The pixels two RGBA pictures differ in, and where the first is.
std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width) {
    // Unequal sizes return at once, because the loop below indexes both pictures by the length of
    // the first.
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    int count = 0;
    std::size_t first = 0;
    // Steps one pixel of four bytes at a time and compares alpha too. The index is kept in pixels,
    // so a difference at byte 2580 gives first = 645.
    for (std::size_t i = 0; i < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3])
            if (count++ == 0) first = i / 4;
    // Equal pictures give an empty string, so a caller can expect "" and a failure prints where
    // the pictures part.
    if (count == 0) return "";
    // The pixel index is split by the width: 645 at width 320 is column 5 of row 2.
    return std::to_string(count) + " pixels, the first at (" + std::to_string(first % static_cast<std::size_t>(width)) +
           ", " + std::to_string(first / static_cast<std::size_t>(width)) + ")";
}

// Returns the status from std::system, where 0 is success; the command's output is thrown away to
// keep the test log readable.
int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// One engine for each test, on the demo's archive.
class EditApi : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests use the engine without
    // checking it for null.
    void SetUp() override {
        std::string error;
        engine = StartEditEngine(ARCHIVE, &error);
        ASSERT_NE(engine, nullptr) << error;
    }
    void TearDown() override { StopEditEngine(engine); }

    // Loading takes the last good build, so the build must come first. A failed ASSERT returns
    // from this helper only, not from the test that called it.
    void BuildAndLoad(const std::string& zone, const std::string& file) {
        const EditBuild b = BuildEditZone(*engine, zone, ZoneText(file));
        // The problem list may be empty, so it is tested before its first message is printed.
        ASSERT_TRUE(b.ok) << (b.problems.empty() ? "" : b.problems[0].message);
        std::string error;
        ASSERT_TRUE(LoadEditZone(*engine, &error)) << error;
    }

    // Returns the picture as w * h * 4 bytes, 256000 at the default size. It uses EXPECT because
    // gtest's fatal ASSERT cannot be used in a function that returns a value. Overlays are off
    // unless asked for.
    std::vector<std::uint8_t> Draw(const EditPose& pose, int w = 320, int h = 200, bool overlays = false) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
        EXPECT_TRUE(DrawEditView(*engine, pose, w, h, rgba.data(), EditDrawOptions{overlays}));
        return rgba;
    }

    // Owned by the fixture: started in SetUp and stopped in TearDown, so no zone carries over from
    // one test to the next.
    EditEngine* engine = nullptr;
};

// Sends the same source down two routes, the command-line tool writing a file and the engine
// building in memory, and compares every byte. The bytes can be read after the build alone,
// without loading the zone.
TEST_F(EditApi, BuildFromMemoryIsTheToolsZoneFile) {
    for (const char* stem : {"zav", "door3"}) {
        SCOPED_TRACE(stem);
        const std::string source = std::string(ZAV_SOURCE_DIR) + "/content/zones/" + stem + ".toml";
        const fs::path out = Scratch(std::string(stem) + ".ZON");
        ASSERT_EQ(RunCommand(std::string(ZAVTOOL_EXE) + " zone build " + source + " -o " + out.string()), 0);
        const EditBuild b = BuildEditZone(*engine, stem, ZoneText(std::string(stem) + ".toml"));
        ASSERT_TRUE(b.ok);
        // The build time varies from run to run, so only its sign is checked.
        EXPECT_GE(b.ms, 0.0);
        EXPECT_EQ(EditZoneBytes(*engine), ReadFileBytes(out.string()));
    }
}

// The game's first frame of `zav ZAV -headless`, played in-process: the world's picture as
// its frame hash sees it (before the shell's overlays: the game line, the readout), in the
// palette then in effect, as RGBA.
std::vector<std::uint8_t> GamesFirstWorldPicture() {
    ResetHeadlessZav();
    std::vector<std::uint8_t> rgba;
    EngineStart start;
    start.archive = ARCHIVE;
    start.zone = "ZAV.ZON";
    StartPlatformAndEngine(start);
    FrameHooks hooks;
    // The hook appends to the picture, so exactly one frame may be run: a second would double the
    // size that the caller asserts. It holds rgba by reference, which is sound because the frame
    // runs before this function returns.
    hooks.world = [&rgba](std::int64_t) {
        EXPECT_EQ(Screen.width, 320);
        EXPECT_EQ(Screen.height, 200);
        for (std::int32_t i = 0; i < Screen.width * Screen.height; ++i) {
            // The palette holds three six-bit values for each colour, so pixel value 7 reads
            // entries 21, 22 and 23. Expand6 widens them to eight bits, 63 becoming 255.
            const std::uint8_t* c = screenPalette + 3 * Screen.pixels[i];
            rgba.insert(rgba.end(), {Expand6(c[0]), Expand6(c[1]), Expand6(c[2]), 255});
        }
    };
    RunFrame(hooks);
    // The game is shut down before the picture is returned, so the caller's edit engine starts
    // only after it has gone.
    StopPlatformAndEngine();
    CloseActiveBackend();
    return rgba;
}

// Uses no fixture, because the fixture would start an edit engine before the game had been played.
TEST(EditView, FromTheStartIsTheGamesFirstFrame) {
    const std::vector<std::uint8_t> game = GamesFirstWorldPicture();
    ASSERT_EQ(game.size(), 320u * 200u * 4u);
    std::string error;
    EditEngine* engine = StartEditEngine(ARCHIVE, &error);
    ASSERT_NE(engine, nullptr) << error;
    ASSERT_TRUE(BuildEditZone(*engine, "ZAV", ZoneText("zav.toml")).ok);
    ASSERT_TRUE(LoadEditZone(*engine, &error)) << error;
    const std::optional<EditPose> start = EditStartPose(*engine);
    ASSERT_TRUE(start.has_value());
    // The pose as the readout shows it (z left to the floor), and with its height, with the
    // player view's gun.
    EditPose onFloor = *start;
    onFloor.z.reset();
    std::vector<std::uint8_t> drawn(game.size()), fromStart(game.size());
    ASSERT_TRUE(DrawEditView(*engine, onFloor, 320, 200, drawn.data(), EditDrawOptions{true}));
    ASSERT_TRUE(DrawEditView(*engine, *start, 320, 200, fromStart.data(), EditDrawOptions{true}));
    StopEditEngine(engine);
    // The screen's frame-rate bar (every fourth pixel of the last row) is no part of the view.
    std::vector<std::uint8_t> expected = game;
    // The same 80 pixels are zeroed in all three pictures, so they compare equal whatever they
    // held. For x = 4 that is pixel 199 * 320 + 4 = 63684, at byte 254736.
    for (int x = 0; x < 320; x += 4)
        for (std::vector<std::uint8_t>* picture : {&expected, &drawn, &fromStart})
            std::fill_n(picture->begin() + 4 * (199 * 320 + x), 4, 0);
    EXPECT_EQ(Differences(drawn, expected, 320), "");
    EXPECT_EQ(Differences(fromStart, expected, 320), "");
}

// Each case picks one pixel from one pose and checks the kind, wall part, region and object names,
// and the depth.
TEST_F(EditApi, PicksNameWhatTheViewShows) {
    BuildAndLoad("ZAV", "zav.toml");
    struct Case {
        const char* what;
        EditPose pose;
        int px, py;
        const char* kind;
        const char* part;
        const char* regionName;
        const char* objectName;
        double depth = -1;  // along the view's axis; -1: any beyond the camera
    };
    // No z is given, so the view stands on the floor. The heading of 90 looks along +y, so a wall
    // at depth 256 from here lies at y = 64 + 256 = 320.
    const EditPose start{256, 64, std::nullopt, 90, 0};
    // Two cases share the pose at (200, 330) and differ only in the pixel, which separates the
    // wall's face from the statue above it. The cases that look up set the last number of the pose
    // to 128.
    const Case cases[] = {
        {"the hall's floor ahead", start, 160, 190, "floor", "", "well", ""},
        {"the lintel above the door", start, 160, 5, "wall", "upper", "hall", "", 256},
        {"the hall's ceiling, looking up", {200, 100, std::nullopt, 90, 128}, 160, 3, "ceiling", "", "hall", ""},
        {"the dais wall's side", start, 20, 60, "wall", "middle", "dais", "", 320},
        {"the dais's face under the statue", {200, 330, std::nullopt, 175, 30}, 160, 100, "wall", "lower", "hnorth", ""},
        {"the statue above the dais's face", {200, 330, std::nullopt, 175, 30}, 155, 15, "object", "", "dais", "statue"},
        {"the court's sky", {400, 500, std::nullopt, 90, 128}, 160, 3, "sky", "", "court", "", 0},
        {"the crystal in the court", {700, 700, std::nullopt, 180, 0}, 160, 100, "object", "", "court", "crystal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditPick p = PickEditView(*engine, c.pose, 320, 200, c.px, c.py);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.part, c.part);
        EXPECT_EQ(p.regionName, c.regionName);
        EXPECT_EQ(p.objectName, c.objectName);
        // The default of -1 goes to the other branch, while the sky's 0 is a real expectation and
        // is checked here. A depth of 256 accepts 255.5 to 256.5.
        if (c.depth >= 0) {
            EXPECT_NEAR(p.depth, c.depth, 0.5);
        } else {
            EXPECT_GT(p.depth, 8);  // beyond the nearest a wall or object is drawn
        }
        // Wall and object numbers count from 0 and are checked only for a pick of their own kind.
        if (p.kind == "wall") {
            EXPECT_GE(p.wall, 0);
        }
        if (p.kind == "object") {
            EXPECT_GE(p.object, 0);
        }
    }
    // Outside the view, or on its first row and column, nothing is picked.
    EXPECT_EQ(PickEditView(*engine, start, 320, 200, 0, 100).kind, "none");
    // Columns run from 0 to 319, so 320 is the first one past the right edge.
    EXPECT_EQ(PickEditView(*engine, start, 320, 200, 320, 100).kind, "none");
}

// Each bad source must fail with the right line, and the view must look the same both before and
// after loading again.
TEST_F(EditApi, BadSourceGivesItsLineAndTheLoadedZoneStays) {
    BuildAndLoad("ZAV", "zav.toml");
    const EditPose start{256, 64, std::nullopt, 90, 0};
    // The reference picture. Comparing against it relies on the same pose giving the same pixels
    // each time it is drawn.
    const std::vector<std::uint8_t> before = Draw(start);
    const std::string good = ZoneText("zav.toml");
    const std::size_t at = good.find("playerView = \"eyes\"");
    ASSERT_NE(at, std::string::npos);
    // Lines count from 1, so the line is one more than the number of line breaks before the
    // offset.
    const long line = 1 + static_cast<long>(std::count(good.begin(), good.begin() + static_cast<long>(at), '\n'));
    struct Case {
        const char* what;
        std::string text;
        long line;
    };
    const auto lineOf = [&good](std::size_t offset) {
        return 1 + static_cast<long>(std::count(good.begin(), good.begin() + static_cast<long>(offset), '\n'));
    };
    const std::size_t statue = good.find("texture = \"STATUE\"");
    ASSERT_NE(statue, std::string::npos);
    // Each source is the good one with a single value changed and no line break added or removed,
    // so line numbers from the good text still hold. The 19 and 18 are the lengths of the replaced
    // key and value. The number 7 is reported at the [zone] header instead of at its own line.
    const Case cases[] = {
        {"a source that is no TOML", good.substr(0, at) + "playerView = " + good.substr(at + 19), line},
        {"a view no record has", good.substr(0, at) + "playerView = \"nose\"" + good.substr(at + 19), line},
        {"a player view the engine refuses", good.substr(0, at) + "playerView = 7" + good.substr(at + 19),
         lineOf(good.find("[zone]"))},
        {"a texture the archive lacks", std::string(good).replace(statue, 18, "texture = \"STATUX\""), lineOf(statue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditBuild b = BuildEditZone(*engine, "ZAV", c.text);
        EXPECT_FALSE(b.ok);
        // Must be fatal, since the lines below read the first problem.
        ASSERT_FALSE(b.problems.empty());
        EXPECT_EQ(b.problems[0].line, c.line) << b.problems[0].message;
        EXPECT_EQ(b.problems[0].level, "error");
        EXPECT_FALSE(b.problems[0].message.empty());
        // The zone loaded goes on, and loading again loads the last good build.
        EXPECT_EQ(Draw(start), before);
        EXPECT_TRUE(LoadEditZone(*engine));
        EXPECT_EQ(Draw(start), before);
    }
}

// Sources broken in different ways must come back as a failed build with a message, not as a
// crash.
TEST_F(EditApi, MalformedSourcesArePlainProblems) {
    BuildAndLoad("ZAV", "zav.toml");
    const std::string good = ZoneText("zav.toml");
    // The second text gives its length because it starts with a nul byte, which would otherwise
    // end it as a C string. The others cover an empty source, a zone with no regions, 2000 nested
    // brackets, an outline whose three points coincide, and a file cut in half.
    const std::string cases[] = {
        "",
        std::string("\0\xff\xfe[[region]]\n", 10),
        "[zone]\npalette = \"ZAV\"\n",
        std::string(2000, '[') + "\n",
        "[[region]]\nname = \"a\"\noutline = [[0, 0], [0, 0], [0, 0]]\n",
        good.substr(0, good.size() / 2),
    };
    // The check is run on each text too, but its result is dropped: it only has to return.
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const EditBuild b = BuildEditZone(*engine, "ZAV", text);
        EXPECT_FALSE(b.ok);
        ASSERT_FALSE(b.problems.empty());
        EXPECT_FALSE(b.problems[0].message.empty());
        (void)CheckEditZone(*engine, "ZAV", text);
    }
    // After all the failed builds, the zone loaded at the start is still the one named.
    EXPECT_EQ(EditZoneLoaded(*engine), "ZAV.ZON");
}

TEST_F(EditApi, EditedZoneReachesTheView) {
    BuildAndLoad("ZAV", "zav.toml");
    const EditPose start{256, 64, std::nullopt, 90, 0};
    const std::vector<std::uint8_t> before = Draw(start);
    std::string text = ZoneText("zav.toml");
    // The hall's floor texture changed: the floor ahead looks otherwise.
    const std::size_t hall = text.find("name = \"hall\"");
    ASSERT_NE(hall, std::string::npos);
    // The search starts at the hall's name, so it finds the first floor texture after it and not
    // one from an earlier region.
    const std::size_t floor = text.find("floorTexture = \"", hall);
    ASSERT_NE(floor, std::string::npos);
    // 16 is the length of the key with its equals sign and opening quote. With the key at offset
    // 100 and a five-letter name, the value starts at 116, the closing quote is at 121, and the 5
    // characters between are replaced.
    const std::size_t end = text.find('"', floor + 16);
    text.replace(floor + 16, end - floor - 16, "GRASS");
    ASSERT_TRUE(BuildEditZone(*engine, "ZAV", text).ok);
    // The new build reaches the view through this load.
    ASSERT_TRUE(LoadEditZone(*engine));
    EXPECT_NE(Draw(start), before);
    EXPECT_EQ(EditZoneLoaded(*engine), "ZAV.ZON");
}

TEST_F(EditApi, CheckFindsWhatZavtoolCheckFinds) {
    std::string text = ZoneText("zav.toml");
    EXPECT_TRUE(std::none_of(CheckEditZone(*engine, "ZAV", text).begin(), CheckEditZone(*engine, "ZAV", text).end(),
                             [](const EditProblem& p) { return p.level == "error"; }));
    // The new value is as long as the old and names a texture the archive lacks.
    text.replace(text.find("texture = \"STATUE\""), 18, "texture = \"STATUX\"");
    const std::vector<EditProblem> problems = CheckEditZone(*engine, "ZAV", text);
    ASSERT_FALSE(problems.empty());
    // The problem carries the name of the object whose key is wrong, and the message carries the
    // texture name that was not found.
    EXPECT_EQ(problems[0].name, "statue");
    EXPECT_NE(problems[0].message.find("STATUX"), std::string::npos) << problems[0].message;
}

// Play is refused from a bad pose, then run from a good one, and stopping it returns the pose the
// player reached.
TEST_F(EditApi, PlayFromAPoseAndBack) {
    BuildAndLoad("ZAV", "zav.toml");
    // A refused pose must leave play off, which the next line checks.
    EXPECT_FALSE(PlayEditFrom(*engine, EditPose{5000, 5000, std::nullopt, 0, 0}));
    EXPECT_FALSE(EditPlaying(*engine));
    const EditPose from{256, 100, std::nullopt, 90, 0};
    ASSERT_TRUE(PlayEditFrom(*engine, from));
    EXPECT_TRUE(EditPlaying(*engine));
    std::vector<std::uint8_t> rgba(320 * 200 * 4);
    // Twenty frames with the forward command held. Each overwrites the buffer, so it ends up
    // holding the last frame.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(EditPlayFrame(*engine, CMD_FORWARD, 320, 200, rgba.data()));
    const std::optional<EditPose> back = StopEditPlay(*engine);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(EditPlaying(*engine));
    EXPECT_TRUE(EditPaused(*engine));
    // Forward along +y (heading 90 degrees): north of where play began, on the same line.
    EXPECT_GT(back->y, from.y + 8);
    EXPECT_NEAR(back->x, from.x, 1.0);
    EXPECT_EQ(back->angle, 90);
    // The game's view moved with the player.
    std::vector<std::uint8_t> atStart(rgba.size());
    ASSERT_TRUE(DrawEditView(*engine, from, 320, 200, atStart.data(), EditDrawOptions{true}));
    EXPECT_NE(atStart, rgba);
}

// Thumbnails must work with no zone loaded, and give the same pixels once one is.
TEST_F(EditApi, TexturesAndThumbnailsBeforeAndAfterAZone) {
    std::vector<std::uint8_t> before(32 * 32 * 4);
    ASSERT_TRUE(EditThumbnail(*engine, "STONE", 32, before.data()));
    BuildAndLoad("ZAV", "zav.toml");
    const std::vector<EditTexture> textures = EditTextures(*engine);
    // Returns the end iterator for an unknown name, so the ASSERT below has to come before the
    // result is dereferenced.
    const auto find = [&textures](const std::string& name) {
        return std::find_if(textures.begin(), textures.end(), [&name](const EditTexture& t) { return t.name == name; });
    };
    ASSERT_NE(find("STONE"), textures.end());
    EXPECT_GT(find("STONE")->width, 0);
    EXPECT_GT(find("STONE")->height, 0);
    // Every name the demo's zone gives a texture key is offered.
    for (const char* name : {"MARBLED", "BEAMS", "GRASS", "STATUE", "CRYSTAL"}) EXPECT_NE(find(name), textures.end()) << name;
    std::vector<std::uint8_t> after(32 * 32 * 4);
    ASSERT_TRUE(EditThumbnail(*engine, "STONE", 32, after.data()));
    EXPECT_EQ(after, before);  // the archive's one palette is the zone's
    // Two blank pictures would also be equal, so at least one byte must be a shade other than 0 or
    // 255.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](std::uint8_t v) { return v != 0 && v != 255; }));
    EXPECT_FALSE(EditThumbnail(*engine, "NOSUCH", 32, after.data()));
}

// A held entry hides the archive's entry of the same name until it is let go or the archive is
// closed.
TEST(HeldEntry, ReadsOverTheArchiveUntilLetGo) {
    ASSERT_EQ(ArchiveOpen(ARCHIVE.c_str()), 1);
    const std::int32_t size = ArchiveEntrySize("ZAV.ZON");
    // Larger than the three held bytes, so the sizes below tell which of the two entries answered.
    ASSERT_GT(size, 4);
    const std::uint8_t held[] = {1, 2, 3};
    // Held in lower case and read in upper case, so the match ignores case.
    ArchiveHoldEntry("zav.zon", held, 3);
    std::uint8_t out[8] = {};
    EXPECT_EQ(ArchiveEntrySize("ZAV.ZON"), 3);
    // Reading 8 bytes from offset 1 of a 3-byte entry stops at its end and returns 2, the bytes 2
    // and 3.
    EXPECT_EQ(ArchiveRead("ZAV.ZON", 1, 8, out), 2);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    ArchiveLetGoEntry("ZAV.ZON");
    EXPECT_EQ(ArchiveEntrySize("ZAV.ZON"), size);
    ArchiveHoldEntry("NEW.ZON", held, 3);
    // Closing drops what is held: after reopening, the name that was never in the archive has size
    // 0.
    ArchiveClose();
    ASSERT_EQ(ArchiveOpen(ARCHIVE.c_str()), 1);
    EXPECT_EQ(ArchiveEntrySize("NEW.ZON"), 0);
    ArchiveClose();
}

}  // namespace
