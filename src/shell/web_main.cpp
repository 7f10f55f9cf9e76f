// zav in a web page: the page calls zav_start with the command line, then zav_frame once
// per animation frame while it returns 1, then zav_stop for the exit status. The run is
// the program's own, in steps (StartProgram, ProgramFrame, StopProgram) with a host that
// cannot wait: the start-up pause and the debug screen's waits pass over the frames. A
// -headless run has nothing to wait for and plays its frames as fast as it can, as the
// program does natively, in slices of a few hundredths of a second: the page hands the
// browser its turn between two calls of zav_frame, so that the tab never freezes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/options.h"
#include "shell/program.h"
#include "world/world.h"

namespace {

enum class State { IDLE, RUNNING, ENDED };

// A headless run's frames between two turns of the browser: as many as fit in this time.
constexpr std::int64_t HEADLESS_SLICE_NANOS = 30000000;

struct WebRun {
    State state = State::IDLE;
    bool headless = false;
    int status = 0;
    std::vector<std::string> words;
    std::vector<char*> argv;
};
WebRun run;

void End(int status) {
    run.status = status;
    run.state = State::ENDED;
}

}  // namespace

// args: the command line after the program's name, one argument per line. 1 when the
// page is to call zav_frame, 0 when the run has already ended.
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
    // Headless, the run is the native one (which may wait: it has nothing to wait for).
    run.headless = FindOptionFlag("-headless") != 0;
    int status = 0;
    if (!StartProgram(argc, run.argv.data(), run.headless, &status)) {
        End(status);
        return 0;
    }
    run.state = State::RUNNING;
    return 1;
}

// One pass of the frame loop (or one step of the start-up pause or of the debug screen's
// waits), or a headless run's slice of passes; 0 once the run has ended (Esc, a recording
// that ran out, the last of -frames, or a fatal error).
extern "C" int zav_frame() {
    if (run.state != State::RUNNING) return 0;
    const std::int64_t sliceEnd = PlatformMonotonicNanos() + HEADLESS_SLICE_NANOS;
    int status = 0;
    while (ProgramFrame(&status)) {
        if (!run.headless || PlatformMonotonicNanos() >= sliceEnd) return 1;
    }
    // A fatal error has taken the run down already; otherwise the loop has ended.
    End(status != 0 ? status : StopProgram());
    return 0;
}

// The entry name of the zone shown ("DOOR3.ZON"), "" before the first is loaded: the
// page's zone picker follows it (keys 1 and 2 change it).
extern "C" const char* zav_zone() { return world.zoneLoaded ? world.loadedZoneEntry : ""; }

// The exit status, once the run has ended (-1 while it runs).
extern "C" int zav_stop() { return run.state == State::ENDED ? run.status : -1; }

int main() { return 0; }
