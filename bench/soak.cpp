// The soak run: the engine headless for a million frames of random play (keys and mouse
// from a fixed seed, zone switches, firing, window resizing, the debug screen, cache
// eviction), reporting at checkpoints the frames drawn, the heap in use and its peak, the
// peak resident size and the count of every table. Built with ZAV_SANITIZE it runs under
// AddressSanitizer and LeakSanitizer, which check the whole run and its shut-down.
//
//   bench_soak [--frames N] [--seed S] [--every N] [--counters-from V] [--data DIR]
//
// --counters-from starts the frame and render-stamp counters at V (for example just below
// 2^31 or 2^32) to show that nothing depends on them staying small.
//
// The frames are the program's own (RunFrame), with the input coming from a generator
// instead of a window or a script.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "render/testing.h"
#include "render/views.h"
#include "shell/engine.h"
#include "shell/options.h"
#include "shell/script.h"  // key names
#include "shell/timing.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/world.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZAV_SOAK_ASAN 1
#endif
#ifdef ZAV_SOAK_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on the heap now (not counting the sanitizer's quarantine).
std::uint64_t HeapInUse() {
#ifdef ZAV_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc counts the freed blocks its per-thread cache keeps as in use: their number
    // drifts with the order of frees, so for the program's own figure run with
    // GLIBC_TUNABLES=glibc.malloc.tcache_count=0.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A hash of the screen's pixels: runs that differ only in where their counters start
// must draw the same frames.
std::uint32_t ScreenHash() {
    std::uint32_t h = 2166136261u;
    const std::int64_t n = static_cast<std::int64_t>(Screen.width) * Screen.height;
    for (std::int64_t i = 0; Screen.pixels && i < n; ++i) h = (h ^ Screen.pixels[i]) * 16777619u;
    return h;
}

std::uint64_t PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss);
}

struct Options {
    std::int64_t frames = 1000000;
    std::uint32_t seed = 1;
    std::int64_t every = 100000;
    std::int64_t countersFrom = 0;
    std::string data = ZAV_BINARY_DIR;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--frames")
            o.frames = std::strtoll(value, nullptr, 10);
        else if (key == "--seed")
            o.seed = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (key == "--every")
            o.every = std::strtoll(value, nullptr, 10);
        else if (key == "--counters-from")
            o.countersFrom = std::strtoll(value, nullptr, 0);
        else if (key == "--data")
            o.data = value;
        else {
            std::fprintf(stderr, "bench_soak: unknown option %s\n", key.c_str());
            std::exit(2);
        }
    }
    if (o.every <= 0) o.every = o.frames;
    return o;
}

// Random play, made frame by frame: every press is followed by its release, so keys are
// held for a while and then let go, as a player does. Nothing is stored ahead, so the heap
// holds only what the engine holds.
class PlayGenerator {
public:
    explicit PlayGenerator(std::uint32_t seed) : random_(seed) {}

    // The input changes that frame f's controls see.
    void Frame(std::int64_t f, std::vector<InputEvent>& events) {
        events.clear();
        for (auto it = releases_.begin(); it != releases_.end() && it->first <= f;) {
            events.push_back(Key(it->second, false));
            held_.erase(std::find(held_.begin(), held_.end(), it->second));
            it = releases_.erase(it);
        }
        if (f % 25000 == 24999) Press(events, f, Pick({"1", "2"}), 1);  // zone switch
        if (f % 100000 == 50000) Press(events, f, Code("f2"), 1);       // the debug screen
        if (Chance(0.08)) Act(events, f);
    }

private:
    void Act(std::vector<InputEvent>& events, std::int64_t f) {
        const double what = Uniform();
        if (what < 0.45) {
            Press(events, f, Pick({"up", "up", "up", "down", "left", "right", "alt", "tab", "caps", "rshift"}),
                  Between(5, 120));
        } else if (what < 0.55) {
            Press(events, f, Pick({"ctrl", "rctrl"}), Between(1, 30));
        } else if (what < 0.65) {
            InputEvent e{};
            e.kind = InputEvent::MOUSE;
            e.dx = static_cast<std::int32_t>(Between(-40, 40));
            e.dy = static_cast<std::int32_t>(Between(-30, 30));
            e.buttons = Chance(0.2) ? static_cast<std::int32_t>(Between(0, 3)) : 0;
            events.push_back(e);
        } else if (what < 0.73) {
            Press(events, f, Pick({"kp4", "kp6", "kp8", "kp2", "kp5"}), Between(1, 20));
        } else if (what < 0.79) {
            Press(events, f, Pick({"kpslash", "kpstar", "kpdot"}), Between(1, 10));
        } else if (what < 0.87) {
            Press(events, f, Pick({"w", "x", "a", "d", "s"}), Between(1, 20));
        } else if (what < 0.90) {
            Press(events, f, Pick({"m", "f1", "lshift"}), Between(1, 3));
        } else if (what < 0.91) {
            Press(events, f, Code("f12"), 1);  // cache eviction
        }
    }

