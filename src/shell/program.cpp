// Start-up, the frame loop and shut-down.
#include "shell/program.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "base/fatal.h"
#include "base/printable.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/fill.h"
#include "shell/engine.h"
#include "shell/framehashes.h"
#include "shell/files.h"
#include "shell/savegame.h"
#include "shell/inputfeed.h"
#include "shell/controls.h"
#include "shell/livereload.h"
#include "shell/automap.h"
#include "shell/menu.h"
#include "shell/options.h"
#include "shell/settings.h"
#include "shell/soundrun.h"
#include "shell/pose.h"
#include "shell/readout.h"
#include "shell/recordplace.h"
#include "shell/ticks.h"
#include "shell/timing.h"
#include "world/memory.h"
#include "world/world.h"

// Drives one run from the command line to its exit status. StartProgram checks the options, picks
// a window or headless backend and starts the engine; ProgramFrame plays one pass a call;
// StopProgram shuts down and turns the outcome into a status. They share one ProgramRun object and
// this name buffer, so only one run can exist at a time. Engine work goes through Guarded, which
// turns an exception into the fatal shut-down and marks the run as ended, after which StopProgram
// does nothing. RunProgram strings the three steps together.
char zoneName[ZONE_NAME_SIZE];

namespace {

constexpr const char* ARCHIVE_NAME = "ZAV.DAT";
constexpr const char* DEFAULT_ZONE = "ZAV.ZON";
constexpr std::int32_t TIMER_OPTION_MAX = 100;
constexpr std::int32_t STARTUP_PAUSE_MILLIS = 1000;
constexpr std::int32_t DEFAULT_VIRTUAL_FPS = 35;
constexpr std::int32_t MISSING_TOUR_SECONDS = 30;
constexpr const char* TOUR_ENTRY = "TOUR.TXT";
constexpr const char* TOUR_PICTURE = "zav-tour.png";

// The fifth banner line: our own, 34 columns.
constexpr char BANNER_TAGLINE[] = "  a real-time 3D engine and demo  ";
// sizeof counts the terminating zero, hence the - 1. The width must equal the rule that BannerText
// draws, or the right border would be out of line.
static_assert(sizeof BANNER_TAGLINE - 1 == 34);

const char* const USAGE =
    "usage: zav [ZONE] [options]\n"
    "       zav -load FILE [options]\n"
    "\n"
    "ZONE is the start zone's name in ZAV.DAT (\".ZON\" is added when it has no dot);\n"
    "it is always the first argument, except in \"zav -load FILE\", where the save names\n"
    "the zone. Options:\n"
    "  -moutx N, -mouty N   mouse dead zones (default 8)\n"
    "  -timer N             timer ticks a second, 19 to 100 (default 18.2)\n"
    "  -check N             frame-rate measurement window 1/2, 1/4 or 1/8 s (1 to 3)\n"
    "  -headless            no window\n"
    "  -frames N            draw N frames, then end\n"
    "  -script FILE         input script\n"
    "  -record FILE         record the run's input\n"
    "  -play FILE           replay a recording\n"
    "  -timedemo FILE       replay a recording as fast as possible and time it\n"
    "  -fps N               headless virtual frame rate (default 35)\n"
    "  -maxfps N            draw at most N frames a second\n"
    "  -shot FILE           write the last screen as a PNG\n"
    "  -scale N             window scale factor\n"
    "  -res N               draw the world at N x 320 by N x 200 (1 to 8, default 1)\n"
    "  -wide                widen the screen to 16:9 (428 x 200 columns at -res 1)\n"
    "  -data DIR            where ZAV.DAT is\n"
    "  -file ADDON.DAT      an add-on archive whose entries replace and add to ZAV.DAT's\n"
    "                       (may repeat; the last one wins)\n"
    "  -framehashes FILE    write a hash of the screen after every frame (for comparing builds)\n"
    "  -watch DIR           rebuild the content tree DIR when a source changes and reload\n"
    "                       the zone in place (not with -record, -play or -timedemo)\n"
    "  -nosound             no sound (a window plays it through the audio device)\n"
    "  -wav FILE            write the whole run's sound as a WAV (headless runs are silent without)\n"
    "  -warp X Y ANGLE [HEIGHT [PITCH]]  start the player at (X, Y) facing ANGLE degrees,\n"
    "                       HEIGHT above the floor, the view pitched by PITCH (-127 to 128)\n"
    "  -threads N           fill each view on N threads, 1 to 16 (default 1, or with -res or\n"
    "                       -wide the cores zav may run on, at most 8; no more threads run\n"
    "                       than those cores); the picture is the same for every N\n"
    "  -load FILE           start from a saved game: its zone, its frame count, its state\n"
    "  -saves DIR           keep the save slots (F6, F9, the menu) in DIR; headless, scripted\n"
    "                       and recorded runs have slots only with it\n"
    "  -config FILE         settings and bindings from FILE (runs from scripts, recordings and\n"
    "                       headless runs read no other; a window reads ~/.config/zav/zav.toml)\n"
    "  -vsync, -novsync     wait, or not, for the display between frames (the preset's default)\n"
    "  --help, --version    (as the first argument) print this or the version\n"
    "\n"
    "Scripts (-script FILE): one event a line, FRAME down KEY, FRAME up KEY,\n"
    "FRAME mouse DX DY BUTTONS, FRAME pad BUTTON down|up (a b x y back start\n"
    "left_shoulder right_shoulder dpad_up ... left_trigger right_trigger), FRAME pad AXIS\n"
    "VALUE (leftx lefty rightx righty lefttrigger righttrigger, -1 to 1), FRAME shot FILE,\n"
    "FRAME save FILE, FRAME load FILE;\n"
    "frames count from 0, # starts a comment.\n"
    "KEY is up down left right esc f1 f2 f10 f12 ctrl rctrl alt ralt lshift rshift tab\n"
    "caps m w x a d s 1 2 kp2 kp4 kp5 kp6 kp8 kpslash kpstar kpdot, any other key by its\n"
    "name (a to z, 0 to 9, f3 to f11, space, enter, pause, minus, equals...), or a code\n"
    "like 0xC8.\n"
    "\n"
    "Keys (classic): arrows walk and turn, Alt strafes, right Shift runs, Ctrl fires, Tab\n"
    "and Caps Lock fly up and down, W X A D S look, 1 2 the zones, F1 help, F2 debug, F3 the\n"
    "menu, F4 the automap (keypad + - or Page Up Down zoom), F5 the position readout, F6 quick\n"
    "save, F9 quick load, Pause, - = and F8 the sound, F10 a screenshot, Esc quits.\n"
    "Keys (modern, preset = \"modern\" in the settings): W S walk, A D strafe, the mouse turns\n"
    "and looks by distance, left Shift runs, left button or Ctrl fires, Space C fly up and\n"
    "down, F flying, Tab the automap, P or Pause, Esc or F3 the menu. A gamepad: left stick\n"
    "walks, right stick turns and looks, triggers fire and run, A B fly, Start the menu, Back\n"
    "the automap. Every binding: docs/controls.md.\n"
    "In a window Alt+Enter toggles full screen. The world steps 35 times a second; frames\n"
    "drawn faster show it between two steps.\n"
    "\n"
    "Saves: in a window, F6 saves to the quick slot and F9 loads it, and the menu's Load\n"
    "and Save pages take the eight slots, the quick one and the autosave, under\n"
    "$XDG_DATA_HOME/zav/saves (or ~/.local/share/zav/saves); headless, scripted,\n"
    "recorded and replayed runs never touch that folder (-saves DIR gives them one).\n";

bool ReadWholeFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    // An empty file succeeds with empty text: copying no characters marks the string stream as
    // failed, not the input, and only a read error on the input counts here.
    return !in.bad();
}

