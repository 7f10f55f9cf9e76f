#include "shell/livereload.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "archive/archive.h"
#include "base/fatal.h"
#include "platform/host.h"
#include "render/views.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "sim/movement.h"
#include "sim/regionsearch.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/pictures.h"
#include "world/zone.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t HEADLESS_PERIOD_FRAMES = 35;
constexpr std::int64_t WINDOW_PERIOD_NANOS = 300000000;  // about three looks a second

ContentBuilderHook builder = nullptr;

// A file's size and time of change, by path.
using Snapshot = std::map<std::string, std::pair<std::uintmax_t, std::int64_t>>;

struct Watch {
    bool active = false;
    WatchSetup setup;
    bool partial = false;  // no palette: the tree is an add-on over the base archive
    Snapshot sources;
    fs::path scratch;
    std::string current;  // the archive the zone runs from now: the base or a rebuilt one
    int builds = 0;
    std::int64_t nextLook = 0;
} watch;

Snapshot Look(const std::string& dir) {
    Snapshot s;
    std::error_code ec;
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
    if (size > 0 && ArchiveRead(entry.c_str(), 0, size, bytes.data()) != size) bytes.clear();
    return bytes;
}

struct PlayerPlace {
    bool known = false;
    Fixed x = 0, y = 0, z = 0;
    Angle angle = 0, angleOffset = 0;
    std::int16_t pitch = 0;
};

PlayerPlace KeepPlayer() {
    PlayerPlace p;
    if (!world.playerView || !world.playerView->object || !world.playerView->object->position) return p;
    const Object* o = world.playerView->object;
    p = {true, o->position->x, o->position->y, o->z, o->angle, world.playerView->angleOffset, world.playerView->pitch};
    return p;
}

// Puts the player of the new zone where the old one stood, if a region there holds it.
bool PlacePlayer(const PlayerPlace& p) {
    if (!p.known || !world.playerView || !world.playerView->object || !world.playerView->object->position) return false;
    Object* o = world.playerView->object;
    Region* region = nullptr;
    try {
        region = FindRegionAt(p.x, p.y, p.z, 0);
    } catch (const FatalErrorException& e) {
        if (e.code() != ERR_NOT_FOUND) throw;
        return false;
    }
    if (!region || !RegionHoldsPoint(region, p.x, p.y)) return false;
    UnlinkObject(o);
    o->position->x = p.x;
    o->position->y = p.y;
    o->z = p.z;
    o->angle = p.angle;
    LinkObject(o, region);
    world.playerView->angleOffset = p.angleOffset;
    world.playerView->pitch = p.pitch;
    ConfigureView(world.playerView);
    return true;
}

void Say(const std::string& line) { std::fprintf(stderr, "zav: %s\n", line.c_str()); }

void Reload() {
    const std::string loadedZone = world.loadedZoneEntry;
    ++watch.builds;
    const std::string rebuilt = (watch.scratch / ("ZAV-" + std::to_string(watch.builds % 2) + ".DAT")).string();
    const ContentRebuild result = builder(watch.setup.dir, rebuilt, watch.partial ? watch.setup.archive : "");
    for (const std::string& line : result.lines) Say(line);
    if (!result.built) {
        Say("the sources under " + watch.setup.dir + " have problems; " + loadedZone + " goes on as it was");
        return;
    }

    // The pictures cached now, with their bytes as the running archives have them.
    std::map<std::string, std::string> cached;
    for (std::int32_t i = 0; i < world.pictures.count; ++i) {
        const std::string name = world.pictures.at<Picture>(i)->name;
        cached[name] = EntryBytes(name + ".PIC");
    }
    const PlayerPlace place = KeepPlayer();
    const std::string previous = watch.current;
    const std::string base = watch.partial ? watch.setup.archive : rebuilt;
    const std::string addOn = watch.partial ? rebuilt : "";

    StopFrameTiming();
    UnloadZone();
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
        OpenArchives(watch.partial ? watch.setup.archive : previous, watch.partial ? previous : "");
        for (const auto& [name, bytes] : cached) ForgetCachedPicture(name.c_str());
        LoadZone(loadedZone.c_str());
        PlacePlayer(place);
        StartFrameTiming();
        return;
    }
    watch.current = watch.partial ? rebuilt : base;
    const bool kept = PlacePlayer(place);
    StartFrameTiming();
    char where[96] = "";
    if (kept)
        std::snprintf(where, sizeof where, "; the player stays at (%d, %d)", static_cast<int>(place.x >> 16),
                      static_cast<int>(place.y >> 16));
    Say("reloaded " + loadedZone + " from " + watch.setup.dir +
        (kept ? where : "; the player starts at the zone's start"));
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
    watch = Watch{};
    watch.setup = setup;
    watch.partial = !fs::is_directory(fs::path(setup.dir) / "palette", ec);
    watch.sources = Look(setup.dir);
    watch.scratch = fs::temp_directory_path(ec) / ("zav-watch-" + std::to_string(PlatformProcessId()));
    fs::create_directories(watch.scratch, ec);
    if (ec) {
        *error = "-watch: cannot make " + watch.scratch.string();
        return false;
    }
    watch.current = watch.partial ? "" : setup.archive;
    watch.nextLook = PlatformMonotonicNanos() + WINDOW_PERIOD_NANOS;
    watch.active = true;
    return true;
}

void PollWatch(std::int64_t pass) {
    if (!watch.active) return;
    if (watch.setup.headless) {
        if (pass <= 0 || pass % HEADLESS_PERIOD_FRAMES != 0) return;
    } else {
        const std::int64_t now = PlatformMonotonicNanos();
        if (now < watch.nextLook) return;
        watch.nextLook = now + WINDOW_PERIOD_NANOS;
    }
    Snapshot now = Look(watch.setup.dir);
    if (now == watch.sources) return;
    watch.sources = std::move(now);
    Reload();
}

void StopWatch() {
    if (!watch.active) return;
    std::error_code ec;
    fs::remove_all(watch.scratch, ec);
    watch = Watch{};
}
