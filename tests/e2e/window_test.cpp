// zav in a real window under Xvfb: keys sent with xdotool reach the engine, and a capture
// of the window is the -shot picture shown at 4:3.
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>
#include <tuple>

#include "run_zav.h"
#include "zavtool/png_indexed.h"

extern char** environ;

namespace {

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t Spawn(const std::string& command) {
    pid_t pid = -1;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    return pid;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

template <typename F>
bool WaitFor(F ready, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits for the process to end (at most `seconds`); its exit status, or -1.
int Reap(pid_t pid, int seconds) {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts zav in `dir` on the display of `env` ("DISPLAY=:N ") with `args`, `vars` set
// before it, its output in out.txt and err.txt. The system's display libraries keep a few
// blocks to the end; the sanitizer build would count them as the program's leaks (the
// headless runs check for those).
pid_t SpawnZav(const std::filesystem::path& dir, const std::string& env, const std::string& args,
               const std::string& vars = "") {
    return Spawn("cd '" + dir.string() + "' && " + env + vars + "LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 exec '" +
                 ZAV_EXE + "' " + args + " >out.txt 2>err.txt");
}

// The id of zav's window once it has opened (waiting at most 10 s), or "" if none has.
std::string WaitForWindow(const std::string& env) {
    std::string window;
    WaitFor(
        [&] {
            window = Output(env + "xdotool search --name '^ZAV$' 2>/dev/null");
            return !window.empty();
        },
        10);
    return window.substr(0, window.find('\n'));
}

// Ends the process at once.
void Stop(pid_t pid) {
    kill(pid, SIGKILL);
    Reap(pid, 5);
}

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    Image() = default;
    explicit Image(const std::string& path) {
        int channels = 0;
        if (stbi_uc* p = stbi_load(path.c_str(), &w, &h, &channels, 3)) {
            rgb.assign(p, p + static_cast<std::size_t>(w) * h * 3);
            stbi_image_free(p);
        }
    }
    const std::uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3; }
};

std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// The window's rectangle of Xvfb's screen file (an XWD image of 32-bit pixels).
Image CaptureWindow(const std::string& screenFile, const std::string& geometry) {
    Image image;
    const std::string b = ReadText(screenFile);
    std::smatch m;
    int x0 = 0, y0 = 0;
    if (std::regex_search(geometry, m, std::regex("X=(\\d+)"))) x0 = std::stoi(m[1]);
    if (std::regex_search(geometry, m, std::regex("Y=(\\d+)"))) y0 = std::stoi(m[1]);
    if (std::regex_search(geometry, m, std::regex("WIDTH=(\\d+)"))) image.w = std::stoi(m[1]);
    if (std::regex_search(geometry, m, std::regex("HEIGHT=(\\d+)"))) image.h = std::stoi(m[1]);
    if (b.size() < 100) return Image{};
    const std::uint32_t headerSize = BigEndian32(b, 0), width = BigEndian32(b, 16), height = BigEndian32(b, 20);
    const std::uint32_t lsbFirst = BigEndian32(b, 28) == 0, bitsPerPixel = BigEndian32(b, 44);
    const std::uint32_t bytesPerLine = BigEndian32(b, 48), colours = BigEndian32(b, 76);
    const std::size_t pixels = headerSize + static_cast<std::size_t>(colours) * 12;
    if (bitsPerPixel != 32 || x0 + image.w > static_cast<int>(width) || y0 + image.h > static_cast<int>(height) ||
        pixels + static_cast<std::size_t>(bytesPerLine) * height > b.size())
        return Image{};
    image.rgb.resize(static_cast<std::size_t>(image.w) * image.h * 3);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            const std::size_t at = pixels + static_cast<std::size_t>(y0 + y) * bytesPerLine + (x0 + x) * 4u;
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t byte = static_cast<std::uint8_t>(b[at + (lsbFirst ? 3 - i : i)]);
                v = (v << 8) | byte;
            }
            std::uint8_t* out = image.rgb.data() + (static_cast<std::size_t>(y) * image.w + x) * 3;
            out[0] = static_cast<std::uint8_t>(v >> 16);
            out[1] = static_cast<std::uint8_t>(v >> 8);
            out[2] = static_cast<std::uint8_t>(v);
        }
    return image;
}