// With -data the path is settled at once, even when the archive is not there. Otherwise the
// current directory wins, then the executable's, then the installed data directory. If none has
// the archive the bare name is returned, so a caller cannot take the result as proof that the file
// exists.
std::string ArchivePath() {
    if (const char* dir = GetOptionString("-data")) {
        if (PlatformFileExists(dir) && !PlatformFileExists(std::string(dir) + "/" + ARCHIVE_NAME))
            std::fprintf(stderr, "zav: -data %s names a file; -data is the directory that holds %s\n", dir,
                         ARCHIVE_NAME);
        return std::string(dir) + "/" + ARCHIVE_NAME;
    }
    if (PlatformFileExists(ARCHIVE_NAME)) return ARCHIVE_NAME;
    const std::string exeDir = PlatformExecutableDir();
    if (!exeDir.empty() && PlatformFileExists(exeDir + "/" + ARCHIVE_NAME)) return exeDir + "/" + ARCHIVE_NAME;
    const std::string installed = std::string(ZAV_DATADIR) + "/" + ARCHIVE_NAME;
    if (PlatformFileExists(installed)) return installed;
    return ARCHIVE_NAME;
}

// The run's choices from the command line, read before start-up so that a bad script
// or recording is refused before anything happens.
struct RunSetup {
    Settings settings;          // the file's, the command line over them
    std::string settingsPath;   // where the menu writes them ("": nowhere)
    bool headless = false;
    bool noDisplay = false;
    bool tour = false;
    bool timedemo = false;
    std::int32_t frames = 0;
    std::int32_t maxFps = 0;
    std::int32_t virtualFps = DEFAULT_VIRTUAL_FPS;
    std::string shot;
    std::string frameHashes;
    std::string watch;              // -watch DIR
    std::string archive;            // the archive the run reads
    std::vector<ScriptShot> shots;  // the script's "FRAME shot FILE" lines
    std::vector<ScriptSave> saves;  // its "FRAME save FILE" and "FRAME load FILE" lines
    std::string load;               // -load FILE: the run starts from that save
    bool scripted = false;          // the keys come from -script: its f10 is the shell's to take
    std::vector<std::int32_t> warp;  // -warp X Y ANGLE [HEIGHT [PITCH]]
    FeedSetup feed;
};

// The screenshots of a frame: the script's "FRAME shot FILE" lines for it, and F10
// pressed in a headless run or by a script (a numbered file; the window's own F10 key
// is taken by the window).
void FrameShots(const RunSetup& run, std::int64_t pass, bool& f10Held) {
    for (const ScriptShot& shot : run.shots)
        if (shot.frame == pass && !WriteScreenPng(shot.file))
            std::fprintf(stderr, "zav: cannot write %s\n", shot.file.c_str());
    if (!run.headless && !run.scripted) return;
    const bool held = keyState[KEY_F10] != 0;
    if (held && !f10Held) {
        const std::string name = NextScreenshotName("zav");
        if (WriteScreenPng(name))
            std::fprintf(stderr, "zav: screenshot %s\n", name.c_str());
        else
            std::fprintf(stderr, "zav: cannot write %s\n", name.c_str());
    }
    f10Held = held;
}

// True when both name one file (a recording must not replace what the run reads).
bool SameFile(const char* a, const char* b) {
    std::error_code ec;
    // The plain comparison comes first because equivalent() needs existing files, and a recording
    // may not exist yet. With the error code it gives false where it would otherwise throw. A null
    // name matches nothing.
    return a && b && (std::strcmp(a, b) == 0 || std::filesystem::equivalent(a, b, ec));
}

