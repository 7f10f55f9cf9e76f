// The editor's engine API over the engine scope, the level set-up, the renderer's
// detached views and the data tool's zone builder and check.
#include "editapi/editapi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "archive/archive.h"
#include "archive/maintenance.h"
#include "base/fatal.h"
#include "platform/screenshot.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/pose.h"
#include "shell/timing.h"
#include "sim/movement.h"
#include "sim/regionsearch.h"
#include "world/memory.h"
#include "world/palette.h"
#include "world/textures.h"
#include "world/world.h"
#include "world/zone.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/finding_report.h"
#include "zavtool/source_map.h"
#include "zavtool/sound_source.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_source.h"

namespace {

// The largest view the editor draws.
constexpr std::int32_t EDIT_VIEW_MAX = 4096;

double MillisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \n"), b = s.find_last_not_of(" \n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "ZAV", "zav.zon", "DOOR3.ZON" -> "ZAV.ZON".
std::string ZoneEntryName(const std::string& zone) {
    return UpperCase(zone.find('.') == std::string::npos ? zone + ".ZON" : zone);
}

// The source's path as its problems name it: "zones/zav.toml".
std::string SourcePathOf(const std::string& entry) {
    std::string stem = entry.substr(0, entry.find('.'));
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
    return "zones/" + stem + ".toml";
}

// A builder's error "path:line: message" as a problem.
EditProblem BuildErrorProblem(const std::string& text, const std::string& path) {
    EditProblem p;
    p.message = Trimmed(text);
    if (p.message.rfind(path + ":", 0) == 0) {
        const std::string rest = p.message.substr(path.size() + 1);
        char* end = nullptr;
        const long line = std::strtol(rest.c_str(), &end, 10);
        if (end && end != rest.c_str() && *end == ':') {
            p.line = line;
            p.message = Trimmed(std::string(end + 1));
        }
    }
    return p;
}

// Fixed-point values of a pose's numbers, saturated.
Fixed ToFixed(double v) {
    const double scaled = std::round(v * 65536.0);
    if (!(scaled == scaled)) return 0;
    return static_cast<Fixed>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

Angle DegreesAsAngle(double degrees) {
    const double d = std::fmod(degrees, 360.0);
    return static_cast<Angle>(static_cast<std::int32_t>(std::trunc((d == d ? d : 0.0) * 512.0 / 90.0)));
}

}  // namespace

struct EditEngine {
    EngineScope scope;
    std::string archivePath;
    ArchiveContents contents;  // the archive's entries, for check's rules
    HandlerNames handlers;

    // The zone last built, waiting to be loaded, and the one loaded.
    std::string builtEntry;
    std::vector<std::uint8_t> builtBytes;
    ZoneSourceMap builtPlaces;
    std::string loadedEntry;
    std::vector<std::uint8_t> loadedBytes;
    ZoneSourceMap loadedPlaces;

    // The free camera: a view of no zone and the object it stands on, in no table.
    View camera{};
    Point cameraPoint{};
    Object cameraObject{};
    std::int32_t viewWidth = 0, viewHeight = 0;  // the view system's size

