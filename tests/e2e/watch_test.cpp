// Live reload: zav -watch DIR rebuilds a content tree edited while the game runs and
// reloads the zone in place; a broken source keeps the zone that runs.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "run_zav.h"
#include "zavtool/png_indexed.h"

namespace {

Bytes Plain(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    return WriteRgbPng(w, h, rgb);
}

const char* const ROOM =
    "[zone]\npalette = \"ZAV\"\nskyTexture = \"SKY\"\nplayerView = \"eyes\"\n"
    "motion = { forward = 600, side = 600, vertical = 800, turn = 1400 }\n"
    "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
    "outline = [[0, 0], [512, 0], [512, 512], [0, 512]]\n"
    "[[object]]\nname = \"player\"\nposition = [256, 48]\nangle = 90\nradius = 16\nheight = 56\nmass = 100\n"
    "flags = [\"HIT_WALLS\", \"SOLID\"]\nhandler = \"OPLAY\"\n"
    "maxSpeed = { forward = 250, side = 200, vertical = 300, turn = 180 }\n"
    "accel = { forward = 2000, side = 2000, vertical = 1600, turn = 2800 }\n"
    "[[view]]\nname = \"eyes\"\nobject = \"player\"\nhandler = \"VDEF\"\n";

// The player walks north for a moment, then stands: what is seen at the end depends on
// where it stopped, and on the walls' picture.
const char* const WALK = "0 down up\n12 up up\n";

struct Watching : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();

    void Tree(const std::string& at, std::uint8_t wallRed) {
        for (const char* sub : {"palette", "pictures", "zones"})
            std::filesystem::create_directories(dir.path / at / sub);
        std::string list;
        for (int i = 0; i < 256; ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "#%02x%02x%02x\n", i, (i * 7) & 255, 255 - i);
            list += line;
        }
        WriteText(dir / (at + "/palette/zav.txt"), list);
        WriteBytes(dir / (at + "/pictures/sky.png"), Plain(256, 128, 20, 40, 200));
        WriteBytes(dir / (at + "/pictures/flat.png"), Plain(64, 64, 90, 90, 90));
        WriteBytes(dir / (at + "/pictures/wall.png"), Plain(64, 128, wallRed, 200, 40));
        WriteBytes(dir / (at + "/pictures/gun.png"), Plain(32, 24, 120, 120, 120));  // the player view binds GUN
        WriteText(dir / (at + "/zones/zav.toml"), ROOM);
    }
    void Build(const std::string& tree, const std::string& archiveDir) {
        std::filesystem::create_directories(dir.path / archiveDir);
        ZavRun b = RunIn(d, ZAVTOOL_EXE, "build " + tree + " -o " + archiveDir + "/ZAV.DAT");
        ASSERT_EQ(b.status, 0) << b.out << b.err;
    }
    // Starts zav watching `tree` at 35 frames a second for 6 s, runs `edit` once it is
    // watching and a second has passed, and waits for the end.
    ZavRun WatchAndEdit(const std::string& tree, const std::function<void()>& edit, const std::string& more = "") {
        WriteText(dir / "walk.txt", WALK);
        const std::string command = "cd '" + d + "' && env -u DISPLAY LC_ALL=C.UTF-8 '" + ZAV_EXE +
                                    "' ZAV -data live -headless -watch " + tree +
                                    " -script walk.txt -maxfps 35 -frames 210 -shot live.png " + more +
                                    " >watch-out.txt 2>watch-err.txt "
                                    "</dev/null; echo $? >watch-status.txt";
        return RunAndEdit(command, tree, {edit}, 0);
    }
    // Like WatchAndEdit with edits a second apart (each seen at its own look, every 35
    // frames), the rebuilt archives' directory made in `tmp`, where a link of the name
    // the directory once had (zav-watch-PID, PID being zav's own) points at `planted`.
    ZavRun WatchAndEditInTurn(const std::string& tree, const std::vector<std::function<void()>>& edits) {
        WriteText(dir / "walk.txt", WALK);
        std::filesystem::create_directories(dir.path / "tmp");
        std::filesystem::create_directories(dir.path / "planted");
        const std::string command = "cd '" + d + "' && env -u DISPLAY LC_ALL=C.UTF-8 TMPDIR='" + d +
                                    "/tmp' sh -c 'ln -s \"" + d + "/planted\" \"$TMPDIR/zav-watch-$$\"; exec \"" +
                                    ZAV_EXE + "\" ZAV -data live -headless -watch " + tree +
                                    " -script walk.txt -maxfps 35 -frames 210 -shot live.png' >watch-out.txt "
                                    "2>watch-err.txt </dev/null; echo $? >watch-status.txt";
        return RunAndEdit(command, tree, edits, 1000);
    }
    // Runs `command` (zav watching `tree`, writing watch-out.txt, watch-err.txt and
    // watch-status.txt); once it is watching and 1.1 s have passed, runs the edits in turn,
    // waiting `pause` ms after each, then waits for the end.
    ZavRun RunAndEdit(const std::string& command, const std::string& tree,
                      const std::vector<std::function<void()>>& edits, int pause) {
        std::thread run([command] { (void)std::system(command.c_str()); });
        bool watching = false;
        for (int i = 0; i < 200 && !watching; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            watching = Contains(ReadText(dir / "watch-err.txt"), "watching " + tree);
        }
        EXPECT_TRUE(watching) << ReadText(dir / "watch-err.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past frame 35, before 175
        for (const auto& edit : edits) {
            edit();
            if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        run.join();
        ZavRun r;
        r.status = std::atoi(ReadText(dir / "watch-status.txt").c_str());
        r.out = ReadText(dir / "watch-out.txt");
        r.err = ReadText(dir / "watch-err.txt");
        return r;
    }
    // The same walk without watching, from an archive built beforehand.
    std::string Shot(const std::string& archiveDir) {
        WriteText(dir / "walk.txt", WALK);
        ZavRun r = RunZav(d, "ZAV -data " + archiveDir + " -headless -script walk.txt -frames 210 -shot plain.png");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return ReadText(dir / "plain.png");
    }
};

}  // namespace