// Every option zav reads, with the count of values after it.
const KnownOption KNOWN_OPTIONS[] = {
    {"-moutx", 1},  {"-mouty", 1},    {"-timer", 1}, {"-check", 1},       {"-headless", 0}, {"-frames", 1},
    {"-script", 1}, {"-record", 1},   {"-play", 1},  {"-timedemo", 1},    {"-fps", 1},      {"-maxfps", 1},
    {"-shot", 1},   {"-scale", 1},    {"-res", 1},   {"-wide", 0},        {"-data", 1},     {"-file", 1},
    {"-watch", 1},  {"-threads", 1},  {"-warp", -1}, {"-framehashes", 1}, {"-wav", 1},     {"-nosound", 0},
    {"-config", 1}, {"-vsync", 0},    {"-novsync", 0}, {"-load", 1},      {"-saves", 1},
};

// The settings: -config FILE; else the player's own file, for a window's live run only
// (scripted, recorded, replayed and headless runs stay the same on every machine).
void ReadSettings(RunSetup& run) {
    const char* config = GetOptionString("-config");
    const bool repeatable = FindOptionFlag("-headless") || GetOptionString("-script") || GetOptionString("-record") ||
                            GetOptionString("-play") || GetOptionString("-timedemo");
    const std::string path = config ? std::string(config) : repeatable ? std::string() : UserSettingsPath();
    if (path.empty()) return;
    std::string problem;
    if (!LoadSettings(path, &run.settings, &problem)) std::fprintf(stderr, "zav: %s\n", problem.c_str());
    else run.settingsPath = path;
}

// An output onto a file the run reads would replace it: the archive, an add-on, a script
// or a recording being played. Says so and gives false for such an output.
bool OutputSparesInputs(const char* what, const char* output, const std::string& archive) {
    if (!output) return true;
    std::vector<std::pair<std::string, std::string>> inputs;  // (file, how the run reads it)
    inputs.emplace_back(archive, GetOptionString("-data") ? "-data" : "the archive");
    for (const std::string& addOn : GetOptionStrings("-file")) inputs.emplace_back(addOn, "-file");
    for (const char* option : {"-play", "-timedemo", "-script"})
        if (const char* read = GetOptionString(option)) inputs.emplace_back(read, option);
    for (const auto& [file, how] : inputs)
        if (SameFile(output, file.c_str())) {
            std::fprintf(stderr, "zav: refusing to %s onto %s, which the run reads (%s)\n", what, output, how.c_str());
            return false;
        }
    return true;
}

bool PrepareRun(int argc, RunSetup& run) {
    // An option zav does not know is no reason to stop: said once, and the run goes on.
    const std::vector<std::string> unknown = UnknownOptions(KNOWN_OPTIONS, sizeof KNOWN_OPTIONS / sizeof KNOWN_OPTIONS[0]);
    if (!unknown.empty()) {
        std::string list;
        for (const std::string& u : unknown) list += (list.empty() ? "" : ", ") + u;
        std::fprintf(stderr, "zav: warning: unknown option%s %s, ignored (zav --help lists the options)\n",
                     unknown.size() > 1 ? "s" : "", list.c_str());
    }
    std::string optionError;
    if (!CheckOptionValues(ENGINE_OPTION_RANGES, ENGINE_OPTION_RANGE_COUNT, &optionError)) {
        std::fprintf(stderr, "zav: %s\n", optionError.c_str());
        return false;
    }
    run.headless = FindOptionFlag("-headless") != 0;
    ReadSettings(run);
    // The screen's shape comes before the window, which opens at its size.
    const std::int32_t res = GetOptionInt("-res");
    SetScreenShape(res > 0 ? res : run.settings.screen.res, FindOptionFlag("-wide") != 0 || run.settings.screen.wide);
    if (FindOptionFlag("-vsync")) run.settings.screen.vsync = 1;
    if (FindOptionFlag("-novsync")) run.settings.screen.vsync = 0;
    if (const char* watch = GetOptionString("-watch")) {
        // A rebuilt zone would not replay as recorded.
        if (GetOptionString("-record") || GetOptionString("-play") || GetOptionString("-timedemo")) {
            std::fprintf(stderr, "zav: -watch cannot go with -record, -play or -timedemo\n");
            return false;
        }
        run.watch = watch;
    }
    if (FindOptionFlag("-wav") && !GetOptionString("-wav")) {
        std::fprintf(stderr, "zav: -wav needs the name of the file to write\n");
        return false;
    }
    if (FindOptionFlag("-warp")) {
        run.warp = GetOptionNumbers("-warp", 5);
        if (run.warp.size() < 3) {
            std::fprintf(stderr, "zav: -warp takes X Y ANGLE, then optionally HEIGHT and PITCH (whole numbers)\n");
            return false;
        }
    }
    run.archive = ArchivePath();
    if (!OutputSparesInputs("record", GetOptionString("-record"), run.archive) ||
        !OutputSparesInputs("write the frame hashes", GetOptionString("-framehashes"), run.archive) ||
        !OutputSparesInputs("write the screenshot", GetOptionString("-shot"), run.archive) ||
        !OutputSparesInputs("write the sound", GetOptionString("-wav"), run.archive))
        return false;
    run.frames = GetOptionInt("-frames");
    run.maxFps = GetOptionInt("-maxfps");
    if (std::int32_t f = GetOptionInt("-fps"); f > 0) run.virtualFps = f;
    if (const char* shot = GetOptionString("-shot")) run.shot = shot;
    if (const char* hashes = GetOptionString("-framehashes")) {
        run.frameHashes = hashes;
        if (!StartFrameHashes(hashes)) {
            std::fprintf(stderr, "zav: cannot write the frame hashes %s\n", hashes);
            return false;
        }
    }
    if (const char* record = GetOptionString("-record")) {
        run.feed.recordPath = record;
        run.feed.recordSettings = EncodeSettings(run.settings);
        // The recording is written beside its file and renamed at the end: probe that place
        // without touching the file itself.
        const std::string work = RecordingWorkPath(record);
        const bool direct = work == record;
        std::FILE* probe = std::fopen(work.c_str(), direct ? "a" : "w");
        if (!probe) {
            std::fprintf(stderr, "zav: cannot write the recording %s\n", record);
            return false;
        }
        std::fclose(probe);
        if (!direct) std::remove(work.c_str());
    }
    const char* script = GetOptionString("-script");
    const char* play = GetOptionString("-play");
    const char* timedemo = GetOptionString("-timedemo");
    if (timedemo) {
        play = timedemo;
        run.timedemo = true;
    }
    std::string text;
    if (play) {
        if (!ReadWholeFile(play, &text)) {
            std::fprintf(stderr, "zav: cannot read the recording %s\n", play);
            return false;
        }
        RecordingParse parsed = ParseRecording(text);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "zav: %s, %s\n", play, parsed.error.c_str());
            return false;
        }
        run.feed.source = FEED_PLAYBACK;
        // The replay steers as the recorded run did: its preset, bindings and sensitivities.
        if (!parsed.recording.settings.empty()) {
            Settings recorded;
            std::string problem;
            if (!ParseSettings(parsed.recording.settings, play, &recorded, &problem)) {
                std::fprintf(stderr, "zav: %s\n", problem.c_str());
                return false;
            }
            run.settings.preset = recorded.preset;
            run.settings.bindings = recorded.bindings;
            run.settings.mouse = recorded.mouse;
            run.settings.pad = recorded.pad;
        }
        run.feed.recording = std::move(parsed.recording);
    } else if (script) {
        if (!ReadWholeFile(script, &text)) {
            std::fprintf(stderr, "zav: cannot read the script %s\n", script);
            return false;
        }
        ScriptParse parsed = ParseScript(text);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "zav: %s, %s\n", script, parsed.error.c_str());
            return false;
        }
        run.feed.source = FEED_SCRIPT;
        run.scripted = true;
        run.feed.script = std::move(parsed.events);
        run.shots = std::move(parsed.shots);
        run.saves = std::move(parsed.saves);
    }
    if (run.frames > 0) run.feed.escFrame = run.frames - 1;
    run.tour = argc <= 1;  // no zone, script or recording: the tour, if there is no display
    return true;
}