// An X server of a test's own. Xvfb keeps its screen in a file (XWD format) in fbdir: the
// capture of the window. It picks a free display itself and writes its number once it is
// ready, so that runs at the same time never share one. Stopped when it goes.
struct VirtualDisplay {
    explicit VirtualDisplay(const std::filesystem::path& dir) : fbdir(dir / "fb") {
        std::filesystem::create_directory(fbdir);
        const std::string displayFile = dir / "display";
        pid = Spawn("exec Xvfb -displayfd 3 -screen 0 1024x768x24 -fbdir '" + fbdir + "' -nolisten tcp 3>'" +
                    displayFile + "' >/dev/null 2>&1");
        std::string number;
        if (pid > 0 && WaitFor(
                           [&] {
                               number = ReadText(displayFile);
                               return number.find('\n') != std::string::npos;
                           },
                           10))
            env = "DISPLAY=:" + number.substr(0, number.find('\n')) + " ";
    }
    ~VirtualDisplay() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool Ready() const { return !env.empty(); }

    std::string fbdir;
    pid_t pid = -1;
    std::string env;  // "DISPLAY=:N " for the commands run on it
};

}  // namespace

TEST(Window, KeysReachTheEngineAndTheWindowShowsTheScreen) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing: the window test is skipped";
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    const VirtualDisplay xvfb(dir.path);
    ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";
    const std::string env = xvfb.env;
    const pid_t zav = SpawnZav(dir.path, env, "ZAV -scale 2 -maxfps 30 -shot shot.png");
    ASSERT_GT(zav, 0);
    const std::string window = WaitForWindow(env);
    if (window.empty()) Stop(zav);
    ASSERT_FALSE(window.empty()) << "no window: " << ReadText(dir / "err.txt");
    const std::string out = dir / "out.txt";
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(out), "Loading ZAV.ZON..."); }, 10));
    const std::string title = "ZAV Debug screen. Press [F2] to go back.";
    auto pages = [&] { return CountOf(ReadText(out), title); };
    // F2 opens the debug screen (its text reaches standard output) once the frame loop runs.
    std::system((env + "xdotool windowfocus --sync " + window + " 2>/dev/null; " + env + "xdotool key F2").c_str());
    ASSERT_TRUE(WaitFor([&] { return pages() == 1; }, 20)) << ReadText(out);
    std::system((env + "xdotool key F2").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The Up arrow walks the player forward (along +x from x = 128) for a second.
    std::system((env + "xdotool keydown Up; sleep 1; " + env + "xdotool keyup Up; sleep 0.5; " + env + "xdotool key F2")
                    .c_str());
    ASSERT_TRUE(WaitFor([&] { return pages() == 2; }, 20)) << ReadText(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string text = ReadText(out);
    const std::string page = text.substr(text.rfind(title));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("    X=(-?[0-9]+), Y=(-?[0-9]+), H="))) << page;
    EXPECT_GT(std::stoi(m[1]), 128) << page;
    std::system((env + "xdotool key F2").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Image capture =
        CaptureWindow(xvfb.fbdir + "/Xvfb_screen0", Output(env + "xdotool getwindowgeometry --shell " + window));
    // Esc held a little, so that a slow frame still sees it; again if the run goes on.
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::system((env + "xdotool keydown Escape; sleep 0.2; " + env + "xdotool keyup Escape").c_str());
        int raw = 0;
        if (WaitFor([&] { return waitpid(zav, &raw, WNOHANG) == zav; }, 5)) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
    }
    if (status == -1) Reap(zav, 0);
    EXPECT_EQ(status, 0) << ReadText(dir / "err.txt");
    EXPECT_TRUE(Contains(ReadText(out), "See you later...")) << ReadText(out);

    const Image shot(dir / "shot.png");
    ASSERT_EQ(shot.w, 320);
    ASSERT_EQ(shot.h, 200);
    ASSERT_EQ(capture.w, 640);
    ASSERT_EQ(capture.h, 480);
    // The room shows more than one colour, so that the comparison means something.
    bool varied = false;
    for (std::size_t i = 3; i < shot.rgb.size() && !varied; i += 3)
        varied = std::memcmp(&shot.rgb[i], &shot.rgb[0], 3) != 0;
    EXPECT_TRUE(varied);
    // Every shown pixel is its screen pixel; the frame-rate bar on row 199 may differ.
    int different = 0;
    for (int y = 0; y < capture.h; ++y) {
        const int sy = y * 200 / capture.h;
        if (sy == 199) continue;
        for (int x = 0; x < capture.w; ++x)
            different += std::memcmp(capture.at(x, y), shot.at(x * 320 / capture.w, sy), 3) != 0;
    }
    EXPECT_EQ(different, 0);
}

