// Start-up, the frame, shut-down.
#include "shell/engine.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "archive/archive.h"
#include "base/fatal.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/fill.h"
#include "render/views.h"
#include "shell/automap.h"
#include "shell/controls.h"
#include "shell/debugscreen.h"
#include "shell/gameline.h"
#include "shell/interpolation.h"
#include "shell/level.h"
#include "shell/menu.h"
#include "shell/overlay.h"
#include "shell/soundrun.h"
#include "shell/ticks.h"
#include "shell/timing.h"
#include "sim/behaviours.h"
#include "sim/view_behaviours.h"
#include "world/events.h"
#include "world/fixmath.h"
#include "world/memory.h"
#include "world/zone.h"

namespace {

// Brings the engine up, plays it one pass at a time and takes it down, with one session holding
// the stage, the pass number and the start time. Start-up runs straight through FinishStart or,
// after a pause on a host that cannot block, is stored until a RunFrame call finds the pause over.
// RunFrame takes input and controls up to the debug screen; FinishPass does the rest, in the same
// call or in the later one that sees the screen closed.
constexpr Fixed STANDARD_TICK_RATE = 1192755;  // 18.2 ticks a second
// How long one poll of a debug-screen wait may wait for input, where the host can wait.
constexpr std::int32_t WAIT_POLL_MILLIS = 100;

enum Stage : std::uint8_t {
    STAGE_IDLE,     // not started, or stopped
    STAGE_PAUSED,   // the start-up pause: the rest of start-up comes when it has passed
    STAGE_RUNNING,  // frames
    STAGE_WAITING,  // a pass stopped at the debug screen; it goes on once the screen closes
    STAGE_ENDED     // the run has ended; only the shut-down is left
};

struct Session {
    Stage stage = STAGE_IDLE;
    std::int64_t pass = 0;
    std::int32_t ticksLeft = 0;      // ticks the current pass has still to run
    std::int32_t ticksThisPass = 0;  // the ticks it set out to run
    bool resumeTick = false;         // the tick stopped at the debug screen goes on
    std::int64_t startHundredths = 0;
    std::int64_t pauseEnd = 0;  // monotonic nanoseconds
    EngineStart paused;         // the start-up still to come after the pause
};
Session session;
std::optional<EngineScope> scope;  // the platform and the engine, once started

bool RunEnded() { return controls.quitRequested || InputFeedEnded(session.pass); }

// The program's archive and add-ons, opened; a problem is said, an add-on that cannot be
// opened is fatal.
void OpenProgramArchive(const std::string& archive, const std::vector<std::string>& addOns) {
    ArchiveOpen(archive.c_str());
    if (const char* problem = ArchiveOpenProblem())
        std::fprintf(stderr, "zav: the archive %s %s\n", archive.c_str(), problem);
    for (const std::string& addOn : addOns) {
        const bool opened = ArchiveAddOn(addOn.c_str());
        if (const char* problem = ArchiveAddOnProblem())
            std::fprintf(stderr, "zav: the add-on %s %s\n", addOn.c_str(), problem);
        else if (!opened)
            std::fprintf(stderr, "zav: the add-on %s cannot be opened\n", addOn.c_str());
        if (!opened) FatalError(ERR_OPEN, addOn.c_str());
    }
}

// The program's parts: all of them, the archive opened by OpenProgramArchive.
EngineParts ProgramParts(const EngineStart& start) {
    EngineParts parts;
    parts.openArchive = [archive = start.archive, addOns = start.addOns] { OpenProgramArchive(archive, addOns); };
    parts.graphicsMode = true;
    parts.input = true;
    parts.fillThreads = FillThreadsToStart(start.settings.fillThreads);
    parts.timer = true;
    parts.settings = start.settings;
    return parts;
}

// Start-up from the archive on.
void FinishStart(const EngineStart& start) {
    EngineParts parts = ProgramParts(start);
    scope.emplace();
    scope->Start(std::move(parts));
    const std::int32_t waitMillis = start.hostCanWait ? WAIT_POLL_MILLIS : 0;
    if (start.chooseFeed || start.feed.waitMillis != waitMillis) {
        FeedSetup feed = start.feed;
        if (start.chooseFeed) start.chooseFeed(feed);
        feed.waitMillis = waitMillis;
        StartRun(feed, start.zone, start.settings.maxFps);
    } else {
        StartRun(start.feed, start.zone, start.settings.maxFps);  // a recording is long: no copy on the way
    }
    session.startHundredths = PlatformClockHundredths();
    session.stage = STAGE_RUNNING;
}

// The end of a pass: the frame drawn (between the last two ticks, where the world ticks by
// the clock), the fps bar, the screen shown.
bool DrawPass(const FrameHooks& hooks) {
    RecordFrameSteps(session.ticksThisPass, tickClock.fraction, FixedTicks());
    const bool between = FixedTicks() && tickClock.fraction > 0;
    if (between) ApplyInterpolation(tickClock.fraction);
    else if (FixedTicks()) UpdateViewRays();  // a frame before any tick since a zone was loaded
    DrawFrame();
    if (between) RestoreTickState();
    DrawFpsBar();
    if (hooks.world) hooks.world(session.pass);
    DrawGameLine();
    DrawMenu();
    PresentScreen();
    if (hooks.after) hooks.after(session.pass);
    ++session.pass;
    if (RunEnded()) {
        // The last screen stays as it was shown, overlays and all (-shot writes it).
        session.stage = STAGE_ENDED;
        return false;
    }
    EndOverlay();
    return true;
}

// The pass's ticks, each reading the controls (up to F2, which may stop the pass at the
// debug screen, then the rest), then the frame. A restart of the clock inside a tick (a
// zone load, the debug screen) drops the ticks still due: none is owed for that time.
bool RunTicks(const FrameHooks& hooks) {
    while (session.ticksLeft > 0) {
        if (!session.resumeTick) {
            const std::int64_t restarts = tickClock.restarts;
            if (FixedTicks()) KeepPosesBeforeTick();
            ReadControlsToDebugScreen();
            if (!AdvanceDebugScreen()) {
                session.resumeTick = true;
                session.stage = STAGE_WAITING;
                return true;
            }
            if (tickClock.restarts != restarts) session.ticksLeft = 1;
        }
        session.resumeTick = false;
        const std::int64_t restarts = tickClock.restarts;
        viewBehaviours.stepsAtTick = FixedTicks();
        ReadControlsAfterDebugScreen();
        const bool ticks = rateMeasure.timingActive != 0;
        const std::size_t eventsBefore = TickEvents().size();
        AdvanceFrame();
        if (FixedTicks()) StepViewsAtTick();
        if (ticks) HandTickEvents(eventsBefore);
        TickInputSpent();
        TickDone();
        if (ticks) GameClockTick();
        // An exit's request: the finish ends the game here; a zone carries the counts on.
        if (world.zoneRequest == FINISH_REQUEST) {
            FinishGame();
            world.zoneRequest = 0;
        } else if (NumberedZoneEntry(world.zoneRequest)) {
            CarryZoneTally();
        }
        ActOnZoneRequest();
        --session.ticksLeft;
        if (tickClock.restarts != restarts) session.ticksLeft = 0;
    }
    viewBehaviours.stepsAtTick = FixedTicks();
    return DrawPass(hooks);
}

// Starts a pass's ticks: as many as the clock says (one per frame where the world ticks
// once a frame, or what a recording of the second form ran).
bool BeginPassTicks(const FrameHooks& hooks) {
    PlayedSteps played;
    std::int32_t fraction = 0;
    if (PlayedFrameSteps(&played.ticks, &fraction, &played.fixedTicks)) played.fraction = fraction;
    session.ticksThisPass = session.ticksLeft = BeginFrameTicks(played);
    ClearTickEvents();  // from here the queue gathers this pass's ticks, for the hooks after it
    if (session.ticksLeft == 0) GatherFrameInput();
    return RunTicks(hooks);
}

// Each step runs even when an earlier one fails.
template <typename F>
void Quietly(F step) {
    try {
        step();
    } catch (...) {}
}

// The shut-down's steps in their order, each handed to `take`.
template <typename Take>
void ShutDownParts(const EngineParts& p, Take take, bool withArchive) {
    take(StopFrameTiming);
    if (p.engine || p.viewSystem || p.fillThreads > 0) {
        take(StopFillThreads);
        if (p.engine) {
            take(FreeEngineMemory);
            take(FreeFrameTime);
        }
        if (p.viewSystem) take(ReleaseViewSystem);
    }
    if (p.timer) take(RemoveTimer);
    if (p.input) take(RemoveKeyboard);
    if (p.graphicsMode) take(SetTextMode);
    if (withArchive && (p.openArchive || p.closeArchive)) take(ArchiveClose);
}

}  // namespace