    bool paused = true;
    bool playing = false;
};

namespace {

EditEngine* current = nullptr;

// The camera's buffer let go: the next view makes it again, with the projection's
// constants of the view system and the zone's sky as they are then.
void ForgetCameraBuffer(EditEngine& e) {
    if (e.camera.pixels) MemFree(e.camera.pixels);
    e.camera.pixels = nullptr;
    e.camera.pixelsSize = 0;
}

// The view system sized for views of exactly width x height: the projection's aspect is
// that of the size, as the game's for its screen.
void SizeViewSystem(EditEngine& e, std::int32_t width, std::int32_t height) {
    if (e.viewWidth == width && e.viewHeight == height) return;
    InitViewSystem(width, height);
    e.viewWidth = width;
    e.viewHeight = height;
    ForgetCameraBuffer(e);
}

// The region the pose stands in and its camera object's height: with z, the region that
// holds the eye's foot; without, the lowest floor at (x, y).
Region* PlaceCamera(EditEngine& e, const EditPose& pose, Fixed eyeHeight, Fixed* objectZ) {
    const Fixed x = ToFixed(pose.x), y = ToFixed(pose.y);
    try {
        if (pose.z) {
            // The region that holds (x, y) between its floor and ceiling at the camera's foot.
            const Fixed z = FixSub(ToFixed(*pose.z), eyeHeight);
            for (std::int32_t i = 0; i < world.regions.count; ++i) {
                Region* r = world.regions.at<Region>(i);
                if (z < r->floorHeight || z >= r->ceilingHeight || !RegionHoldsPoint(r, x, y)) continue;
                *objectZ = z;
                return r;
            }
            return nullptr;
        }
        Region* r = LowestRegionAt(x, y, 0);
        if (r) *objectZ = r->floorHeight;
        return r;
    } catch (const FatalErrorException& ex) {
        if (ex.code() != ERR_NOT_FOUND) throw;
    }
    (void)e;
    return nullptr;
}

// The camera view set up for the pose; false when no zone is loaded, the size is out of
// range or the pose is in no region (the view is then the backdrop colour).
bool AimCamera(EditEngine& e, const EditPose& pose, std::int32_t width, std::int32_t height, bool overlays,
               bool* placed) {
    *placed = false;
    if (!world.zoneLoaded || width < 2 || height < 2 || width > EDIT_VIEW_MAX || height > EDIT_VIEW_MAX) return false;
    SizeViewSystem(e, width, height);
    const View* player = world.playerView;
    View& v = e.camera;
    // The camera keeps its own buffer and projection; the player's view lends it its
    // light, shading distance, eye height and (with overlays) its behaviour.
    v.shadeDistance = player ? player->shadeDistance : IntToFixed(96);
    v.lightLevel = player ? player->lightLevel : 0;
    v.eyeHeight = player ? player->eyeHeight : IntToFixed(40);
    v.handler = overlays && player ? player->handler : nullptr;
    v.handlerParam = player ? player->handlerParam : 0;
    v.handlerState0 = player ? player->handlerState0 : 0;
    v.handlerState1 = player ? player->handlerState1 : 0;
    v.handlerState2 = player ? player->handlerState2 : 0;
    v.screenX = -1;
    v.screenY = -1;
    v.width = static_cast<std::int16_t>(width);
    v.height = static_cast<std::int16_t>(height);
    v.magnify = 1;
    v.margin = 0;
    v.angleOffset = 0;
    v.pitch = static_cast<std::int16_t>(std::clamp<std::int32_t>(pose.pitch, -127, 128));
    ConfigureView(&v);

    Object& o = e.cameraObject;
    o = player && player->object ? *player->object : Object{};
    o.nextInRegion = nullptr;
    o.handler = nullptr;
    e.cameraPoint = Point{};
    o.position = &e.cameraPoint;
    e.cameraPoint.x = ToFixed(pose.x);
    e.cameraPoint.y = ToFixed(pose.y);
    o.angle = DegreesAsAngle(pose.angle);
    Fixed z = 0;
    o.region = PlaceCamera(e, pose, v.eyeHeight, &z);
    o.z = z;
    v.object = &o;
    UpdateViewRaysOf(&v);
    *placed = o.region != nullptr;
    return true;
}

void FillBackdrop(View& v) {
    // No region holds the pose: the view shows colour 0, as a screen with no zone does.
    std::memset(v.pixels, 0, static_cast<std::size_t>(v.pixelsSize));
}

void ToRgba(const std::uint8_t* indices, std::int32_t count, std::uint8_t* rgba) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* c = world.palette + 3 * indices[i];
        rgba[4 * i] = Expand6(c[0]);
        rgba[4 * i + 1] = Expand6(c[1]);
        rgba[4 * i + 2] = Expand6(c[2]);
        rgba[4 * i + 3] = 255;
    }
}

// The record's name as the source names it, from the places of the zone loaded.
const SourcePlace* PlaceOf(const EditEngine& e, const char* kind, std::int32_t index) {
    if (index < 0) return nullptr;
    const auto it = e.loadedPlaces.find(std::string(kind) + " " + std::to_string(index));
    return it == e.loadedPlaces.end() ? nullptr : &it->second;
}

std::string NameOfRecord(const EditEngine& e, const char* kind, std::int32_t index) {
    const SourcePlace* p = PlaceOf(e, kind, index);
    return p ? p->name : "";
}

