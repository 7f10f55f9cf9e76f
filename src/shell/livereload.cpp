#include "shell/livereload.h"

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <exception>
#include <thread>

#include "archive/archive.h"
#include "base/fatal.h"
#include "platform/host.h"
#include "render/views.h"
#include "shell/level.h"
#include "shell/pose.h"
#include "shell/timing.h"
#include "sim/movement.h"
#include "sim/regionsearch.h"
#include "sound/sound.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/pictures.h"
#include "world/zone.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t HEADLESS_PERIOD_FRAMES = 35;
constexpr std::int64_t WINDOW_PERIOD_MILLIS = 40;  // the worker looks 25 times a second

ContentBuilderHook builder = nullptr;

// A file's size and time of change, by path.
using Snapshot = std::map<std::string, std::pair<std::uintmax_t, std::int64_t>>;

// A finished rebuild, waiting for a frame boundary to be swapped in.
struct Rebuilt {
    bool ready = false;
    ContentRebuild result;
    std::string archive;  // where it was written
    std::int64_t buildNanos = 0;
};

struct Watch {
    bool active = false;
    WatchSetup setup;
    bool partial = false;  // no palette: the tree is an add-on over the base archive
    Snapshot sources;
    fs::path scratch;     // made for this run alone, removed at its end
    std::string current;  // the archive the zone runs from now: the base or a rebuilt one
    int builds = 0;
    // In a window the worker looks at the sources and builds; the frame loop swaps.
    bool threaded = false;  // a worker runs (a window, where threads can be made)
    std::int64_t nextLook = 0;  // without one: when the frame loop looks again
    std::thread worker;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    Rebuilt rebuilt;  // guarded by lock
};
Watch watch;

Snapshot Look(const std::string& dir) {
    Snapshot s;
    std::error_code ec;
    // The error_code forms keep a failing walk from throwing; it ends with the files found so far.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto size = it->file_size(ec);
        const auto time = it->last_write_time(ec).time_since_epoch().count();
        s[it->path().string()] = {size, static_cast<std::int64_t>(time)};
    }
    return s;
}

// The base archive (or the rebuilt one that replaces it) and the add-ons, the rebuilt
// add-on last.
void OpenArchives(const std::string& base, const std::string& rebuiltAddOn) {
    ArchiveOpen(base.c_str());
    for (const std::string& a : watch.setup.addOns) ArchiveAddOn(a.c_str());
    if (!rebuiltAddOn.empty()) ArchiveAddOn(rebuiltAddOn.c_str());
}

std::string EntryBytes(const std::string& entry) {
    const std::int32_t size = ArchiveEntrySize(entry.c_str());
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // A short read counts as no bytes, so half an entry is never compared.
    if (size > 0 && ArchiveRead(entry.c_str(), 0, size, bytes.data()) != size) bytes.clear();
    return bytes;
}

void Say(const std::string& line) { std::fprintf(stderr, "zav: %s\n", line.c_str()); }

// A rebuilt archive and the source map beside it.
void RemoveArchive(const std::string& archive) {
    if (archive.empty()) return;
    std::error_code ec;
    fs::remove(archive, ec);
    fs::remove(archive + ".srcmap", ec);
}

// Builds the tree into a new archive of the scratch directory: the one the zone runs
// from is never written over, whatever the build gives.
Rebuilt Build(int number) {
    Rebuilt r;
    r.archive = (watch.scratch / ("ZAV-" + std::to_string(number) + ".DAT")).string();
    const std::int64_t start = PlatformMonotonicNanos();
    try {
        r.result = builder(watch.setup.dir, r.archive, watch.partial ? watch.setup.archive : "");
    } catch (const std::exception& e) {
        r.result = ContentRebuild{false, {std::string("the build stopped: ") + e.what()}};
    }
    if (!r.result.built) RemoveArchive(r.archive);
    r.buildNanos = PlatformMonotonicNanos() - start;
    r.ready = true;
    return r;
}

// Swaps the rebuilt zone in, on the frame loop between two frames.
void SwapIn(const Rebuilt& r) {
    const std::int64_t start = PlatformMonotonicNanos();
    const std::string loadedZone = world.loadedZoneEntry;
    for (const std::string& line : r.result.lines) Say(line);
    if (!r.result.built) {
        Say("the sources under " + watch.setup.dir + " have problems; " + loadedZone + " goes on as it was");
        return;
    }
    const std::string rebuilt = r.archive;

    // The pictures cached now, with their bytes as the running archives have them.
    std::map<std::string, std::string> cached;
    for (std::int32_t i = 0; i < world.pictures.count; ++i) {
        const std::string name = world.pictures.at<Picture>(i)->name;
        cached[name] = EntryBytes(name + ".PIC");
    }
    const PlayerPose place = CurrentPose();
    const std::string previous = watch.current;
    const std::string base = watch.partial ? watch.setup.archive : rebuilt;
    const std::string addOn = watch.partial ? rebuilt : "";

    StopFrameTiming();
    UnloadZone();
    ForgetSoundEntries();  // the sounds too are read from the rebuilt archive
    OpenArchives(base, addOn);
    for (const auto& [name, bytes] : cached)
        if (EntryBytes(name + ".PIC") != bytes) ForgetCachedPicture(name.c_str());
    try {
        LoadZone(loadedZone.c_str());
    } catch (const FatalErrorException& e) {
        // The engine refuses the rebuilt zone: back to the archives it ran from.
        std::string text = e.message();
        while (!text.empty() && (text.back() == '\n' || text.front() == '\n'))
            text = text.back() == '\n' ? text.substr(0, text.size() - 1) : text.substr(1);
        Say("the rebuilt " + loadedZone + " does not load (" + text + "); it goes on as it was");
        UnloadZone();
        ForgetSoundEntries();
        OpenArchives(watch.partial ? watch.setup.archive : previous, watch.partial ? previous : "");
        for (const auto& [name, bytes] : cached) ForgetCachedPicture(name.c_str());
        LoadZone(loadedZone.c_str());
        MovePlayer(place);
        StartFrameTiming();
        RemoveArchive(rebuilt);
        return;
    }
    watch.current = watch.partial ? rebuilt : base;
    // The archive replaced is no longer read (the run's own base and add-ons stay).
    if (previous != watch.setup.archive) RemoveArchive(previous);
    const bool kept = MovePlayer(place);
    StartFrameTiming();
    char where[96] = "";
    if (kept)
        std::snprintf(where, sizeof where, "; the player stays at (%d, %d)", static_cast<int>(place.x >> 16),
                      static_cast<int>(place.y >> 16));
    char times[96];
    std::snprintf(times, sizeof times, " (built in %lld ms, swapped in %lld ms)",
                  static_cast<long long>(r.buildNanos / 1000000),
                  static_cast<long long>((PlatformMonotonicNanos() - start) / 1000000));
    Say("reloaded " + loadedZone + " from " + watch.setup.dir +
        (kept ? where : "; the player starts at the zone's start") + times);
}