namespace {

// The player's angle on the latest debug screen page of the run's output, or -9999.
int LatestAngle(const std::string& text) {
    const std::size_t at = text.rfind("Angle=");
    if (at == std::string::npos) return -9999;
    return std::stoi(text.substr(at + 6));
}

}  // namespace

// Mouse motion turns the player at hundreds of frames a second as it would at a few dozen:
// the motion is gathered over a span of timer ticks before the dead zone applies. 300
// pixels to the left in under a second, in small moves, turn the player well round.
TEST(Window, MouseMotionTurnsThePlayerAtAHighFrameRate) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing: the window test is skipped";
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    const VirtualDisplay xvfb(dir.path);
    ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";
    const std::string env = xvfb.env;
    const pid_t zav = SpawnZav(dir.path, env, "ZAV -scale 2 -maxfps 500");
    ASSERT_GT(zav, 0);
    struct StopZav {
        pid_t pid;
        ~StopZav() { Stop(pid); }
    } stopZav{zav};
    const std::string window = WaitForWindow(env);
    ASSERT_FALSE(window.empty()) << "no window: " << ReadText(dir / "err.txt");
    const std::string out = dir / "out.txt";
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(out), "Loading ZAV.ZON..."); }, 10));
    const std::string title = "ZAV Debug screen. Press [F2] to go back.";
    auto pages = [&] { return CountOf(ReadText(out), title); };
    std::system((env + "xdotool windowfocus --sync " + window + " 2>/dev/null; " + env + "xdotool key F2").c_str());
    ASSERT_TRUE(WaitFor([&] { return pages() == 1; }, 20)) << ReadText(out);
    const int before = LatestAngle(ReadText(out));
    std::system((env + "xdotool key F2").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // 300 pixels in moves of 5, each below the dead zone: a frame sees one move at most.
    std::string moves = env + "xdotool";
    for (int i = 0; i < 60; ++i) moves += " mousemove_relative -- -5 0 sleep 0.012";
    std::system((moves + "; sleep 0.5; " + env + "xdotool key F2").c_str());
    ASSERT_TRUE(WaitFor([&] { return pages() == 2; }, 20)) << ReadText(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int after = LatestAngle(ReadText(out));
    ASSERT_NE(before, -9999);
    ASSERT_NE(after, -9999);
    // Turning left makes the angle grow; 2048 units a turn, 10 degrees is about 57. Read a
    // frame at a time, such moves never pass the dead zone and the player does not turn.
    const int turned = ((after - before) % 2048 + 2048) % 2048;
    EXPECT_GT(turned, 57) << "from " << before << " to " << after << "\n" << ReadText(out);
    EXPECT_LT(turned, 1024) << "from " << before << " to " << after;
    std::system((env + "xdotool key F2").c_str());
}

// In a window, -watch looks at the sources by the clock: an edited zone is reloaded while
// the game runs at its own pace.
TEST(Window, AnEditedSourceIsReloadedWhileTheGameRuns) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is missing: the window test is skipped";
    ScratchDir dir;
    const VirtualDisplay xvfb(dir.path);
    ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";

    // A tree of a palette, three pictures and a room, built once before the run.
    for (const char* sub : {"content/palette", "content/pictures", "content/zones"})
        std::filesystem::create_directories(dir.path / sub);
    std::string list;
    for (int i = 0; i < 256; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "#%02x%02x%02x\n", i, (i * 7) & 255, 255 - i);
        list += line;
    }
    WriteText(dir / "content/palette/zav.txt", list);
    for (const auto& [name, w, h] :
         {std::tuple{"sky", 256, 128}, {"flat", 64, 64}, {"wall", 64, 128}, {"gun", 32, 24}}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3), 150);
        WriteBytes(dir / (std::string("content/pictures/") + name + ".png"), WriteRgbPng(w, h, rgb));
    }
    std::string room =
        "[zone]\npalette = \"ZAV\"\nskyTexture = \"SKY\"\n"
        "[[region]]\nname = \"room\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\n"
        "outline = [[0, 0], [512, 0], [512, 512], [0, 512]]\n"
        "[[object]]\nname = \"player\"\nposition = [256, 48]\nangle = 90\nradius = 16\nheight = 56\nmass = 100\n"
        "flags = [\"HIT_WALLS\", \"SOLID\"]\nhandler = \"OPLAY\"\n"
        "[[view]]\nname = \"eyes\"\nobject = \"player\"\nhandler = \"VDEF\"\n";
    WriteText(dir / "content/zones/zav.toml", room);
    const ZavRun build = RunIn(dir.path.string(), ZAVTOOL_EXE, "build content -o ZAV.DAT");
    ASSERT_EQ(build.status, 0) << build.out << build.err;

    const std::string env = xvfb.env;
    const pid_t zav = SpawnZav(dir.path, env, "ZAV -maxfps 60 -watch content");
    ASSERT_GT(zav, 0);
    const std::string err = dir / "err.txt";
    const bool watching = WaitFor([&] { return Contains(ReadText(err), "watching content"); }, 15);
    if (watching) {
        room.insert(room.find("floorTexture = \"FLAT\""), "ceilingHeight = 129\n");  // one unit taller
        WriteText(dir / "content/zones/zav.toml", room);
    }
    const bool reloaded =
        watching && WaitFor([&] { return Contains(ReadText(err), "reloaded ZAV.ZON from content"); }, 15);
    kill(zav, SIGINT);  // ends the run as Esc does
    EXPECT_EQ(Reap(zav, 10), 0) << ReadText(err);
    EXPECT_TRUE(watching) << ReadText(err);
    EXPECT_TRUE(reloaded) << ReadText(err);
    EXPECT_TRUE(Contains(ReadText(err), "the player stays at (256, 48)")) << ReadText(err);
}

