// The automap's seen regions, keys and drawing.
#include "shell/automap.h"

#include <cstring>

#include "base/fixed.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/bindings.h"
#include "shell/controls.h"
#include "shell/level.h"
#include "shell/overlay.h"
#include "world/fixmath.h"
#include "world/memory.h"
#include "world/zone.h"

namespace {

// Keeps which regions of the loaded zone have been seen and draws their walls as a plan centred on
// the player. The key poll changes the shown flag and the zoom; NoteSeenRegions marks regions
// whether or not the map is shown, and DrawAutomap reads both. The marks are stored by region
// record id but exported and restored by region index. Functions that read or add marks first
// compare the zone load count, so marks of an earlier load are dropped on the next use.
constexpr std::int32_t ZOOM_MIN = 4;
constexpr std::int32_t ZOOM_MAX = 256;
constexpr std::int32_t ZOOM_START = 16;

struct Automap {
    bool shown = false;
    PressLatch toggle, zoomIn, zoomOut;
    std::int32_t zoom = ZOOM_START;
    std::vector<std::uint8_t> seen;  // by region record id
    std::int64_t zone = -1;          // the zone load they were seen in
} automap;

// The seen bits are of the zone loaded last: a new load forgets them.
void FollowZone() {
    if (automap.zone == ZoneLoads()) return;
    automap.zone = ZoneLoads();
    automap.seen.clear();
}

// A null handler matches nothing. The comparison is bounded by the size of the name field, so a
// name that fills it needs no terminator.
bool NamedOneOf(const Handler* handler, std::initializer_list<const char*> names) {
    if (!handler) return false;
    for (const char* name : names)
        if (std::strncmp(handler->name, name, sizeof handler->name) == 0) return true;
    return false;
}

bool IsDoor(const Region* r) { return NamedOneOf(r->handler, {"RTCDOR1", "RTDOR2"}); }
bool IsLift(const Region* r) { return NamedOneOf(r->handler, {"RFUP1"}); }
bool IsDoorWall(const Wall* w) { return NamedOneOf(w->handler, {"WTDOR2"}); }

struct MapView {
    Fixed centreX, centreY;
    std::int32_t midX, midY, scale;  // screen pixels per 64 units
    std::int32_t X(Fixed x) const {
        // The product is widened to 64 bits before the division. At scale 16 a point 128 units
        // east of the centre lands 128 * 16 / 64 = 32 pixels right of midX.
        return midX + static_cast<std::int32_t>((std::int64_t{x - centreX} * scale) / (64LL << 16));
    }
    std::int32_t Y(Fixed y) const {
        // Subtracted because screen rows grow downward while +y is up on the map.
        return midY - static_cast<std::int32_t>((std::int64_t{y - centreY} * scale) / (64LL << 16));
    }
};

OverlayColour WallColour(const Wall* wall, const Region* region) {
    const Region* other = wall->front == region ? wall->back : wall->front;
    // Doors are tested before lifts, so a wall between a door and a lift gets the door colour.
    // Without either, a wall with no region behind it is Bright and an opening is Dim.
    if (IsDoorWall(wall) || IsDoor(region) || (other && IsDoor(other))) return OverlayColour::Accent;
    if (IsLift(region) || (other && IsLift(other))) return OverlayColour::Green;
    return other ? OverlayColour::Dim : OverlayColour::Bright;
}

void Line(const MapView& m, Fixed x0, Fixed y0, Fixed x1, Fixed y1, OverlayColour c) {
    const std::int32_t ax = m.X(x0), ay = m.Y(y0), bx = m.X(x1), by = m.Y(y1);
    const std::int32_t w = Screen.width, h = Screen.height;
    // Drops a line whose ends both lie beyond the same screen edge; one that may cross the screen
    // goes on.
    if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= w && bx >= w) || (ay >= h && by >= h)) return;
    // Far off-screen ends are left to the line's own guard: clamp them to a sane range.
    auto clamp = [](std::int32_t v) { return v < -8192 ? -8192 : v > 8192 ? 8192 : v; };
    OverlayLinePixels(clamp(ax), clamp(ay), clamp(bx), clamp(by), c);
}

}  // namespace

void PollAutomapKeys() {
    if (automap.toggle.Pressed(ActionHeld(Action::Automap))) automap.shown = !automap.shown;
    // Both zoom latches are polled even while the map is hidden, so a key already held when it
    // opens does not count as a new press.
    const bool in = automap.zoomIn.Pressed(ActionHeld(Action::AutomapZoomIn));
    const bool out = automap.zoomOut.Pressed(ActionHeld(Action::AutomapZoomOut));
    if (!automap.shown) return;
    // Doubling and halving from 16 lands exactly on the limits: four steps in reach 256, two steps
    // out reach 4.
    if (in && automap.zoom < ZOOM_MAX) automap.zoom *= 2;
    if (out && automap.zoom > ZOOM_MIN) automap.zoom /= 2;
}