EngineScope::EngineScope(EngineParts parts) {
    try {
        Start(std::move(parts));
    } catch (...) {
        ShutDownParts(parts_, [](auto step) { Quietly(step); }, true);
        up_ = false;
        throw;
    }
}

EngineScope::~EngineScope() {
    if (up_) ShutDownParts(parts_, [](auto step) { Quietly(step); }, true);
}

void EngineScope::Start(EngineParts parts) {
    parts_ = std::move(parts);
    up_ = true;
    const EngineParts& p = parts_;
    if (p.openArchive) p.openArchive();
    if (p.graphicsMode) SetGraphicsMode();
    const std::int32_t width = ScreenWidth();
    const std::int32_t height = ScreenHeight();
    if (p.input) {
        InstallKeyboard();
        StartControls();
        InitMouse(width, height, p.settings.deadZoneX, p.settings.deadZoneY);
    }
    if (p.engine) {
        InitEngineMemory();
        InitFrameTime();
        if (p.behaviours) RegisterBehaviours();
        if (p.mathTables == MathTables::FROM_ARCHIVE) {
            if (p.mathTablesFailed) {
                try {
                    LoadMathTables();
                } catch (const FatalErrorException& e) { p.mathTablesFailed(e); }
            } else {
                LoadMathTables();
            }
        } else if (p.mathTables == MathTables::GENERATED) {
            GenerateMathTables(sineTable, cosineTable, atanTable);
        }
        // The clock ticks once per frame until the run's start chooses: a run before this
        // one in the process may have left it ticking by the clock.
        tickClock = TickClock{};
        SetFrameRate(12 * FIX_ONE);
        frameTime.framesDrawn = 0;
        rateMeasure.timingActive = 0;
        rateMeasure.fpsBarLength = 0;  // a new run's screen shows no bar yet
        rateMeasure.lastTickFixed = false;
    }
    if (p.viewSystem) InitViewSystem(p.viewWidth ? p.viewWidth : width, p.viewHeight ? p.viewHeight : height);
    if (p.fillThreads > 0) StartFillThreads(p.fillThreads);
    if (p.timer) {
        InstallTimer(p.settings.timerRate);
        const Fixed rate = p.settings.timerRate ? IntToFixed(p.settings.timerRate) : STANDARD_TICK_RATE;
        const std::int32_t check = p.settings.check < 1 || p.settings.check > 3 ? 1 : p.settings.check;
        SetRateMeasurement(rate, rate >> check);
    }
}