TEST_F(Watching, AnEditedPictureShowsInTheRunningZoneWithThePlayerWhereItWas) {
    Tree("content", 200);
    Build("content", "live");
    Tree("edited", 20);  // what the edit gives, built from the start for comparison
    Build("edited", "after");
    const std::string before = Shot("live"), after = Shot("after");
    ASSERT_NE(before, after);

    ZavRun run =
        WatchAndEdit("content", [&] { WriteBytes(dir / "content/pictures/wall.png", Plain(64, 128, 20, 200, 40)); });
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "reloaded ZAV.ZON from content; the player stays at (")) << run.err;
    EXPECT_EQ(ReadText(dir / "live.png"), after);  // the new picture, seen from where the player stood
}

TEST_F(Watching, ABrokenSourceKeepsTheZoneThatRuns) {
    Tree("content", 200);
    Build("content", "live");
    const std::string before = Shot("live");
    std::string broken = ROOM;
    broken.replace(broken.find("wallTexture = \"WALL\""), 20, "wallTexture = \"WALLS\"");
    ZavRun run = WatchAndEdit("content", [&] { WriteText(dir / "content/zones/zav.toml", broken); });
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "names no texture or picture (no WALLS.TEX or WALLS.PIC) (did you mean WALL?)"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "have problems; ZAV.ZON goes on as it was")) << run.err;
    EXPECT_EQ(ReadText(dir / "live.png"), before);
}

