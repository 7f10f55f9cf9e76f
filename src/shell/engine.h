// The engine driven from outside, in three calls: StartPlatformAndEngine brings up the
// archive, the platform and the engine and loads the start zone, RunFrame plays one pass
// of the frame loop, StopPlatformAndEngine takes everything down again in order. Under
// them, EngineScope starts and stops the parts in the one order; a driver that needs only
// some of them (the tests' fixtures, zavtool check, the fuzz targets, the benchmarks)
// takes a scope of those parts. So the start-up order, the frame and the shut-down order
// are written once, here.
//
// Nothing in RunFrame blocks for longer than one poll of the input: the start-up pause
// and the debug screen's waits are states that later calls advance, so a host that must
// return to its caller every frame (a web page) drives them as the program does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "shell/inputfeed.h"

constexpr std::int32_t DEFAULT_DEAD_ZONE = 8;

// What start-up takes from the command line; the defaults are those of no options.
struct StartSettings {
    std::int32_t deadZoneX = DEFAULT_DEAD_ZONE;  // mouse dead zones
    std::int32_t deadZoneY = DEFAULT_DEAD_ZONE;
    std::int32_t timerRate = 0;    // timer ticks a second, 19 to 100; 0: the standard 18.2
    std::int32_t check = 1;        // the frame-rate measurement window is 1 / 2^check s (1 to 3)
    std::int32_t fillThreads = 1;  // threads that fill each view's runs, in strips (1 to 16)
    std::int32_t maxFps = 0;       // a window's frame cap: 1 to 35 starts it ticking once per frame
};

struct EngineStart {
    std::string archive = "ZAV.DAT";  // the archive's path
    std::string zone = "ZAV.ZON";     // the start zone's archive name
    std::vector<std::string> addOns;  // add-on archives in the order given: the last wins
    StartSettings settings;
    FeedSetup feed;
    // Called once the archive is open and the engine is up, before the input feed starts:
    // the feed may still be chosen from the archive's contents (the demo tour).
    std::function<void(FeedSetup&)> chooseFeed;
    // The pause between the start-up texts and the graphics mode, in milliseconds.
    std::int32_t pauseMillis = 0;
    // False for a host that cannot block (a web page): the pause then passes over the
    // next RunFrame calls, and the debug screen's waits never wait for input.
    bool hostCanWait = true;
};

// One pass's hooks. `input` runs after the frame's input has been taken and before the
// controls are read (the soak hands its generated input to the platform there); `after`
// runs once the frame is on the screen (tests and the soak look at it there; the program
// writes its frame hash and keeps its frame limit). Both get the pass number, from 0.
struct FrameHooks {
    std::function<void(std::int64_t)> input;
    // The world's picture is drawn and not yet shown: its hash, then the shell's overlays.
    std::function<void(std::int64_t)> world;
    std::function<void(std::int64_t)> after;
    // Between two passes, before the next one's input (the pass it starts with): a save
    // or a load happens here.
    std::function<void(std::int64_t)> between;
};

// Start-up in the program's order: [pause], archive, graphics mode, keyboard, mouse,
// engine, view system, timer, frame-rate measurement, input feed, start zone, frame timing,
// start time. Every failure is a fatal error.
void StartPlatformAndEngine(const EngineStart& start);

// One pass of the frame loop: input, controls, tick, render, fps bar, present. False
// when the run has ended (Esc, or a played-back recording ran out); while the start-up
// pause or the debug screen is in progress a call advances it and draws nothing.
bool RunFrame(const FrameHooks& hooks = {});

// Passes run so far (the next pass's number); after the shut-down, the run's passes.
std::int64_t FramesRun();
// Between passes: the run made to go on from pass `pass` (a snapshot restored).
void SetFramesRun(std::int64_t pass);

// Shut-down once the run has ended: the input feed finished (a recording ends with the
// pass the run ended at), `lastScreen` while the last frame is still on the screen, then
// frame timing, engine, timer, keyboard, text mode, archive, in that order.
struct RunEnd {
    std::int64_t elapsedHundredths;  // from the end of start-up to the last frame
    bool recorded;                   // false when the recording could not be written whole
};
RunEnd StopPlatformAndEngine(const std::function<void()>& lastScreen = {});