// With -res the window opens at the screen's shown size when it fits the desktop, else at
// the largest whole fraction that does, at the screen's display aspect; the screenshot is
// the screen at its own size, and every shown pixel is its screen pixel.
TEST(Window, ALargerScreenOpensAtItsSizeOrAWholeFraction) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing: the window test is skipped";
    struct Case {
        const char* options;
        int windowW, windowH, screenW, screenH, scale;
    };
    const Case cases[] = {
        {"-res 2", 640, 480, 640, 400, 2},         // fits the 1024 x 768 desktop
        {"-res 4 -wide", 856, 480, 1712, 800, 4},  // 1712 x 960 does not: half of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ScratchDir dir;
        WriteRoomArchive(dir.path.string());
        const VirtualDisplay xvfb(dir.path);
        ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";
        const std::string env = xvfb.env;
        const pid_t zav = Spawn("cd '" + dir.path.string() + "' && " + env + "ASAN_OPTIONS=detect_leaks=0 exec '" +
                                ZAV_EXE + "' ZAV " + c.options + " -maxfps 30 -shot shot.png >out.txt 2>err.txt");
        ASSERT_GT(zav, 0);
        const std::string window = WaitForWindow(env);
        if (window.empty()) Stop(zav);
        ASSERT_FALSE(window.empty()) << "no window: " << ReadText(dir / "err.txt");
        ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(dir / "out.txt"), "Loading ZAV.ZON..."); }, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the start-up pause, then frames
        const Image capture =
            CaptureWindow(xvfb.fbdir + "/Xvfb_screen0", Output(env + "xdotool getwindowgeometry --shell " + window));
        int status = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::system((env + "xdotool windowfocus --sync " + window + " 2>/dev/null; " + env +
                         "xdotool keydown Escape; sleep 0.2; " + env + "xdotool keyup Escape")
                            .c_str());
            int raw = 0;
            if (WaitFor([&] { return waitpid(zav, &raw, WNOHANG) == zav; }, 5)) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                break;
            }
        }
        if (status == -1) Reap(zav, 0);
        EXPECT_EQ(status, 0) << ReadText(dir / "err.txt");
        EXPECT_EQ(capture.w, c.windowW);
        EXPECT_EQ(capture.h, c.windowH);
        const Image shot(dir / "shot.png");
        ASSERT_EQ(shot.w, c.screenW);
        ASSERT_EQ(shot.h, c.screenH);
        if (capture.w != c.windowW || capture.h != c.windowH) continue;
        // Every shown pixel is its screen pixel; the frame-rate bar's rows may differ.
        int different = 0;
        for (int y = 0; y < capture.h; ++y) {
            const int sy = y * shot.h / capture.h;
            if (sy >= shot.h - c.scale) continue;
            for (int x = 0; x < capture.w; ++x)
                different += std::memcmp(capture.at(x, y), shot.at(x * shot.w / capture.w, sy), 3) != 0;
        }
        EXPECT_EQ(different, 0);
    }
}