bool AutomapShown() { return automap.shown; }
void ShowAutomap(bool shown) { automap.shown = shown; }
void ResetAutomap() { automap = Automap{}; }
std::int32_t AutomapZoom() { return automap.zoom; }

void NoteSeenRegions() {
    FollowZone();
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        const Region* region = world.regions.at<Region>(i);
        if (!PlayerViewVisited(region)) continue;
        const auto id = static_cast<std::size_t>(RecordId(region));
        // Grows to the highest id seen so far: a first mark for id 5 makes six entries, the first
        // five zero.
        if (automap.seen.size() <= id) automap.seen.resize(id + 1, 0);
        automap.seen[id] = 1;
    }
}

bool RegionSeen(const Region* region) {
    FollowZone();
    const auto id = static_cast<std::size_t>(RecordId(region));
    // An id past the end has not been marked yet, so it counts as unseen.
    return id < automap.seen.size() && automap.seen[id] != 0;
}

void ForgetSeenRegions() {
    automap.seen.clear();
    // Taking the current load count keeps the next FollowZone from clearing marks set after this
    // call, which SetSeenRegionBits relies on.
    automap.zone = ZoneLoads();
}

std::vector<std::uint8_t> SeenRegionBits() {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(world.regions.count), 0);
    for (std::int32_t i = 0; i < world.regions.count; ++i)
        bits[static_cast<std::size_t>(i)] = RegionSeen(world.regions.at<Region>(i)) ? 1 : 0;
    return bits;
}

void SetSeenRegionBits(const std::vector<std::uint8_t>& bits) {
    ForgetSeenRegions();
    // Call this after the zone has loaded, since a later load drops the marks. Surplus bits are
    // ignored, and regions beyond a short vector stay unseen.
    for (std::int32_t i = 0; i < world.regions.count && static_cast<std::size_t>(i) < bits.size(); ++i) {
        if (!bits[static_cast<std::size_t>(i)]) continue;
        const auto id = static_cast<std::size_t>(RecordId(world.regions.at<Region>(i)));
        if (automap.seen.size() <= id) automap.seen.resize(id + 1, 0);
        automap.seen[id] = 1;
    }
}

void DrawAutomap() {
    if (!automap.shown || !graphicsMode || !Screen.pixels) return;
    const Object* player = world.playerView ? world.playerView->object : nullptr;
    if (!player || !player->position) return;
    BeginOverlay();
    if (!OverlayActive()) return;
    // The backdrop goes down first so that the walls and the arrow lie over it.
    OverlayBox(0, 0, 320, 200, OverlayColour::Dark);
    const MapView m{player->position->x, player->position->y, Screen.width / 2, Screen.height / 2,
                    automap.zoom * ScreenScale()};
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        const Region* region = world.regions.at<Region>(i);
        if (!RegionSeen(region) || !region->walls) continue;
        for (std::int32_t k = 0; k < region->wallCount; ++k) {
            const Wall* wall = region->walls[k];
            if (!wall || !wall->start || !wall->end) continue;
            Line(m, wall->start->x, wall->start->y, wall->end->x, wall->end->y, WallColour(wall, region));
        }
    }
    // The player: an arrow along the heading, its length fixed on the screen.
    const std::int32_t n = ScreenScale();
    const std::int32_t len = 6 * n;
    const std::int32_t a = player->angle;
    auto from = [](std::int32_t x0, std::int32_t y0, std::int32_t angle, std::int32_t length, std::int32_t& x,
                   std::int32_t& y) {
        // Sine and cosine carry 16 fraction bits, hence the shift. Angle 0 points right and 512, a
        // quarter turn, points up.
        x = x0 + static_cast<std::int32_t>((std::int64_t{FixCos(angle)} * length) >> 16);
        y = y0 - static_cast<std::int32_t>((std::int64_t{FixSin(angle)} * length) >> 16);
    };
    std::int32_t fx = 0, fy = 0, bx = 0, by = 0, lx = 0, ly = 0, rx = 0, ry = 0;
    from(m.midX, m.midY, a, len, fx, fy);
    // 1024 is half a turn, so the tail lies opposite the tip. The two barbs start at the tip and
    // point back, 170 units (about 30 degrees) either side of the shaft.
    from(m.midX, m.midY, a + 1024, len, bx, by);
    from(fx, fy, a + 1024 - 170, len / 2 + 1, lx, ly);
    from(fx, fy, a + 1024 + 170, len / 2 + 1, rx, ry);
    OverlayLinePixels(bx, by, fx, fy, OverlayColour::Warning);
    OverlayLinePixels(fx, fy, lx, ly, OverlayColour::Warning);
    OverlayLinePixels(fx, fy, rx, ry, OverlayColour::Warning);
}