// Findings as problems: each at its record's source line and name where the places know it.
std::vector<EditProblem> ProblemsOf(const std::vector<Finding>& findings, const std::string& entry,
                                    const std::string& path, const Bytes& bytes, const ZoneSourceMap& places,
                                    const ArchiveContents& contents) {
    ArchiveSourceMap map;
    EntrySources& sources = map[entry];
    sources.file = path;
    sources.hash = EntryHash(bytes);
    sources.places = places;
    std::vector<EditProblem> out;
    for (const Finding& f : findings) {
        EditProblem p;
        p.level = f.warning ? "warning" : "error";
        p.message = FindingText(f, map, contents);
        if (const auto it = places.find(f.record); it != places.end()) {
            p.line = it->second.line;
            p.name = it->second.name;
            if (p.name.empty() && !it->second.region.empty())
                p.name = it->second.region + " edge " + std::to_string(it->second.edge);
        }
        if (!f.field.empty())
            if (const auto it = places.find(f.record + "." + f.field); it != places.end()) p.line = it->second.line;
        if (p.name.empty()) p.name = f.record;
        out.push_back(std::move(p));
    }
    return out;
}

// The zone built from the text: its bytes and places, and every finding of check's rules
// (with `refusedOnly`, the engine's refusals alone, as the build stops on them).
struct Built {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    ZoneSourceMap places;
    std::vector<EditProblem> problems;
};

Built BuildAndCheck(EditEngine& e, const std::string& entry, const std::string& toml, bool refusedOnly) {
    Built b;
    const std::string path = SourcePathOf(entry);
    ZoneFile zone;
    try {
        zone = BuildZoneSource(toml, path, &b.places);
        b.bytes = WriteZoneFile(zone);
    } catch (const ToolError& ex) {
        b.problems.push_back(BuildErrorProblem(ex.what(), path));
        return b;
    } catch (const FatalErrorException& ex) {
        b.problems.push_back(BuildErrorProblem(ex.message(), path));
        return b;
    } catch (const std::exception& ex) {
        // Whatever else stops the builder is the source's problem, never the page's end.
        b.problems.push_back(BuildErrorProblem(std::string("the source does not build: ") + ex.what(), path));
        return b;
    }
    std::vector<Finding> findings;
    try {
        CheckZone(entry, zone, e.contents, e.handlers, findings);
        CheckZoneSounds(entry, zone, e.contents, findings);
    } catch (const ToolError& ex) {
        findings.push_back({false, entry, "", ex.what()});
    } catch (const FatalErrorException& ex) {
        findings.push_back({false, entry, "", Trimmed(ex.message())});
    }
    if (refusedOnly)
        std::erase_if(findings, [](const Finding& f) { return !f.refused; });
    b.problems = ProblemsOf(findings, entry, path, b.bytes, b.places, e.contents);
    b.ok = std::none_of(b.problems.begin(), b.problems.end(), [](const EditProblem& p) { return p.level == "error"; });
    return b;
}

}  // namespace

EditEngine* StartEditEngine(const std::string& archivePath, std::string* error) {
    if (current) {
        if (error) *error = "an engine is already started for editing";
        return nullptr;
    }
    std::vector<ArchiveMember> members;
    const ArchiveResult read = ReadArchiveFile(archivePath, members);
    if (!read.ok()) {
        if (error) *error = read.message;
        return nullptr;
    }
    auto e = std::make_unique<EditEngine>();
    e->archivePath = archivePath;
    for (ArchiveMember& m : members) e->contents.entries[UpperCase(m.name)] = std::move(m.data);
    EngineParts parts;
    parts.openArchive = [archivePath] {
        if (!ArchiveOpen(archivePath.c_str()))
            FatalErrorAt(ERR_NOT_FOUND, archivePath.c_str(),
                         ArchiveOpenProblem() ? ArchiveOpenProblem() : "the archive does not open");
    };
    parts.closeArchive = true;
    parts.viewWidth = BASE_SCREEN_WIDTH;
    parts.viewHeight = BASE_SCREEN_HEIGHT;
    try {
        e->scope.Start(parts);
    } catch (const FatalErrorException& ex) {
        e->scope.StopAfterFatalError();
        ArchiveClose();
        if (error) *error = Trimmed(ex.message());
        return nullptr;
    }
    e->viewWidth = BASE_SCREEN_WIDTH;
    e->viewHeight = BASE_SCREEN_HEIGHT;
    // Thumbnails before any zone is loaded: in the archive's palette when it has one alone
    // (a zone's load then sets its own).
    std::vector<std::string> palettes;
    for (const auto& [name, bytes] : e->contents.entries)
        if (name.size() > 4 && name.substr(name.size() - 4) == ".PAL") palettes.push_back(name.substr(0, name.size() - 4));
    if (palettes.size() == 1) {
        try {
            LoadPalette(palettes[0].c_str());
        } catch (const FatalErrorException&) {
            // a zone's load reports it
        }
    }
    for (std::int32_t i = 0; i < world.handlers.count; ++i) e->handlers.push_back(world.handlers.at<Handler>(i)->name);
    current = e.get();
    return e.release();
}