void EngineScope::Stop() {
    if (!up_) return;
    up_ = false;
    ShutDownParts(parts_, [](auto step) { step(); }, true);
}

void EngineScope::StopAfterFatalError() {
    up_ = false;
    StopAfterFatalError(parts_);
}

void EngineScope::StopAfterFatalError(const EngineParts& parts) {
    ShutDownParts(parts, [](auto step) { Quietly(step); }, false);
}

void StartFrames(const FeedSetup& feed) {
    std::string error;
    if (!StartInputFeed(feed, &error)) {
        std::fprintf(stderr, "zav: %s\n", error.c_str());
        // StartInputFeed fails only when the recording cannot be opened, so its path is the one to
        // name.
        FatalError(ERR_OPEN, feed.recordPath.c_str());
    }
    session.pass = 0;
    session.stage = STAGE_RUNNING;
}

void StartRun(const FeedSetup& feed, const std::string& zone, std::int32_t maxFps) {
    DropOverlay();  // the last run's screen, kept with its overlays, is not this run's
    ResetAutomap();
    StartFrames(feed);
    StartTickClock(
        TickStart{VirtualTimeInUse(), VirtualFramesPerSecond(), maxFps, PlayingRecording(), PlayedRunStartsByClock()});
    LoadZone(zone.c_str());
    StartGame();
    StartFrameTiming();
}

