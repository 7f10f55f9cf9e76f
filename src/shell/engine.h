// The engine driven from outside, in three calls: StartPlatformAndEngine brings up the
// archive, the platform and the engine and loads the start zone, RunFrame plays one pass
// of the frame loop, StopPlatformAndEngine takes everything down again in order. The
// program, the benchmarks, the fuzz targets and the tests all go through them, so the
// start-up order, the frame and the shut-down order are written once, here.
//
// Nothing in RunFrame blocks for longer than one poll of the input: the start-up pause
// and the debug screen's waits are states that later calls advance, so a host that must
// return to its caller every frame (a web page) drives them as the program does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The engine's own part of start-up and shut-down.
void InitEngine();
void ShutdownEngine();
