// zav in a web page: the page calls zav_start with the command line, then zav_frame once
// per animation frame while it returns 1, then zav_stop for the exit status. A page cannot
// block, so a window run goes one RunFrame per call (the start-up pause and the debug
// screen's waits pass over the calls); a -headless run has nothing to wait for and runs
// whole inside zav_start, as fast as it can, as the program does natively.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/video.h"
#include "shell/engine.h"
#include "shell/options.h"
#include "shell/program.h"
#include "shell/timing.h"
#include "world/memory.h"

namespace {

enum class State { IDLE, RUNNING, ENDED };

struct WebRun {
    State state = State::IDLE;
    int status = 0;
    std::vector<std::string> words;
    std::vector<char*> argv;
};
WebRun run;

void Fatal(std::int32_t code, const std::string& message) {
    StopPlatformAndEngineAfterFatalError();
    ConsoleWrite(message);
    ActiveBackend().notifyFatal(message.c_str());
    CloseActiveBackend();
    run.status = code;
    run.state = State::ENDED;
}

// Runs one step of the session; a fatal error ends it as the program's would.
template <typename F>
void Guarded(F step) {
    try {
        step();
    } catch (const FatalErrorException& e) {
        Fatal(e.code(), e.message());
    } catch (const std::bad_alloc&) {
        Fatal(ERR_NO_MEMORY, FatalMessage(ERR_NO_MEMORY, nullptr));
    } catch (const std::exception& e) {
        Fatal(ERR_CRASH, FatalMessage(ERR_CRASH, e.what()));
    }
}

void StartWindowRun() {
    if (!MakeZoneName(run.words.size() > 1 ? run.argv[1] : nullptr, zoneName)) {
        std::fprintf(stderr, "zav: the zone name is longer than %zu characters\n", ZONE_NAME_SIZE - 1);
        run.status = 2;
        run.state = State::ENDED;
        return;
    }
    const char* why = "";
    BackendOptions options{GetOptionInt("-scale")};
    SetActiveBackend(OpenWindowBackend(options, &why));
    run.state = State::RUNNING;
    Guarded([] {
        ConsoleWrite(BannerText(ENGINE_VERSION));
        std::uint32_t info[12];
        QueryFreeMemory(info);
        ConsoleWrite(MemoryReportText(info[0]));
        ConsolePrintf("Loading %s...\n", zoneName);
        EngineStart start;
        const char* data = GetOptionString("-data");
        start.archive = data ? std::string(data) + "/ZAV.DAT" : std::string("ZAV.DAT");
        start.zone = zoneName;
        if (const std::int32_t x = GetOptionInt("-moutx")) start.settings.deadZoneX = x;
        if (const std::int32_t y = GetOptionInt("-mouty")) start.settings.deadZoneY = y;
        std::int32_t rate = GetOptionInt("-timer");
        start.settings.timerRate = rate >= 100 ? 100 : rate < 19 ? 0 : rate;
        start.settings.check = GetOptionInt("-check");
        if (const char* record = GetOptionString("-record")) start.feed.recordPath = record;
        // A page cannot block: the debug screen's waits pass over the animation frames.
        // (The program's one-second start-up pause would too, given pauseMillis; the page
        // shows its own loading state instead.)
        start.hostCanWait = false;
        StartPlatformAndEngine(start);
    });
}

void StopWindowRun() {
    Guarded([] {
        const RunEnd end = StopPlatformAndEngine();
        ConsoleWrite(StatisticsText(framesDrawn, end.elapsedHundredths));
        ConsoleWrite("\n\nSee you later...\n");
        PresentScreen();
        CloseActiveBackend();
        run.state = State::ENDED;
    });
}

}  // namespace

// args: the command line after the program's name, one argument per line.
extern "C" int zav_start(const char* args) {
    if (run.state != State::IDLE) return 0;
    run.words = {"zav"};
    for (const char* p = args; p && *p;) {
        const char* end = std::strchr(p, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (length) run.words.emplace_back(p, length);
        p = end ? end + 1 : p + length;
    }
    for (std::string& w : run.words) run.argv.push_back(w.data());
    run.argv.push_back(nullptr);
    const int argc = static_cast<int>(run.words.size());
    SetCommandLine(argc, run.argv.data());
    const bool info = argc > 1 && (run.words[1] == "--help" || run.words[1] == "--version");
    if (FindOptionFlag("-headless") || info) {
        run.status = RunProgram(argc, run.argv.data());
        run.state = State::ENDED;
        return 0;
    }
    StartWindowRun();
    return run.state == State::RUNNING ? 1 : 0;
}

// One pass of the frame loop (or one step of the start-up pause or of the debug
// screen's waits); 0 once the run has ended (Esc, or a fatal error).
extern "C" int zav_frame() {
    if (run.state != State::RUNNING) return 0;
    bool more = false;
    Guarded([&more] { more = RunFrame(); });
    if (run.state == State::RUNNING && !more) StopWindowRun();
    return run.state == State::RUNNING ? 1 : 0;
}

// The exit status, once the run has ended (-1 while it runs).
extern "C" int zav_stop() { return run.state == State::ENDED ? run.status : -1; }

int main() { return 0; }