// In a window the sound goes to SDL's audio device: through the disk driver, what it played
// is a file, and the room's ambient loop is in it. A driver that cannot open is one line,
// and the game goes on silent.
TEST(Window, TheSoundReachesTheAudioDeviceAndNoDeviceIsNoError) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is missing: the window test is skipped";
    ScratchDir dir;
    const VirtualDisplay xvfb(dir.path);
    ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";
    for (const char* sub : {"content/palette", "content/pictures", "content/zones", "content/sounds"})
        std::filesystem::create_directories(dir.path / sub);
    std::string list;
    for (int i = 0; i < 256; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "#%02x%02x%02x\n", i, i, i);
        list += line;
    }
    WriteText(dir / "content/palette/zav.txt", list);
    for (const auto& [name, w, h] :
         {std::tuple{"sky", 256, 128}, {"flat", 64, 64}, {"wall", 64, 128}, {"gun", 32, 24}}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3), 150);
        WriteBytes(dir / (std::string("content/pictures/") + name + ".png"), WriteRgbPng(w, h, rgb));
    }
    WriteText(dir / "content/sounds/hum.toml", "wave = \"saw\"\nfrequency = 110\nsustain = 1000\nloop = true\n");
    WriteText(dir / "content/zones/zav.toml",
              "[zone]\npalette = \"ZAV\"\nskyTexture = \"SKY\"\n"
              "[[region]]\nname = \"room\"\nsound = { ambient = \"hum\" }\nfloorTexture = \"FLAT\"\n"
              "ceilingTexture = \"FLAT\"\nwallTexture = \"WALL\"\noutline = [[0, 0], [512, 0], [512, 512], [0, 512]]\n"
              "[[object]]\nname = \"player\"\nposition = [256, 48]\nangle = 90\nradius = 16\nheight = 56\n"
              "mass = 100\nflags = [\"HIT_WALLS\", \"SOLID\"]\nhandler = \"OPLAY\"\n"
              "[[view]]\nname = \"eyes\"\nobject = \"player\"\nhandler = \"VDEF\"\n");
    const ZavRun build = RunIn(dir.path.string(), ZAVTOOL_EXE, "build content -o ZAV.DAT");
    ASSERT_EQ(build.status, 0) << build.out << build.err;

    const std::string run = "cd '" + dir.path.string() + "' && " + xvfb.env +
                            "LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 SDL_DISKAUDIOFILE=played.raw ";
    const pid_t zav =
        Spawn(run + "SDL_AUDIODRIVER=disk exec '" + ZAV_EXE + "' ZAV -frames 90 -maxfps 35 >out.txt 2>err.txt");
    ASSERT_GT(zav, 0);
    EXPECT_EQ(Reap(zav, 30), 0) << ReadText(dir / "err.txt");
    const std::string played = ReadText(dir / "played.raw");
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(played[i]) |
                                                 (static_cast<std::uint8_t>(played[i + 1]) << 8));
        loud += (s > 500 || s < -500) ? 1 : 0;
    }
    EXPECT_GT(played.size(), 48000u) << ReadText(dir / "err.txt");  // more than a quarter of a second
    EXPECT_GT(loud, played.size() / 20) << "the hum is missing from what the device played";

    const pid_t silent =
        Spawn(run + "SDL_AUDIODRIVER=no-such-driver exec '" + ZAV_EXE + "' ZAV -frames 10 >out2.txt 2>err2.txt");
    ASSERT_GT(silent, 0);
    EXPECT_EQ(Reap(silent, 30), 0) << ReadText(dir / "err2.txt");
    EXPECT_EQ(CountOf(ReadText(dir / "err2.txt"), "zav: no audio device ("), 1u) << ReadText(dir / "err2.txt");
    EXPECT_TRUE(Contains(ReadText(dir / "err2.txt"), "the game goes on silent")) << ReadText(dir / "err2.txt");
}