void OpenBackend(RunSetup& run) {
    if (!run.headless) {
        const char* why = "";
        BackendOptions options{GetOptionString("-scale") ? GetOptionInt("-scale") : run.settings.screen.scale};
        options.vsync = run.settings.WaitsForDisplay() && !run.timedemo;
        options.fullScreen = run.settings.screen.fullscreen;
        if (const Backend* sdl = OpenWindowBackend(options, &why)) {
            SetActiveBackend(sdl);
        } else {
            std::fprintf(stderr, "zav: no display (%s); running headless\n", why);
            // Headless, the run reads no settings but -config's.
            if (!GetOptionString("-config")) {
                run.settings = Settings{};
                run.settingsPath.clear();
            }
            run.headless = true;
            run.noDisplay = true;
        }
    }
    if (run.headless) {
        SetActiveBackend(OpenHeadlessBackend());
        UseVirtualTime(run.virtualFps);
    }
    run.tour = run.tour && run.noDisplay;
}

// The demo tour from the archive as the run's script; without one, 30 seconds.
void PrepareTour(std::int32_t virtualFps, FeedSetup& feed) {
    const std::int32_t size = ArchiveEntrySize(TOUR_ENTRY);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    ScriptParse parsed;
    // A short read leaves `parsed` empty and without an error, so it ends in the timed fallback
    // below with no message, like an archive that has no tour.
    if (size > 0 && ArchiveRead(TOUR_ENTRY, 0, size, text.data()) == size) parsed = ParseScript(text);
    if (size > 0 && parsed.error.empty() && !parsed.events.empty()) {
        feed.source = FEED_SCRIPT;
        feed.script = std::move(parsed.events);
        // The tour ends with its last event.
        const std::int64_t last = LastScriptFrame(feed.script);
        // A negative escFrame means that no end was chosen. An end already set is kept when it
        // comes earlier than the tour's own.
        if (feed.escFrame < 0 || feed.escFrame > last) feed.escFrame = last;
    } else {
        if (!parsed.error.empty()) std::fprintf(stderr, "zav: %s in ZAV.DAT, %s\n", TOUR_ENTRY, parsed.error.c_str());
        // At the default 35 frames a second this is 30 * 35 - 1 = 1049, the last of 1050 frames
        // counted from 0.
        const std::int64_t end = static_cast<std::int64_t>(MISSING_TOUR_SECONDS) * virtualFps - 1;
        if (feed.escFrame < 0 || feed.escFrame > end) feed.escFrame = end;
    }
}

// The fill threads: -threads N (checked to be 1 to 16 with the other values), else 1 at
// the standard screen and the cores the process may run on (at most 8) with -res or -wide.
// A build that cannot start threads (the page) takes the value, draws on one thread and
// says so.
std::int32_t FillThreadsOption(const Settings& settings) {
    if (!PlatformHasThreads()) {
        const std::int32_t asked = GetOptionString("-threads") ? GetOptionInt("-threads") : 1;
        if (asked > 1) std::fprintf(stderr, "zav: -threads %d: the page draws on one thread\n", asked);
        return 1;
    }
    if (GetOptionString("-threads")) return GetOptionInt("-threads");
    if (settings.screen.threads > 0) return settings.screen.threads;
    return DefaultFillThreads(ScreenScale() > 1 || ScreenMargin() > 0);
}

