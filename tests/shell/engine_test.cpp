// The engine driven one call at a time, as a host that cannot block drives it: the
// start-up pause and the debug screen's waits pass over later RunFrame calls, and what a
// frame does stays in the same order as in a host that waits.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/fatal.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/controls.h"
#include "shell/debugscreen.h"
#include "shell/engine.h"
#include "shell/options.h"
#include "shell/script.h"
#include "fixtures/headless_zav.h"

namespace {

const std::string kArchive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";

struct EngineRun : ::testing::Test {
    void SetUp() override {
        if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
        ResetHeadlessZav();
        SetConsoleEcho(false);
    }
    void TearDown() override {
        SetConsoleEcho(true);
        CloseActiveBackend();
        std::memset(keyState, 0, sizeof keyState);
        viewBehaviours.showHelp = 0;
    }

    static EngineStart Start(const char* script) {
        const ScriptParse parsed = ParseScript(script);
        EXPECT_EQ(parsed.error, "");
        EngineStart start;
        start.archive = kArchive;
        start.feed.source = FEED_SCRIPT;
        start.feed.script = parsed.events;
        start.hostCanWait = false;
        return start;
    }
};

}  // namespace

TEST_F(EngineRun, TheStartUpPausePassesOverFramesWithoutDrawing) {
    EngineStart start = Start("3 down esc\n");
    start.pauseMillis = 30;
    std::vector<std::int64_t> drawn;
    FrameHooks hooks;
    hooks.after = [&](std::int64_t pass) { drawn.push_back(pass); };
    try {
        const std::int64_t begun = PlatformMonotonicNanos();
        StartPlatformAndEngine(start);  // returns at once: the pause is still to come
        EXPECT_EQ(graphicsMode, 0);
        std::int64_t pausedCalls = 0;
        while (graphicsMode == 0) {
            ASSERT_TRUE(RunFrame(hooks));
            ++pausedCalls;
        }
        EXPECT_GE(PlatformMonotonicNanos() - begun, 30 * 1000000);
        EXPECT_GT(pausedCalls, 0);
        EXPECT_TRUE(drawn.empty());
        while (RunFrame(hooks)) {}
        StopPlatformAndEngine();
    } catch (const FatalErrorException& e) {
        StopPlatformAndEngineAfterFatalError();
        ArchiveClose();
        FAIL() << e.message();
    }
    EXPECT_EQ(drawn, (std::vector<std::int64_t>{0, 1, 2, 3}));
}

// F2 and F1 in the same frame: the waits take the next three script events, one per call,
// and F1 is read only once the screen has closed, in the frame that opened it.
TEST_F(EngineRun, TheDebugScreenWaitsOverCallsAndTheFrameGoesOnAfterIt) {
    EngineStart start = Start("2 down f2\n2 down f1\n3 up f2\n4 down f2\n5 up f2\n6 up f1\n8 down esc\n");
    struct Seen {
        std::int64_t pass;
        std::int32_t help;
    };
    std::vector<Seen> seen;
    FrameHooks hooks;
    hooks.after = [&](std::int64_t pass) { seen.push_back({pass, viewBehaviours.showHelp}); };
    std::vector<bool> textModeCalls;  // per call that drew nothing: the screen was open
    try {
        StartPlatformAndEngine(start);
        for (;;) {
            const std::size_t before = seen.size();
            const bool more = RunFrame(hooks);
            if (seen.size() == before && more) textModeCalls.push_back(graphicsMode == 0 && DebugScreenOpen());
            if (!more) break;
        }
        StopPlatformAndEngine();
    } catch (const FatalErrorException& e) {
        StopPlatformAndEngineAfterFatalError();
        ArchiveClose();
        FAIL() << e.message();
    }
    EXPECT_EQ(textModeCalls, (std::vector<bool>{true, true}));
    ASSERT_EQ(seen.size(), 9u);  // passes 0 to 8, the last one reading Esc
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].pass, static_cast<std::int64_t>(i));
        EXPECT_EQ(seen[i].help, i >= 2 ? 1 : 0);
    }
}