bool EndFrames() {
    if (VirtualTimeInUse()) SetVirtualFrame(session.pass);
    session.stage = STAGE_IDLE;
    return FinishInputFeed(session.pass);
}

void StartPlatformAndEngine(const EngineStart& start) {
    session = Session{};
    if (start.pauseMillis > 0) {
        if (!start.hostCanWait) {
            // Copied, because a later RunFrame needs it when the caller's own may be gone.
            session.paused = start;
            // Widened before the multiplication: 3000 ms is 3000000000 ns, too much for a signed
            // 32-bit number.
            session.pauseEnd = PlatformMonotonicNanos() + static_cast<std::int64_t>(start.pauseMillis) * 1000000;
            session.stage = STAGE_PAUSED;
            return;
        }
        PlatformSleepMillis(start.pauseMillis);
    }
    FinishStart(start);
}

bool RunFrame(const FrameHooks& hooks) {
    switch (session.stage) {
        case STAGE_PAUSED:
            if (PlatformMonotonicNanos() < session.pauseEnd) return true;
            FinishStart(session.paused);
            session.paused = EngineStart{};
            return !RunEnded();
        case STAGE_WAITING:
            if (!AdvanceDebugScreen()) return true;
            session.stage = STAGE_RUNNING;
            // The clock restarted as the screen closed: only the tick it stopped is run.
            if (session.ticksLeft > 1) session.ticksLeft = 1;
            return RunTicks(hooks);
        case STAGE_RUNNING:
            if (RunEnded()) {
                session.stage = STAGE_ENDED;
                return false;
            }
            break;
        default: return false;
    }
    if (hooks.between) {
        hooks.between(session.pass);
        if (RunEnded()) {
            session.stage = STAGE_ENDED;
            return false;
        }
    }
    BeginFrameInput(session.pass);
    if (hooks.input) hooks.input(session.pass);
    if (UpdateMenu()) {
        // The menu or the pause holds the world: the frame shows it as it stands.
        if (FeedAskedToEnd()) controls.quitRequested = 1;
        viewBehaviours.stepsAtTick = true;  // nor does the view step: its bob and gun stand too
        session.ticksThisPass = session.ticksLeft = 0;
        tickClock.fraction = 0;
        return DrawPass(hooks);
    }
    return BeginPassTicks(hooks);
}

std::int64_t FramesRun() { return session.pass; }

void SetFramesRun(std::int64_t pass) { session.pass = pass; }

RunEnd StopPlatformAndEngine(const std::function<void()>& lastScreen) {
    if (VirtualTimeInUse()) SetVirtualFrame(session.pass);
    RunEnd end{};
    end.elapsedHundredths = PlatformClockHundredths() - session.startHundredths;
    end.recorded = EndFrames();
    if (lastScreen) lastScreen();
    if (scope) {
        scope->Stop();
        scope.reset();
    }
    session.stage = STAGE_IDLE;
    return end;
}

void StopPlatformAndEngineAfterFatalError() {
    Quietly([] { FinishInputFeedAfterFatalError(session.pass); });
    if (scope) {
        scope->StopAfterFatalError();
        scope.reset();
    } else {
        // The start failed before the platform and the engine were up: the shut-down's
        // steps all the same, as the program has always taken them.
        EngineScope::StopAfterFatalError(ProgramParts(EngineStart{}));
    }
    session.stage = STAGE_IDLE;
}