// The timer rate of "-timer" (capped at 100); rates the timer cannot run are the standard one.

std::int32_t TimerOptionRate() {
    std::int32_t r = GetOptionInt("-timer");
    if (r >= TIMER_OPTION_MAX) r = TIMER_OPTION_MAX;
    if (r < 19) r = 0;
    return r;
}

// Waits until the next frame is due; after a stall (the debug screen) the frames do not
// hurry to catch up.
void FrameRateLimit(std::int32_t maxFps, std::int64_t& nextDue) {
    if (maxFps <= 0) return;
    // In nanoseconds: a limit of 60 gives 16666666.
    const std::int64_t period = 1000000000 / maxFps;
    const std::int64_t now = PlatformMonotonicNanos();
    nextDue += period;
    // Only a delay of more than one period moves the due time up to now. A smaller one stays in
    // nextDue, so the following waits are shorter and the average rate holds.
    if (nextDue < now - period) nextDue = now;
    // Rounded down to whole milliseconds, so the wait asked for does not pass the due time. The
    // fraction lost does not add up, because nextDue moves by full periods and not from the moment
    // of waking.
    if (nextDue > now) PlatformSleepMillis(static_cast<std::int32_t>((nextDue - now) / 1000000));
}

// The fatal path: the documented teardown, the message, the code as exit status.
int FatalShutdown(std::int32_t code, const std::string& message) {
    try {
        StopWatch();
    } catch (...) {}
    StopPlatformAndEngineAfterFatalError();
    try {
        StopSound();
    } catch (...) {}
    FinishFrameHashes();
    ConsoleWrite(message);
    if (!PlatformHasTerminal()) ActiveBackend().notifyFatal(message.c_str());
    CloseActiveBackend();
    return code;
}

}  // namespace