void StopEditEngine(EditEngine* e) {
    if (!e) return;
    if (e->camera.pixels) MemFree(e->camera.pixels);
    if (e->camera.rows) MemFree(e->camera.rows);
    e->camera.pixels = nullptr;
    e->camera.rows = nullptr;
    try {
        if (world.zoneLoaded) UnloadZone();
        e->scope.Stop();
    } catch (const FatalErrorException&) {
        e->scope.StopAfterFatalError();
    }
    ArchiveClose();
    if (current == e) current = nullptr;
    delete e;
}

EditBuild BuildEditZone(EditEngine& e, const std::string& zoneName, const std::string& toml) {
    const auto start = std::chrono::steady_clock::now();
    const std::string entry = ZoneEntryName(zoneName);
    Built b = BuildAndCheck(e, entry, toml, true);
    EditBuild result;
    result.ok = b.ok;
    result.problems = std::move(b.problems);
    if (b.ok) {
        e.builtEntry = entry;
        e.builtBytes = std::move(b.bytes);
        e.builtPlaces = std::move(b.places);
    }
    result.ms = MillisSince(start);
    return result;
}

bool LoadEditZone(EditEngine& e, std::string* error) {
    if (e.builtEntry.empty()) {
        if (error) *error = "no zone has been built";
        return false;
    }
    const std::string previousEntry = e.loadedEntry;
    const std::vector<std::uint8_t> previousBytes = e.loadedBytes;
    try {
        ArchiveHoldEntry(e.builtEntry.c_str(), e.builtBytes.data(), static_cast<std::int32_t>(e.builtBytes.size()));
        LoadZone(e.builtEntry.c_str());
    } catch (const FatalErrorException& ex) {
        if (error) *error = Trimmed(ex.message());
        // The zone loaded before goes on, from the bytes it was loaded from.
        ArchiveLetGoEntry(e.builtEntry.c_str());
        UnloadZone();
        world.zoneLoaded = false;
        e.loadedEntry.clear();
        if (!previousEntry.empty()) {
            ArchiveHoldEntry(previousEntry.c_str(), previousBytes.data(), static_cast<std::int32_t>(previousBytes.size()));
            LoadZone(previousEntry.c_str());
            e.loadedEntry = previousEntry;
        }
        return false;
    }
    if (!previousEntry.empty() && previousEntry != e.builtEntry) ArchiveLetGoEntry(previousEntry.c_str());
    e.loadedEntry = e.builtEntry;
    e.loadedBytes = e.builtBytes;
    e.loadedPlaces = e.builtPlaces;
    // The camera's copy of the player's view referred to the unloaded zone's records.
    e.camera.object = nullptr;
    e.camera.handler = nullptr;
    ForgetCameraBuffer(e);
    return true;
}

const std::vector<std::uint8_t>& EditZoneBytes(const EditEngine& e) { return e.builtBytes; }

std::string EditZoneLoaded(const EditEngine& e) { return world.zoneLoaded ? e.loadedEntry : ""; }

