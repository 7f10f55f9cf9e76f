// The demo's zones played in-process with an input script, frame by frame, as the headless
// program plays them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/fatal.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/options.h"
#include "shell/script.h"
#include "archive/archive.h"
#include "sim/view_behaviours.h"

inline const std::string kArchive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
// The demo's content as it stood before the zones became a game (bench/fixtures/baseline2):
// its tour shows the engine's features in one zone, which tests of the engine keep playing.
inline const std::string kBaseline2Archive = std::string(ZAV_BINARY_DIR) + "/baseline2/BASELINE2.DAT";
inline const std::string kBaseline2Demos = std::string(ZAV_SOURCE_DIR) + "/bench/fixtures/baseline2/demos/";
constexpr std::int64_t kFrameLimit = 20000;  // a script that never presses Esc ends here

// Plays `script` through `zone` as `zav ZONE -headless -script FILE -fps FPS` does,
// calling `frame(pass)` after each frame is drawn (and `frame(-1)` for the zone as loaded).
// Returns the number of frames drawn.
inline std::int64_t PlayScript(const std::string& zone, const std::string& script,
                               const std::function<void(std::int64_t)>& frame, std::int32_t fps = 35,
                               const std::string& archive = kArchive) {
    char program[] = "zav";
    char* args[] = {program, nullptr};
    SetCommandLine(1, args);
    const ScriptParse parsed = ParseScript(script);
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    FeedSetup feed;
    feed.source = FEED_SCRIPT;
    feed.script = parsed.events;
    SetActiveBackend(OpenHeadlessBackend());
    UseVirtualTime(fps);
    // As a fresh process: no key still held from an earlier run (Esc ends one while down).
    std::memset(keyState, 0, sizeof keyState);
    controls.quitRequested = 0;
    viewBehaviours.showHelp = 0;
    try {
        EngineStart start;
        start.archive = archive;
        start.zone = zone;
        start.feed = feed;
        StartPlatformAndEngine(start);
        frame(-1);  // the zone as loaded
        FrameHooks hooks;
        hooks.after = frame;
        while (RunFrame(hooks) && FramesRun() < kFrameLimit) {}
        StopPlatformAndEngine();
    } catch (const FatalErrorException& e) {
        ADD_FAILURE() << "fatal error at frame " << FramesRun() << ": " << e.message();
        StopPlatformAndEngineAfterFatalError();
        ArchiveClose();
    }
    CloseActiveBackend();
    const std::int64_t pass = FramesRun();
    viewBehaviours.showHelp = 0;
    return pass;
}