    static std::uint8_t Code(const char* name) { return static_cast<std::uint8_t>(KeyCodeByName(name)); }
    static InputEvent Key(std::uint8_t code, bool down) {
        InputEvent e{};
        e.kind = InputEvent::KEY;
        e.code = code;
        e.down = down ? 1 : 0;
        return e;
    }
    bool IsHeld(std::uint8_t code) const { return std::find(held_.begin(), held_.end(), code) != held_.end(); }
    void Press(std::vector<InputEvent>& events, std::int64_t f, std::uint8_t code, std::int64_t frames) {
        if (IsHeld(code)) return;
        events.push_back(Key(code, true));
        held_.push_back(code);
        releases_.emplace(f + frames, code);
    }
    std::uint8_t Pick(std::initializer_list<const char*> names) {
        const auto i = static_cast<std::size_t>(Between(0, static_cast<std::int64_t>(names.size()) - 1));
        return Code(names.begin()[i]);
    }
    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
    bool Chance(double p) { return Uniform() < p; }
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
    }

    std::mt19937 random_;
    std::vector<std::uint8_t> held_;
    std::multimap<std::int64_t, std::uint8_t> releases_;
};

// Hands one input change to the platform as the backend does.
void Deliver(const InputEvent& e) {
    if (e.kind == InputEvent::KEY) {
        KeyboardKeyChange(e.code, e.down != 0);
    } else {
        MouseMotion(e.dx, e.dy);
        MouseButtons(e.buttons);
    }
}

struct Checkpoint {
    std::int64_t frame;
    std::uint64_t heap;
    std::uint64_t peakHeap;
    std::size_t zonesPlayed;  // distinct zones loaded so far
};

// The demo's zones, both reached by the zone keys: the memory check starts once both have
// been played, so that a zone's first visit is not counted as growth.
constexpr std::size_t DEMO_ZONES = 2;

void Report(std::int64_t frame, std::uint64_t peakHeap) {
    std::printf("soak: frame %" PRId64 ", framesDrawn %" PRId64 ", heap %" PRIu64 " KiB, peak heap %" PRIu64
                " KiB, peak RSS %" PRIu64
                " KiB, screen %08x\n"
                "      tables: textures %d, pictures %d, points %d, tracks %d, regions %d, walls %d, objects %d,"
                " views %d, handlers %d; RteList %d\n",
                frame, static_cast<std::int64_t>(frameTime.framesDrawn), HeapInUse() >> 10, peakHeap >> 10,
                PeakResidentKiB(), ScreenHash(), world.textures.count, world.pictures.count, world.points.count,
                world.tracks.count, world.regions.count, world.walls.count, world.objects.count, world.views.count,
                world.handlers.count, world.rteCount);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    std::printf("soak: %" PRId64 " frames, seed %u, counters from %" PRId64 "\n", options.frames, options.seed,
                options.countersFrom);
    FeedSetup feed;  // live: the generator hands its changes to the platform itself
    feed.escFrame = options.frames - 1;
    PlayGenerator play(options.seed);
    std::vector<InputEvent> events;
    std::int64_t eventCount = 0;

    char program[] = "zav";
    char* args[] = {program, nullptr};
    SetCommandLine(1, args);
    SetActiveBackend(OpenHeadlessBackend());
    UseVirtualTime(35);
    std::vector<Checkpoint> checkpoints;
    std::uint64_t peakHeap = 0;
    std::set<std::string> zonesPlayed;
    try {
        EngineStart start;
        start.archive = options.data + "/ZAV.DAT";
        start.feed = feed;
        StartPlatformAndEngine(start);
        frameTime.framesDrawn = options.countersFrom;
        FrameRenderContext().renderStamp = options.countersFrom;
        peakHeap = HeapInUse();
        Report(0, peakHeap);
        FrameHooks hooks;
        hooks.input = [&](std::int64_t pass) {
            play.Frame(pass, events);
            for (const InputEvent& e : events) Deliver(e);
            eventCount += static_cast<std::int64_t>(events.size());
        };
        hooks.after = [&](std::int64_t frame) {
            const std::int64_t pass = frame + 1;
            peakHeap = std::max(peakHeap, HeapInUse());
            zonesPlayed.insert(world.loadedZoneEntry);
            if (pass % options.every == 0 || pass == options.frames) {
                Report(pass, peakHeap);
                checkpoints.push_back({pass, HeapInUse(), peakHeap, zonesPlayed.size()});
            }
        };
        while (RunFrame(hooks)) {}
        StopPlatformAndEngine();
        CloseActiveBackend();
    } catch (const FatalErrorException& e) {
        std::printf("soak: fatal error at frame %" PRId64 ": %s", FramesRun(), e.message().c_str());
        return 1;
    }
    const std::int64_t pass = FramesRun();
    std::printf("soak: ended cleanly after %" PRId64 " frames and %" PRId64 " input changes\n", pass, eventCount);
    // The baseline: the first checkpoint by which both zones have been played.
    const auto baseline = std::find_if(checkpoints.begin(), checkpoints.end(),
                                       [](const Checkpoint& c) { return c.zonesPlayed >= DEMO_ZONES; });
    if (baseline == checkpoints.end() || baseline + 1 == checkpoints.end()) {
        std::printf("soak: no checkpoint after one with both zones played: no memory check\n");
    } else {
        const Checkpoint& first = *baseline;
        const Checkpoint& last = checkpoints.back();
        const double growth = 100.0 * (static_cast<double>(last.peakHeap) - static_cast<double>(first.peakHeap)) /
                              static_cast<double>(first.peakHeap);
        std::printf("soak: peak heap after %" PRId64 " frames (both zones played) %" PRIu64 " KiB, after %" PRId64
                    " frames %" PRIu64 " KiB: %+.2f%%\n",
                    first.frame, first.peakHeap >> 10, last.frame, last.peakHeap >> 10, growth);
        if (growth > 1.0) {
            std::printf("soak: memory grew by more than 1%%\n");
            return 1;
        }
    }
    return 0;
}