// The rebuilt archives once took two names in turn: after a refused load the next build
// wrote over the archive the game ran from, and a second refusal ended the game. Their
// directory was zav-watch-PID, used as found (a planted link received the archives).
TEST_F(Watching, RefusedLoadsNeverTouchTheArchiveThatRunsNorAPlantedDirectory) {
    Tree("content", 200);
    Build("content", "live");
    Tree("edited", 20);
    Build("edited", "after");
    const std::string after = Shot("after");
    // The loader refuses a view whose shading distance is 0 ("Bad format"); the build
    // does not look at it.
    std::string refusedOnce = ROOM, refusedTwice = ROOM;
    refusedOnce.replace(refusedOnce.find("handler = \"VDEF\""), 17, "handler = \"VDEF\"\nshadeDistance = 0");
    refusedTwice.replace(refusedTwice.find("handler = \"VDEF\""), 17,
                         "handler = \"VDEF\"\nshadeDistance = 0\npitch = 3");
    ZavRun run = WatchAndEditInTurn(
        "content", {[&] { WriteBytes(dir / "content/pictures/wall.png", Plain(64, 128, 20, 200, 40)); },
                    [&] { WriteText(dir / "content/zones/zav.toml", refusedOnce); },
                    [&] { WriteText(dir / "content/zones/zav.toml", refusedTwice); }});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(CountOf(run.err, "does not load"), 2u) << run.err;
    EXPECT_FALSE(Contains(run.out, "Fatal error")) << run.out << run.err;
    // The first edit's zone went on: the wall ahead has its new colour (the gun below it
    // bobs with the frame timing, which each reload starts again).
    const std::string shown = ReadText(dir / "live.png");
    auto middle = [](const std::string& png) {
        const PngImage image = ReadPng(Bytes(png.begin(), png.end()), "live.png");
        const std::size_t at = (static_cast<std::size_t>(image.height / 3) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(image.width / 2)) *
                               4;
        return std::vector<std::uint8_t>(image.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                         image.rgba.begin() + static_cast<std::ptrdiff_t>(at + 3));
    };
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(middle(shown), middle(after));
    EXPECT_NE(middle(shown), middle(Shot("live")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "planted"));
    // Only the planted link is left in the temporary directory: the run's own is gone.
    std::size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path / "tmp")) {
        EXPECT_TRUE(std::filesystem::is_symlink(e.symlink_status())) << e.path();
        ++left;
    }
    EXPECT_EQ(left, 1u);
}

TEST(WatchOption, IsAUsageErrorWithARecordingOrAReplay) {
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    for (const char* other : {"-record rec.txt", "-play rec.txt", "-timedemo rec.txt"}) {
        ZavRun run = RunZav(dir.path.string(), std::string("ZAV -headless -watch . ") + other);
        EXPECT_EQ(run.status, 2) << other;
        EXPECT_TRUE(Contains(run.err, "-watch cannot go with -record, -play or -timedemo")) << run.err;
    }
}

// The sounds are built with the rest: an ambience added while the game runs is heard from
// the reload on.
TEST_F(Watching, AnAddedSoundIsHeardAfterTheReload) {
    Tree("content", 200);
    Build("content", "live");
    ZavRun run = WatchAndEdit(
        "content",
        [&] {
            std::filesystem::create_directories(dir.path / "content/sounds");
            WriteText(dir / "content/sounds/hum.toml",
                      "wave = \"saw\"\nfrequency = 110\nsustain = 1000\nloop = true\n");
            std::string room = ROOM;
            room.insert(room.find("floorTexture"), "sound = { ambient = \"hum\" }\n");
            WriteText(dir / "content/zones/zav.toml", room);
        },
        "-wav live.wav");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "reloaded ZAV.ZON from content")) << run.err;
    const std::string wav = ReadText(dir / "live.wav");
    ASSERT_EQ(wav.size(), 44u + 210u * 48000 / 35 * 4);
    auto loud = [&](std::size_t fromTick, std::size_t toTick) {
        std::int64_t sum = 0;
        for (std::size_t at = 44 + fromTick * 48000 / 35 * 4; at + 1 < 44 + toTick * 48000 / 35 * 4; at += 2)
            sum += std::abs(static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) |
                                                      (static_cast<std::uint8_t>(wav[at + 1]) << 8)));
        return sum;
    };
    EXPECT_EQ(loud(0, 30), 0);     // before the edit: no sound at all
    EXPECT_GT(loud(180, 210), 0);  // after the reload: the room hums
}