// The window's worker: looks at the sources, builds what changed and leaves the result
// for the frame loop; it looks again once that result has been taken.
void WorkerLoop() {
    // A first build fills the build cache of the scratch directory, so that the first
    // edit builds only what it changed; it is not swapped in.
    RemoveArchive(Build(0).archive);
    std::unique_lock<std::mutex> held(watch.lock);
    while (!watch.stopping) {
        watch.wake.wait_for(held, std::chrono::milliseconds(WINDOW_PERIOD_MILLIS));
        if (watch.stopping) break;
        if (watch.rebuilt.ready) continue;  // not yet swapped in
        held.unlock();
        Snapshot now = Look(watch.setup.dir);
        const bool changed = now != watch.sources;
        Rebuilt r;
        if (changed) {
            watch.sources = std::move(now);
            r = Build(++watch.builds);
        }
        held.lock();
        if (changed) watch.rebuilt = std::move(r);
    }
}

}  // namespace

void SetContentBuilder(ContentBuilderHook hook) { builder = hook; }

bool StartWatch(const WatchSetup& setup, std::string* error) {
    std::error_code ec;
    if (!builder) {
        *error = "this program cannot build content (-watch)";
        return false;
    }
    if (!fs::is_directory(setup.dir, ec)) {
        *error = "-watch " + setup.dir + ": no such content directory";
        return false;
    }
    StopWatch();
    watch.setup = setup;
    watch.partial = !fs::is_directory(fs::path(setup.dir) / "palette", ec);
    watch.sources = Look(setup.dir);
    watch.builds = 0;
    watch.rebuilt = Rebuilt{};
    watch.stopping = false;
    const std::string scratch = PlatformMakeTemporaryDirectory("zav-watch-");
    if (scratch.empty()) {
        *error = "-watch: cannot make a directory for the rebuilt archives in the temporary directory";
        return false;
    }
    watch.scratch = scratch;
    watch.current = watch.partial ? "" : setup.archive;
    watch.active = true;
    watch.threaded = false;
    watch.nextLook = PlatformMonotonicNanos() + WINDOW_PERIOD_MILLIS * 1000000;
    if (!setup.headless) {
        try {
            watch.worker = std::thread(WorkerLoop);
            watch.threaded = true;
        } catch (const std::system_error&) {
            // No threads here: the frame loop looks and builds itself.
        }
    }
    if (!watch.threaded) RemoveArchive(Build(0).archive);  // fills the build cache
    return true;
}

void PollWatch(std::int64_t pass) {
    if (!watch.active) return;
    if (watch.setup.headless) {
        // Headless the run is the same however long a build takes: every 35 frames the
        // sources are looked at, and a change is built and swapped in at that frame.
        if (pass <= 0 || pass % HEADLESS_PERIOD_FRAMES != 0) return;
        Snapshot now = Look(watch.setup.dir);
        if (now == watch.sources) return;
        watch.sources = std::move(now);
        SwapIn(Build(++watch.builds));
        return;
    }
    if (!watch.threaded) {
        const std::int64_t now = PlatformMonotonicNanos();
        if (now < watch.nextLook) return;
        watch.nextLook = now + WINDOW_PERIOD_MILLIS * 1000000;
        Snapshot sources = Look(watch.setup.dir);
        if (sources == watch.sources) return;
        watch.sources = std::move(sources);
        SwapIn(Build(++watch.builds));
        return;
    }
    Rebuilt r;
    {
        std::lock_guard<std::mutex> held(watch.lock);
        if (!watch.rebuilt.ready) return;
        r = std::move(watch.rebuilt);
        watch.rebuilt = Rebuilt{};
    }
    SwapIn(r);
}

void StopWatch() {
    if (watch.worker.joinable()) {
        {
            std::lock_guard<std::mutex> held(watch.lock);
            watch.stopping = true;
        }
        watch.wake.notify_all();
        watch.worker.join();
    }
    if (!watch.active) return;
    std::error_code ec;
    fs::remove_all(watch.scratch, ec);
    watch.active = false;
    watch.rebuilt = Rebuilt{};
    watch.scratch.clear();
    watch.current.clear();
}