// Shut-down after a fatal error, each step taken even when an earlier one fails: the
// input feed, frame timing, engine, timer, keyboard, text mode (the archive stays open).
void StopPlatformAndEngineAfterFatalError();

// For a caller that keeps the platform and the engine up over several runs (the fuzz
// targets): the input feed started and the passes counted from 0, and the feed finished.
// EndFrames is false when the recording could not be written whole.
void StartFrames(const FeedSetup& feed);
bool EndFrames();
// A whole run's start in an engine kept up, as StartPlatformAndEngine makes it: the feed,
// the tick clock (`maxFps` a window's cap, 0 for none), the zone, and the overlays,
// automap, game and frame timing as a new run has them.
void StartRun(const FeedSetup& feed, const std::string& zone, std::int32_t maxFps = 0);

// Where the engine's maths tables come from: "MATH.DAT" of the open archive (as the
// program), generated from their definitions (worlds built in the tables, with no
// archive), or left as allocated (nothing in the run reads them).
enum class MathTables : std::uint8_t { FROM_ARCHIVE, GENERATED, LEFT };

// The parts an EngineScope brings up. Each part chosen is taken in the one start-up order
// and put down in the one shut-down order; a part left out is left as the caller has it.
struct EngineParts {
    // Opens the archive (and its add-ons), first of all; the archive is then closed last.
    // Null: the archive is the caller's, and closed last only with closeArchive.
    std::function<void()> openArchive;
    bool closeArchive = false;
    bool graphicsMode = false;  // the graphics mode, and the text mode again at the end
    bool input = false;         // the keyboard, the controls and the mouse (dead zones)
    // The engine itself: its memory and tables, frame time, the behaviours, the maths
    // tables and the frame rate of start-up. Without it the scope holds the platform only.
    bool engine = true;
    bool behaviours = true;  // the behaviours registered (the handler registry)
    MathTables mathTables = MathTables::FROM_ARCHIVE;
    // When set, a maths table load that fails is handed to it and the start goes on
    // (zavtool check reports it); otherwise the fatal error ends the start.
    std::function<void(const FatalErrorException&)> mathTablesFailed;
    // The view system, for views of at most viewWidth x viewHeight (0 x 0: the screen's
    // size once the graphics mode is set).
    bool viewSystem = true;
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
    std::int32_t fillThreads = 0;  // the fill threads started (0: none)
    bool timer = false;            // the timer and the frame-rate measurement (the settings')
    StartSettings settings;
};

// Start-up in the one order: archive, graphics mode, keyboard, controls, mouse, engine (memory,
// frame time, behaviours, maths tables, frame rate), view system, fill threads, timer,
// frame-rate measurement. Shut-down in the one order: frame timing, engine (fill threads,
// memory, frame time, view system), timer, keyboard, text mode, archive. Every failure of
// the start is a fatal error.
class EngineScope {
public:
    // Nothing up yet: Start brings the parts up.
    EngineScope() = default;
    // Starts the parts; when the start fails, what it brought up comes down again (as the
    // destructor takes it down) and the error goes on.
    explicit EngineScope(EngineParts parts);
    // The shut-down, each step taken even when an earlier one fails (nothing escapes),
    // unless Stop or StopAfterFatalError already ran.
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

    // Starts the parts; a failure leaves them to StopAfterFatalError (the program).
    void Start(EngineParts parts);
    // The shut-down; a fatal error in it ends it there (the program reports it).
    void Stop();
    // The shut-down after a fatal error, each step taken even when an earlier one fails
    // and whether or not the start reached it; the archive stays open.
    void StopAfterFatalError();
    // The same for parts no scope holds (a start that never began).
    static void StopAfterFatalError(const EngineParts& parts);

private:
    EngineParts parts_;
    bool up_ = false;  // Start ran and no shut-down has yet
};