namespace {

// The view from the pose into the camera's own pixels: the zone drawn, or only the backdrop
// where the pose is outside every region.
bool DrawIntoCamera(EditEngine& e, const EditPose& pose, std::int32_t width, std::int32_t height,
                    const EditDrawOptions& options) {
    bool placed = false;
    if (!AimCamera(e, pose, width, height, options.overlays, &placed)) return false;
    if (placed)
        RenderDetachedView(&e.camera, -1, -1);
    else
        FillBackdrop(e.camera);
    return true;
}

}  // namespace

bool DrawEditViewIndexed(EditEngine& e, const EditPose& pose, std::int32_t width, std::int32_t height,
                         std::uint8_t* indices, const EditDrawOptions& options) {
    if (!DrawIntoCamera(e, pose, width, height, options)) return false;
    std::memcpy(indices, e.camera.pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return true;
}

bool DrawEditView(EditEngine& e, const EditPose& pose, std::int32_t width, std::int32_t height, std::uint8_t* rgba,
                  const EditDrawOptions& options) {
    if (!DrawIntoCamera(e, pose, width, height, options)) return false;
    ToRgba(e.camera.pixels, width * height, rgba);
    return true;
}

EditPick PickEditView(EditEngine& e, const EditPose& pose, std::int32_t width, std::int32_t height, std::int32_t px,
                      std::int32_t py) {
    EditPick pick;
    bool placed = false;
    if (!AimCamera(e, pose, width, height, false, &placed) || !placed) return pick;
    if (px <= 0 || py <= 0 || px >= width || py >= height) return pick;
    const Probe probe = RenderDetachedView(&e.camera, px, py);
    if (probe.kind == PROBE_OBJECT && probe.entity) {
        const auto* o = static_cast<const Object*>(probe.entity);
        pick.kind = "object";
        pick.depth = probe.depth / 65536.0;
        pick.object = RecordId(o);
        pick.objectName = NameOfRecord(e, "object", pick.object);
        if (o->region) {
            pick.region = RecordId(o->region);
            pick.regionName = NameOfRecord(e, "region", pick.region);
        }
        return pick;
    }
    if (probe.surfaceRegion) {
        pick.region = RecordId(probe.surfaceRegion);
        pick.regionName = NameOfRecord(e, "region", pick.region);
    }
    switch (probe.surface) {
        case PROBE_SURFACE_CEILING: pick.kind = "ceiling"; break;
        case PROBE_SURFACE_FLOOR: pick.kind = "floor"; break;
        case PROBE_SURFACE_SKY: pick.kind = "sky"; break;
        case PROBE_SURFACE_UPPER: pick.kind = "wall", pick.part = "upper"; break;
        case PROBE_SURFACE_MIDDLE: pick.kind = "wall", pick.part = "middle"; break;
        case PROBE_SURFACE_LOWER: pick.kind = "wall", pick.part = "lower"; break;
        default: pick.kind = "none"; break;
    }
    if (!pick.part.empty() && probe.surfaceWall) {
        pick.wall = RecordId(probe.surfaceWall);
        if (const SourcePlace* p = PlaceOf(e, "wall", pick.wall)) {
            pick.wallName = p->name;
            pick.wallRegion = p->region;
            pick.wallEdge = p->edge;
        }
    }
    pick.depth = probe.surfaceDepth / 65536.0;
    return pick;
}

std::optional<EditPose> EditStartPose(EditEngine&) {
    // The player's pose now: the start until the world has run.
    const PlayerPose p = CurrentPose();
    if (!p.known || !world.playerView) return std::nullopt;
    EditPose pose;
    pose.x = p.x / 65536.0;
    pose.y = p.y / 65536.0;
    pose.z = (static_cast<std::int64_t>(p.z) + world.playerView->eyeHeight) / 65536.0;
    long long degrees = (static_cast<long long>(p.angle) * 90 / 512) % 360;
    if (degrees < 0) degrees += 360;
    pose.angle = static_cast<double>(degrees);
    pose.pitch = p.pitch;
    return pose;
}

void PauseEdit(EditEngine& e) { e.paused = true; }
void ResumeEdit(EditEngine& e) { e.paused = false; }
bool EditPaused(const EditEngine& e) { return e.paused; }

void TickEdit(EditEngine& e) {
    if (e.paused || !world.zoneLoaded) return;
    TickWorld();
}

bool PlayEditFrom(EditEngine& e, const EditPose& pose) {
    if (!world.zoneLoaded || !world.playerView || !world.playerView->object) return false;
    Fixed z = 0;
    if (!PlaceCamera(e, pose, world.playerView->eyeHeight, &z)) return false;
    PlayerPose p;
    p.known = true;
    p.x = ToFixed(pose.x);
    p.y = ToFixed(pose.y);
    p.z = z;
    p.angle = DegreesAsAngle(pose.angle);
    p.pitch = static_cast<std::int16_t>(std::clamp<std::int32_t>(pose.pitch, -127, 128));
    if (!MovePlayer(p)) return false;
    UpdateViewRays();
    e.playing = true;
    e.paused = false;
    return true;
}

bool EditPlayFrame(EditEngine& e, std::uint32_t commands, std::int32_t width, std::int32_t height,
                   std::uint8_t* rgba) {
    if (!e.playing || !world.playerView || !world.playerView->object) return false;
    world.playerView->object->controls = commands;
    TickWorld();
    const std::optional<EditPose> pose = EditStartPose(e);
    return pose && DrawEditView(e, *pose, width, height, rgba, EditDrawOptions{true});
}

std::optional<EditPose> StopEditPlay(EditEngine& e) {
    e.playing = false;
    e.paused = true;
    if (world.playerView && world.playerView->object) world.playerView->object->controls = 0;
    return EditStartPose(e);
}

bool EditPlaying(const EditEngine& e) { return e.playing; }

std::vector<EditProblem> CheckEditZone(EditEngine& e, const std::string& zoneName, const std::string& toml) {
    return BuildAndCheck(e, ZoneEntryName(zoneName), toml, false).problems;
}

std::vector<EditTexture> EditTextures(EditEngine& e) {
    // Every name a zone's texture key may give: the textures, and the pictures a zone may
    // name as still textures (a picture without a texture of its name).
    std::map<std::string, bool> names;  // name -> still
    for (const auto& [name, bytes] : e.contents.entries) {
        if (name.size() < 5) continue;
        const std::string ext = name.substr(name.size() - 4), stem = name.substr(0, name.size() - 4);
        if (ext == ".TEX") names[stem] = false;
        if (ext == ".PIC" && !names.count(stem)) names[stem] = true;
    }
    std::vector<EditTexture> out;
    for (const auto& [name, still] : names) {
        if (name.size() >= NAME_FIELD) continue;  // no texture key can name it
        EditTexture t;
        t.name = name;
        t.still = still;
        TextureRef ref{};
        try {
            BindTextureRef(&ref, t.name.c_str());
            if (ref.picture) {
                t.width = ref.picture->width;
                t.height = ref.picture->height;
            }
        } catch (const FatalErrorException&) {
            continue;
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool EditThumbnail(EditEngine& e, const std::string& name, std::int32_t size, std::uint8_t* rgba) {
    if (size <= 0 || size > EDIT_VIEW_MAX) return false;
    // Only what the archive holds is bound: a name it lacks would leave a texture half made.
    const std::string upper = UpperCase(name);
    if (upper.empty() || upper.size() >= NAME_FIELD || (!e.contents.Find(upper + ".TEX") && !e.contents.Find(upper + ".PIC")))
        return false;
    TextureRef ref{};
    try {
        BindTextureRef(&ref, upper.c_str());
        LoadTexturePictures(&ref);
    } catch (const FatalErrorException&) {
        return false;
    }
    const Picture* pic = ref.picture;
    std::memset(rgba, 0, static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    if (!pic || !pic->pixels || pic->width <= 0 || pic->height <= 0) return false;
    const std::int32_t longer = std::max<std::int32_t>(pic->width, pic->height);
    const std::int32_t w = std::max<std::int32_t>(1, pic->width * size / longer);
    const std::int32_t h = std::max<std::int32_t>(1, pic->height * size / longer);
    const std::int32_t x0 = (size - w) / 2, y0 = (size - h) / 2;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::int32_t sx = x * pic->width / w, sy = y * pic->height / h;
            const std::uint8_t index = pic->pixels[sx * pic->height + sy];  // column by column
            if (index == 0) continue;                                        // a hole
            std::uint8_t* out = rgba + 4 * ((y0 + y) * size + x0 + x);
            ToRgba(&index, 1, out);
        }
    return true;
}