// Changes ASCII letters only, as MakeZoneName does, so that a name from an open error can be
// compared with zoneName.
static std::string UpperCaseName(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

bool MakeZoneName(const char* argument, char out[ZONE_NAME_SIZE]) {
    const char* name = argument ? argument : DEFAULT_ZONE;
    const std::size_t length = std::strlen(name);
    const bool hasDot = std::strchr(name, '.') != nullptr;
    // The 4 is room for ".ZON": a name with a dot may have 255 characters, one without a dot 251.
    if (length + (hasDot ? 0 : 4) > ZONE_NAME_SIZE - 1) return false;
    // Runs to `length` inclusive, so the terminating zero is copied too; strcat below needs it to
    // find the end.
    for (std::size_t i = 0; i <= length; ++i) {
        const char c = name[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (!hasDot) std::strcat(out, ".ZON");
    return true;
}

std::string BannerText(const char* version) {
    const std::string indent(23, ' ');
    const std::string rule(34, '\xCD');
    char versionField[8];
    // Pads the version to five columns, so "0.63" gets one space. The row is then 11 + 8 + 5 + 10
    // = 34 columns, as wide as the rule; a version of more than five characters would push the
    // border out.
    std::snprintf(versionField, sizeof versionField, "%-5s", version);
    std::string text = "\n";
    text += indent + "\xC9" + rule + "\xBB\n";
    text += indent + "\xBA" + std::string(13, ' ') + "Zavorakt" + std::string(13, ' ') + "\xBA\n";
    text += indent + "\xBA" + std::string(11, ' ') + "version " + versionField + std::string(10, ' ') + "\xBA\n";
    text += indent + "\xCC" + rule + "\xB9\n";
    text += indent + "\xBA" + BANNER_TAGLINE + "\xBA\n";
    text += indent + "\xC8" + rule + "\xBC\n";
    return text;
}

std::string MemoryReportText(std::uint32_t largestFreeBlock) {
    char text[64];
    // The shift divides by 1024 and rounds down: 655359 bytes show as 639K.
    std::snprintf(text, sizeof text, "\nMemory available: %luK\n", static_cast<unsigned long>(largestFreeBlock >> 10));
    return text;
}

std::string StatisticsText(Stamp frames, std::int64_t elapsed) {
    char text[160];
    std::string out;
    std::snprintf(text, sizeof text, "\nTotal frames drawn: %" PRId64 "\n", static_cast<std::int64_t>(frames));
    out += text;
    // Besides leaving out a meaningless rate, this keeps zero from being the divisor.
    if (elapsed > 1) {
        // 64-bit, so that long runs do not overflow the product.
        const std::int64_t f = static_cast<std::int64_t>(frames) * 100;
        // Elapsed time is in hundredths of a second, hence the factor of 100. For 1000 frames in
        // 2857 hundredths, 100000 / 2857 is 35 with 5 left over, and 5000 / 2857 is 1, printed as
        // 35.001; without the zero padding it would read 35.1.
        std::snprintf(text, sizeof text, "Frame rate: %" PRId64 ".%03" PRId64 " fps.\n", f / elapsed,
                      ((f % elapsed) * 1000) / elapsed);
        out += text;
    }
    return out;
}

namespace {

// The run in progress between StartProgram and StopProgram.
struct ProgramRun {
    RunSetup run;
    bool hostCanWait = true;
    bool active = false;  // started and not yet ended
    std::int64_t loopStart = 0;
    std::int64_t nextDue = 0;
    bool f10Held = false;
    std::string firstArgument = " ";  // as given: one that starts with '-' is still the zone
    std::vector<std::string> archives;  // the base archive and the add-ons, for source lines
    std::vector<SaveArchive> archiveHashes;  // the same with their contents' hashes, for saves
    bool archivesHashed = false;
    bool userSaves = false;                  // a live run: it autosaves, where the settings say so
    std::string saveFolder;                  // where F6, F9 and the menu keep the slots ("": none)
    bool quickSaveHeld = false, quickLoadHeld = false;
    std::string autosavedZone;               // the zone the last autosave was made on entering
    bool loadPending = false;                // -load: restored before the first pass
    std::int32_t timerRate = 0, check = 0;   // -timer and -check, or the loaded save's
    FrameHooks hooks;
};
// The frame hook and the tour callback capture nothing and reach the run through this object, so
// it has to keep its contents until the run has ended.
ProgramRun program;

// Runs a step of the run; a fatal error ends the run with the documented shut-down, and
// *status then holds its code.
template <typename F>
bool Guarded(F step, int* status) {
    try {
        step();
        return true;
    } catch (const FatalErrorException& e) {
        // The record a message that names none is about, with its source line, first.
        if (!e.record().empty())
            std::fprintf(stderr, "zav: %s\n", PrintableText(RecordLine(e.record(), program.archives)).c_str());
        *status = FatalShutdown(e.code(), e.message());
        // A zone name that looks like an option: the hint follows the fatal line.
        if (program.firstArgument[0] == '-' && e.code() == ERR_OPEN && UpperCaseName(e.name()) == zoneName)
            std::fprintf(stderr, "zav: the first argument is the zone; \"%s\" was read as a zone name\n",
                         program.firstArgument.c_str());
    } catch (const std::bad_alloc&) {
        // The library's own allocations fail like the engine's.
        *status = FatalShutdown(ERR_NO_MEMORY, FatalMessage(ERR_NO_MEMORY, nullptr));
    } catch (const std::exception& e) { *status = FatalShutdown(ERR_CRASH, FatalMessage(ERR_CRASH, e.what())); }
    program.active = false;
    return false;
}

}  // namespace

// The archives with their contents' hashes, read the first time a save needs them.
const std::vector<SaveArchive>& ArchiveHashes() {
    if (!program.archivesHashed) {
        std::vector<std::string> paths = {program.run.archive};
        for (const std::string& addOn : GetOptionStrings("-file")) paths.push_back(addOn);
        program.archiveHashes = RunningArchives(paths);
        program.archivesHashed = true;
    }
    return program.archiveHashes;
}

// The run's saves and loads between two passes: -load before the first, then the script's
// lines for the frame just drawn. A refused save or load leaves the game as it was.
void SavesBetweenPasses(std::int64_t pass) {
    std::string error;
    // A recording being played loads what its run loaded, from the bytes it embeds; its
    // saves write nothing.
    for (const RecordedSave& saved : TakePlayedSaves(pass - 1))
        if (saved.load && !LoadGameBytes(saved.bytes, "the save in the recording", ArchiveHashes(), &error))
            std::fprintf(stderr, "zav: %s\n", error.c_str());
    std::vector<std::uint8_t> read;
    if (program.loadPending) {
        program.loadPending = false;
        if (!LoadGame(program.run.load, ArchiveHashes(), &error, &read)) {
            std::fprintf(stderr, "zav: %s\n", error.c_str());
            controls.quitRequested = 1;
        } else {
            RecordSave(true, read);
        }
        return;
    }
    SaveMeta options;
    options.fps = program.run.virtualFps;
    options.timer = program.timerRate;
    options.check = program.check;
    options.engineVersion = ENGINE_VERSION;
    for (ScriptSave& line : program.run.saves) {
        if (line.frame != pass - 1) continue;
        // Each line once: a load back to an earlier frame does not come to it again.
        line.frame = -2;
        const bool done = line.load ? LoadGame(line.file, ArchiveHashes(), &error, &read)
                                    : SaveGame(line.file, options, ArchiveHashes(), &error);
        if (!done) std::fprintf(stderr, "zav: %s\n", error.c_str());
        if (done) RecordSave(line.load, read);
        if (line.load && done) break;  // the frame count may have moved
    }
    // A replay takes its run's saves and loads from the recording alone.
    if (program.saveFolder.empty() || PlayingRecording()) return;
    // F6 and F9 act once per press.
    const bool saveHeld = ActionHeld(Action::QuickSave), loadHeld = ActionHeld(Action::QuickLoad);
    bool save = saveHeld && !program.quickSaveHeld, load = loadHeld && !program.quickLoadHeld;
    program.quickSaveHeld = saveHeld;
    program.quickLoadHeld = loadHeld;
    // Autosave, where the settings ask for it: once on entering each zone.
    if (program.userSaves && program.run.settings.Autosaves() && program.autosavedZone != world.loadedZoneEntry) {
        program.autosavedZone = world.loadedZoneEntry;
        if (!SaveGame(SlotPath(program.saveFolder, AUTO_SLOT), options, ArchiveHashes(), &error))
            std::fprintf(stderr, "zav: %s\n", error.c_str());
    }
    int slot = QUICK_SLOT;
    bool menuLoad = false;
    if (TakeSlotChoice(&slot, &menuLoad)) {
        save = !menuLoad;
        load = menuLoad;
    }
    if (save) {
        if (!SaveGame(SlotPath(program.saveFolder, slot), options, ArchiveHashes(), &error))
            std::fprintf(stderr, "zav: %s\n", error.c_str());
        else
            RecordSave(false, {});
    }
    if (load) {
        const TimerState timer = SaveTimer();  // the live timer runs on: the save's is another moment's
        if (!LoadGame(SlotPath(program.saveFolder, slot), ArchiveHashes(), &error, &read)) {
            std::fprintf(stderr, "zav: %s\n", error.c_str());
        } else {
            RecordSave(true, read);
            if (!VirtualTimeInUse()) {
                // The window's clocks go on from now, not from when the save was made.
                RestoreTimer(timer);
                RestartTickClock();
                StopFrameTiming();
                StartFrameTiming();
            }
        }
    }
}

// The save slots of the run, as the menu's pages show them.
SlotInfo ReadSlot(int slot) { return LoadSlotInfo(SlotPath(program.saveFolder, slot), ArchiveHashes()); }

// The saves a recording being played loads must load here: refused before anything starts
// when one is damaged or of other archives. A recording that starts from a save goes on
// at its -fps, -timer and -check, as the recorded run did, unless the command line says otherwise.
bool CheckPlayedSaves(RunSetup& run) {
    if (run.feed.source != FEED_PLAYBACK) return true;
    const char* play = GetOptionString(run.timedemo ? "-timedemo" : "-play");
    for (const RecordedFrame& frame : run.feed.recording.frames)
        for (const RecordedSave& saved : frame.saves) {
            if (!saved.load) continue;
            Snapshot snapshot;
            SaveMeta meta;
            std::vector<SaveArchive> archives;
            std::string error;
            if (!DecodeGame(saved.bytes, &snapshot, &meta, &archives, &error) ||
                !(error = CompareArchives(archives, ArchiveHashes())).empty()) {
                std::fprintf(stderr, "zav: %s, the save loaded after frame %lld %s\n", play,
                             static_cast<long long>(frame.frame), error.c_str());
                return false;
            }
            if (frame.frame >= 0) continue;
            if (!GetOptionString("-fps") && meta.fps > 0) run.virtualFps = meta.fps;
            if (!GetOptionString("-timer")) program.timerRate = meta.timer;
            if (!GetOptionString("-check")) program.check = meta.check;
        }
    return true;
}

bool StartProgram(int argc, char** argv, bool hostCanWait, int* status) {
    program = ProgramRun{};
    *status = 0;
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return false;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zav %s\n", ENGINE_VERSION);
        return false;
    }
    // The one addition to the first-argument rule: "zav -load FILE" takes its zone from the save.
    std::string loadPath;
    SaveMeta loadMeta;
    if (argc > 2 && std::strcmp(argv[1], "-load") == 0) {
        std::string error;
        if (!ReadSaveMeta(argv[2], &loadMeta, &error)) {
            std::fprintf(stderr, "zav: %s\n", error.c_str());
            *status = 2;
            return false;
        }
        loadPath = argv[2];
    }
    if (!MakeZoneName(!loadPath.empty() ? loadMeta.zone.c_str() : argc > 1 ? argv[1] : nullptr, zoneName)) {
        std::fprintf(stderr, "zav: the zone name is longer than %zu characters\n", ZONE_NAME_SIZE - 1);
        *status = 2;
        return false;
    }
    SetCommandLine(argc, argv);
    if (argc > 1 && argv[1][0] != '\0' && loadPath.empty()) program.firstArgument = argv[1];
    if (!PrepareRun(argc, program.run)) {
        *status = 2;
        return false;
    }
    if (loadPath.empty()) {
        if (const char* load = GetOptionString("-load")) {
            std::string error;
            if (!ReadSaveMeta(load, &loadMeta, &error)) {
                std::fprintf(stderr, "zav: %s\n", error.c_str());
                *status = 2;
                return false;
            }
            loadPath = load;
        }
    }
    program.run.load = loadPath;
    program.timerRate = TimerOptionRate();
    program.check = GetOptionInt("-check");
    {
        const RunSetup& run = program.run;
        program.userSaves = !run.headless && !run.scripted && !run.tour && !run.timedemo &&
                            run.feed.source == FEED_LIVE && run.feed.recordPath.empty();
        const char* saves = GetOptionString("-saves");
        program.saveFolder = saves ? std::string(saves) : program.userSaves ? SaveFolder() : std::string();
    }
    if (!loadPath.empty()) {
        // Refused before anything starts when the archives differ.
        std::vector<std::uint8_t> bytes;
        std::string error;
        Snapshot snapshot;
        std::vector<SaveArchive> saved;
        SaveMeta meta;
        if (!ReadWholeFile(loadPath, &bytes, &error) || !DecodeGame(bytes, &snapshot, &meta, &saved, &error) ||
            !(error = CompareArchives(saved, ArchiveHashes())).empty()) {
            std::fprintf(stderr, "zav: the file %s %s\n", loadPath.c_str(), error.c_str());
            *status = 2;
            return false;
        }
        program.loadPending = true;
        // The run goes on at the saved -fps, -timer and -check unless the command line says otherwise.
        if (!GetOptionString("-fps") && meta.fps > 0) program.run.virtualFps = meta.fps;
        if (!GetOptionString("-timer")) program.timerRate = meta.timer;
        if (!GetOptionString("-check")) program.check = meta.check;
    }
    if (!CheckPlayedSaves(program.run)) {
        *status = 2;
        return false;
    }
    OpenBackend(program.run);
    if (!StartSound(SoundSetupFromOptions(program.run.headless))) {
        CloseActiveBackend();
        *status = 2;
        return false;
    }
    SetSoundVolume(program.run.settings.sound.volume, program.run.settings.sound.muted);
    InstallInterruptSignal();
    program.hostCanWait = hostCanWait;
    program.active = true;
    return Guarded(
        [hostCanWait] {
            RunSetup& run = program.run;
            ConsoleWrite(BannerText(ENGINE_VERSION));
            std::uint32_t info[12];
            QueryFreeMemory(info);
            ConsoleWrite(MemoryReportText(info[0]));
            ConsolePrintf("Loading %s...\n", zoneName);
            EngineStart start;
            start.archive = run.archive;
            start.zone = zoneName;
            start.pauseMillis = run.headless ? 0 : STARTUP_PAUSE_MILLIS;
            start.hostCanWait = hostCanWait;
            if (const std::int32_t x = GetOptionInt("-moutx")) start.settings.deadZoneX = x;
            if (const std::int32_t y = GetOptionInt("-mouty")) start.settings.deadZoneY = y;
            start.settings.timerRate = program.timerRate;
            start.settings.check = program.check;
            start.settings.fillThreads = FillThreadsOption(run.settings);
            start.settings.maxFps = run.maxFps;
            start.feed = std::move(run.feed);
            start.addOns = GetOptionStrings("-file");
            program.archives = {start.archive};
            program.archives.insert(program.archives.end(), start.addOns.begin(), start.addOns.end());
            if (run.tour) start.chooseFeed = [](FeedSetup& feed) { PrepareTour(program.run.virtualFps, feed); };
            StartPlatformAndEngine(start);
            if (run.warp.size() >= 3) {
                std::string error;
                if (!WarpPlayer(run.warp, &error)) std::fprintf(stderr, "zav: %s\n", error.c_str());
            }
            if (!run.watch.empty()) {
                std::string error;
                if (!StartWatch(WatchSetup{run.watch, start.archive, start.addOns, run.headless}, &error))
                    std::fprintf(stderr, "zav: %s\n", error.c_str());
                else
                    std::fprintf(stderr, "zav: watching %s for changes\n", run.watch.c_str());
            }
            program.loopStart = PlatformMonotonicNanos();
            program.nextDue = program.loopStart;
            program.hooks.between = [](std::int64_t pass) { SavesBetweenPasses(pass); };
            UseControlSettings(program.run.settings);
            // In a page the browser keeps Esc for itself (pointer, full screen): it opens the
            // menu there, whatever the preset, unless a script or a recording pressed it.
            SetUpMenu(MenuSetup{&program.run.settings, program.run.settingsPath,
                                !hostCanWait && start.feed.source == FEED_LIVE,
                                program.saveFolder.empty() ? std::function<SlotInfo(int)>() : ReadSlot});
            program.hooks.world = [](std::int64_t pass) {
                WriteFrameHash(pass);  // of the world's picture, before the overlays
                NoteSeenRegions();
                PollAutomapKeys();
                DrawAutomap();
                PollReadoutKey();
                DrawReadout();
            };
            program.hooks.after = [](std::int64_t pass) {
                FrameShots(program.run, pass, program.f10Held);
                PollWatch(pass + 1);  // the frames drawn so far
                // A host that cannot wait keeps its own pace (a page draws once per display frame).
                if (!program.run.timedemo && program.hostCanWait) FrameRateLimit(program.run.maxFps, program.nextDue);
            };
        },
        status);
}

bool ProgramFrame(int* status) {
    if (!program.active) return false;
    bool more = false;
    // Two different endings return false. A fatal error has set *status and cleared
    // program.active; a loop that simply ended leaves both alone, and the caller still owes a call
    // to StopProgram.
    if (!Guarded([&more] { more = RunFrame(program.hooks); }, status)) return false;
    return more;
}

int StopProgram() {
    if (!program.active) return 0;
    int status = 0;
    Guarded(
        [&status] {
            const RunSetup& run = program.run;
            const std::int64_t loopNanos = PlatformMonotonicNanos() - program.loopStart;
            const std::int64_t frames = FramesRun();
            const std::string picture = run.tour ? TOUR_PICTURE : run.shot;
            bool pictureWritten = false;
            bool hashesWritten = true;
            StopWatch();
            const RunEnd end = StopPlatformAndEngine([&] {
                hashesWritten = FinishFrameHashes();
                if (!hashesWritten)
                    std::fprintf(stderr, "zav: cannot write the frame hashes %s\n", run.frameHashes.c_str());
                if (picture.empty()) return;
                pictureWritten = WriteScreenPng(picture);
                if (!pictureWritten) std::fprintf(stderr, "zav: cannot write %s\n", picture.c_str());
            });
            const bool incomplete = PlaybackIncomplete();
            ConsoleWrite(StatisticsText(frameTime.framesDrawn, end.elapsedHundredths));
            ConsoleWrite("\n\nSee you later...\n");
            if (incomplete)
                std::fprintf(stderr,
                             "zav: the recording %s is incomplete (it has no end line); it ended after %" PRId64
                             " frames\n",
                             GetOptionString(run.timedemo ? "-timedemo" : "-play"), frames);
            if (run.timedemo && !incomplete) {
                const double seconds = static_cast<double>(loopNanos) / 1e9;
                ConsolePrintf("timedemo: %" PRId64 " frames, %.2f s, %.1f fps\n", frames, seconds,
                              seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
            }
            if (run.tour && pictureWritten)
                std::fprintf(stderr, "zav: the tour's last screen is in %s\n", TOUR_PICTURE);
            const bool soundWritten = StopSound();
            CloseActiveBackend();
            // Statistics and shut-down as always; then a failed output or a cut recording says so.
            status = end.recorded && hashesWritten && (picture.empty() || pictureWritten) && !incomplete && soundWritten
                         ? 0
                         : 2;
        },
        &status);
    program.active = false;
    return status;
}

int RunProgram(int argc, char** argv) {
    int status = 0;
    if (!StartProgram(argc, argv, true, &status)) return status;
    while (ProgramFrame(&status)) {}
    // `active` tells the two endings of the loop apart: still set, the run needs its normal
    // shut-down, which supplies the status; cleared, `status` already holds the fatal code.
    return program.active ? StopProgram() : status;
}