// A script's f10 writes its numbered screenshot in a window as it does headless (the
// window's own F10 key is the window's to take).
TEST(Window, AScriptedFTenWritesItsScreenshot) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is missing: the window test is skipped";
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    const VirtualDisplay xvfb(dir.path);
    ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";
    WriteText(dir / "s.txt", "2 down f10\n3 up f10\n6 down esc\n");
    const pid_t zav = SpawnZav(dir.path, xvfb.env, "ZAV -script s.txt");
    ASSERT_GT(zav, 0);
    EXPECT_EQ(Reap(zav, 30), 0) << ReadText(dir / "err.txt");
    EXPECT_TRUE(Contains(ReadText(dir / "err.txt"), "zav: screenshot zav-0001.png")) << ReadText(dir / "err.txt");
    EXPECT_FALSE(ReadText(dir / "zav-0001.png").empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "zav-0002.png"));
}

// F6 saves to the quick slot under $XDG_DATA_HOME/zav/saves and F9 loads it: after a walk
// and a quick load the player stands where it stood at the quick save.
TEST(Window, AQuickLoadPutsThePlayerBackWhereTheQuickSaveWasMade) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing: the window test is skipped";
    ScratchDir dir;
    WriteRoomArchive(dir.path.string());
    const VirtualDisplay xvfb(dir.path);
    ASSERT_TRUE(xvfb.Ready()) << "Xvfb did not start";
    const std::string env = xvfb.env;
    const pid_t zav =
        SpawnZav(dir.path, env, "ZAV -maxfps 35",
                 "XDG_DATA_HOME='" + dir.path.string() + "/data' XDG_CONFIG_HOME='" + dir.path.string() + "/config' ");
    ASSERT_GT(zav, 0);
    const std::string window = WaitForWindow(env);
    if (window.empty()) Stop(zav);
    ASSERT_FALSE(window.empty()) << "no window: " << ReadText(dir / "err.txt");
    const std::string out = dir / "out.txt";
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(out), "Loading ZAV.ZON..."); }, 10));
    const std::string title = "ZAV Debug screen. Press [F2] to go back.";
    auto pages = [&] { return CountOf(ReadText(out), title); };
    auto position = [&] {
        const std::string text = ReadText(out);
        const std::string page = text.substr(text.rfind(title));
        std::smatch m;
        return std::regex_search(page, m, std::regex("    X=(-?[0-9]+), Y=(-?[0-9]+), H=")) ? m[0].str()
                                                                                            : std::string();
    };
    std::system((env + "xdotool windowfocus --sync " + window + " 2>/dev/null; " + env + "xdotool key F2").c_str());
    ASSERT_TRUE(WaitFor([&] { return pages() == 1; }, 20)) << ReadText(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string saved = position();
    ASSERT_FALSE(saved.empty());
    std::system((env + "xdotool key F2").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::filesystem::path quick = dir.path / "data" / "zav" / "saves" / "quick.sav";
    std::system((env + "xdotool keydown F6; sleep 0.2; " + env + "xdotool keyup F6").c_str());
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(quick); }, 10)) << ReadText(dir / "err.txt");
    std::system((env + "xdotool keydown Up; sleep 1; " + env + "xdotool keyup Up; sleep 0.3; " + env +
                 "xdotool keydown F9; sleep 0.2; " + env + "xdotool keyup F9; sleep 0.5; " + env + "xdotool key F2")
                    .c_str());
    ASSERT_TRUE(WaitFor([&] { return pages() == 2; }, 20)) << ReadText(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(position(), saved) << ReadText(dir / "err.txt");
    std::system((env + "xdotool key F2").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::system((env + "xdotool keydown Escape; sleep 0.2; " + env + "xdotool keyup Escape").c_str());
        int raw = 0;
        if (WaitFor([&] { return waitpid(zav, &raw, WNOHANG) == zav; }, 5)) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
    }
    if (status == -1) Reap(zav, 0);
    EXPECT_EQ(status, 0) << ReadText(dir / "err.txt");
}
