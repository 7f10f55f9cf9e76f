// The engine as the loader and scene targets need it: the platform brought up headless
// once per process, and for every input the engine started as the program starts it and
// shut down again afterwards, whatever happened in between. Fatal errors are the expected
// way for a malformed file to end a load; any other way out is a fault.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "scratch_archive.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/timing.h"
#include "world/memory.h"

// The backdrop archive, with the platform up once for the whole process.
inline ScratchArchive& FuzzBackdrop() {
    static ScratchArchive* archive = [] {
        auto* a = new ScratchArchive;
        SetActiveBackend(OpenHeadlessBackend());
        UseVirtualTime(35);
        a->Init();
        // The platform's part of the program's start (graphics mode, keyboard, mouse,
        // timer and the measurement, with the default settings), never taken down.
        EngineParts platform;
        platform.graphicsMode = true;
        platform.input = true;
        platform.timer = true;
        platform.engine = false;
        platform.viewSystem = false;
        static EngineScope* platformScope = new EngineScope(std::move(platform));
        (void)platformScope;
        return a;
    }();
    return *archive;
}

// The backdrop's entries of one kind (ending in ".PIC"), or a new one of that kind where it
// has none: the entries a loader target's input replaces. The first is the one it loads.
inline std::vector<std::string> EntriesOfKind(const std::string& ending) {
    std::vector<std::string> names = FuzzBackdrop().NamesEnding(ending.c_str());
    if (names.empty()) names.push_back("FUZZ" + ending);
    return names;
}

// An entry's name without its ending, as the engine looks it up ("WALL.PIC": "WALL").
inline std::string WithoutEnding(const std::string& entry) { return entry.substr(0, entry.rfind('.')); }

// One input's run of the engine: the archive holds the entries named with the input's bytes.
// A fresh session starts the engine for its input and shuts it down afterwards. A lasting
// session leaves the engine up when its input ended without a fatal error, so that the next
// input's zone load is a zone switch, as keys 1 and 2 make it; after a fatal error the
// engine is shut down, as the program does.
class EngineSession {
public:
    enum Kind { FRESH, LASTING };
    EngineSession(const std::vector<std::string>& entries, const std::uint8_t* data, std::size_t size,
                  Kind kind = FRESH)
        : kind_(kind) {
        FuzzBackdrop().OpenWith(entries, data, size);
        if (!engine) engine = new EngineScope(EngineParts{});  // the engine's part, at the screen's size
    }
    ~EngineSession() {
        EndFrames();
        StopFrameTiming();
        for (std::uint32_t code = 0; code < 256; ++code)
            if (keyState[code]) KeyboardKeyChange(static_cast<std::uint8_t>(code), false);
        if (kind_ == LASTING && !failed_) return;
        delete engine;
        engine = nullptr;
    }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // Runs the step; a fatal error ends it, and says so.
    template <typename F>
    bool Survives(F&& step) {
        try {
            step();
            return true;
        } catch (const FatalErrorException& e) {
            if (e.code() > ERR_CRASH || e.code() < ERR_OUT_OF) FuzzFail("a fatal error with an unknown code");
            if (std::getenv("ZAV_FUZZ_VERBOSE")) std::fprintf(stderr, "%s", e.message().c_str());
            failed_ = true;
            return false;
        }
    }

    // Plays frames through the frame loop, the player walking forward and firing, then
    // turning and jumping.
    static void PlayFrames(int count) {
        StartFrames(FeedSetup{});
        StartFrameTiming();
        FrameHooks hooks;
        hooks.input = [count](std::int64_t pass) {
            if (pass == 0 || pass == count / 2) {
                const bool first = pass == 0;
                KeyboardKeyChange(KEY_UP, first);
                KeyboardKeyChange(KEY_CTRL, first);
                KeyboardKeyChange(KEY_LEFT, !first);
                KeyboardKeyChange(KEY_TAB, !first);
            }
        };
        while (FramesRun() < count && RunFrame(hooks)) {}
        EndFrames();
    }

private:
    // Never destroyed at exit: an engine a lasting session left up stays up, as in the
    // program until its own shut-down.
    static inline EngineScope* engine = nullptr;
    Kind kind_;
    bool failed_ = false;
};
