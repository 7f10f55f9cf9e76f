// The demo's input scripts played in-process, frame by frame, with the frame loop of the
// headless program: what the doors, the lift, the movable wall and the shots do at each
// frame shows that the tour really opens, rides, pushes and fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/maintenance.h"
#include "base/fatal.h"
#include "fixtures/scratch.h"
#include "fixtures/play_script.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/gameline.h"
#include "shell/inputfeed.h"
#include "shell/options.h"
#include "shell/script.h"
#include "shell/timing.h"
#include "sim/behaviour_blocks.h"
#include "world/events.h"
#include "world/memory.h"
#include "world/zone.h"
#include "zavtool/zone_file.h"

namespace {


std::string HandlerName(const Handler* h) { return h ? std::string(h->name) : std::string(); }

Bytes ArchiveEntry(const std::string& name, const std::string& archive = kArchive) {
    std::vector<ArchiveMember> members;
    if (!ReadArchiveFile(archive, members).ok()) return {};
    for (const ArchiveMember& m : members)
        if (m.name == name) return m.data;
    return {};
}

// A door seen frame by frame: its moving height (or the travelling point's offset along
// its track, for a sliding door) against the values of its open and closed positions.
struct Door {
    std::string what;
    std::function<Fixed()> position;
    Fixed open = 0, closed = 0;
    std::int64_t openedAt = -1;  // first frame at the open position
    bool movedSinceOpen = false;
    Fixed last = 0;

    void See(std::int64_t frame) {
        last = position();
        if (last == open && openedAt < 0) openedAt = frame;
        if (openedAt >= 0 && last != open) movedSinceOpen = true;
    }
};

// The doors of the loaded zone, with their ends from the zone's own records: regions bound
// to "RTCDOR1" (by the ceiling height) and "RTDOR2" (by the floor height), and walls bound
// to "WTDOR2" (by where the start point is on its track).
std::vector<Door> FindDoors(const ZoneFile& file) {
    std::vector<Door> doors;
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        Region* r = world.regions.at<Region>(i);
        const std::string handler = HandlerName(r->handler);
        if (handler != "RTCDOR1" && handler != "RTDOR2") continue;
        EXPECT_EQ(file.regions.at(static_cast<std::size_t>(i)).handler.text(), handler) << "region " << i;
        const ZoneRegion& source = file.regions.at(static_cast<std::size_t>(i));
        Door d;
        d.what = handler + " region " + std::to_string(i);
        if (handler == "RTCDOR1") {
            d.position = [r] { return r->ceilingHeight; };
            d.open = IntToFixed(source.ceilingHeight);
            d.closed = IntToFixed(source.floorHeight);
        } else {
            // The halves part from the middle; the lower one stops at the floor.
            d.position = [r] { return r->floorHeight; };
            d.open = IntToFixed(source.floorHeight);
            d.closed = IntToFixed((source.floorHeight + source.ceilingHeight) / 2);
        }
        doors.push_back(d);
    }
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        Wall* w = world.walls.at<Wall>(i);
        if (HandlerName(w->handler) != "WTDOR2") continue;
        Point* p = w->start;
        EXPECT_NE(p->track, nullptr) << "WTDOR2 wall " << i << " has no track";
        if (!p->track) continue;
        const Track& t = *p->track;
        const std::int32_t last = t.stepCount - 1;
        const Fixed homeX = p->x, homeY = p->y;  // at step 0 when loaded
        Door d;
        d.what = "WTDOR2 wall " + std::to_string(i);
        // 1 at the track's far end (open), 0 at home (shut), 2 on the way.
        const Fixed endX = IntToFixed(t.stepDx[last]), endY = IntToFixed(t.stepDy[last]);
        d.position = [p, homeX, homeY, endX, endY] {
            return (p->x - homeX == endX && p->y - homeY == endY) ? 1 : (p->x == homeX && p->y == homeY) ? 0 : 2;
        };
        d.open = 1;
        d.closed = 0;
        doors.push_back(d);
    }
    return doors;
}

void ExpectDoorsOpened(const std::vector<Door>& doors) {
    for (const Door& d : doors) {
        SCOPED_TRACE(d.what);
        EXPECT_GE(d.openedAt, 0) << "the script never opens this door";
        if (d.movedSinceOpen) {
            EXPECT_EQ(d.last, d.closed) << "it began to close again but was left between its ends";
        }
    }
}

std::string ScriptText(const char* file, const std::string& demos = std::string(ZAV_SOURCE_DIR) + "/content/demos/") {
    const Bytes b = ReadBytes(demos + file);
    return std::string(b.begin(), b.end());
}

struct Shot {
    std::int64_t firstSeen = -1;
    std::int64_t explodedAt = -1;
    std::int64_t removedAt = -1;
};

// The tour of the second baseline, which shows every feature of the engine in one zone.
TEST(DemoTour, OpensEveryDoorRidesTheLiftPushesTheWallAndFires) {
    if (!std::filesystem::exists(kBaseline2Archive)) GTEST_SKIP() << "no baseline2/BASELINE2.DAT in " << ZAV_BINARY_DIR;
    const ZoneFile file = ReadZoneFile(ArchiveEntry("ZAV.ZON", kBaseline2Archive), "ZAV.ZON");

    std::vector<Door> doors;
    Region* lift = nullptr;
    Fixed liftLow = 0, liftHigh = 0;
    Fixed rideStartZ = 0, bestRide = 0;  // the player's rise during one stay in the lift
    bool inLift = false;
    struct Moving {
        Point* point;
        Fixed x, y;
    };
    std::vector<Moving> movable;
    bool wallMoved = false;
    Object* player = nullptr;
    std::vector<Shot> shots;                // projectiles fired by the player, in order
    std::map<Object*, std::size_t> flying;  // the records of those still there (records are reused)
    std::vector<std::int16_t> lightAtStart, lightAtEnd;
    bool helpShown = false, helpAtEnd = false;

    const std::int64_t frames = PlayScript("ZAV.ZON", ScriptText("tour.txt", kBaseline2Demos), [&](std::int64_t frame) {
        if (frame < 0) {
            player = world.playerView->object;
            doors = FindDoors(file);
            for (std::int32_t i = 0; i < world.regions.count; ++i) {
                Region* r = world.regions.at<Region>(i);
                lightAtStart.push_back(r->lightAdjust);
                if (HandlerName(r->handler) != "RFUP1") continue;
                EXPECT_EQ(lift, nullptr) << "a second lift";
                lift = r;
                liftLow = IntToFixed(file.regions.at(static_cast<std::size_t>(i)).floorHeight);
                liftHigh = liftLow;
            }
            for (std::int32_t i = 0; i < world.walls.count; ++i) {
                Wall* w = world.walls.at<Wall>(i);
                if (!(w->flags & WALL_MOVABLE)) continue;
                for (Point* p : {w->start, w->end}) movable.push_back({p, p->x, p->y});
            }
            return;
        }
        for (Door& d : doors) d.See(frame);
        helpShown = helpShown || viewBehaviours.showHelp;
        helpAtEnd = viewBehaviours.showHelp;
        if (lift) {
            liftHigh = std::max(liftHigh, lift->floorHeight);
            const bool inside = player->region == lift;
            if (inside && !inLift) rideStartZ = player->z;
            if (inside) bestRide = std::max(bestRide, player->z - rideStartZ);
            inLift = inside;
        }
        for (const Moving& m : movable) wallMoved = wallMoved || m.point->x != m.x || m.point->y != m.y;
        std::set<Object*> live;
        for (std::int32_t i = 0; i < world.objects.count; ++i) {
            Object* o = world.objects.at<Object>(i);
            if (HandlerName(o->handler) != "OPROJ" || ObjectOfHandle(ProjectileBlock{*o}.Shooter()) != player) continue;
            live.insert(o);
            if (!flying.count(o)) {
                flying[o] = shots.size();
                shots.push_back(Shot{frame, -1, -1});
            }
            Shot& s = shots[flying[o]];
            if (o->handlerState2 != 0 && s.explodedAt < 0) s.explodedAt = frame;
        }
        for (auto it = flying.begin(); it != flying.end();) {
            if (live.count(it->first)) {
                ++it;
                continue;
            }
            shots[it->second].removedAt = frame;
            it = flying.erase(it);
        }
        lightAtEnd.clear();
        for (std::int32_t i = 0; i < world.regions.count; ++i)
            lightAtEnd.push_back(world.regions.at<Region>(i)->lightAdjust);
    }, 35, kBaseline2Archive);
    EXPECT_GT(frames, 1000) << "the tour ended early";
    EXPECT_TRUE(controls.quitRequested) << "the tour never pressed Esc";

    ASSERT_FALSE(doors.empty()) << "ZAV.ZON has no doors";
    std::set<std::string> kinds;
    for (const Door& d : doors) kinds.insert(d.what.substr(0, d.what.find(' ')));
    EXPECT_EQ(kinds, (std::set<std::string>{"RTCDOR1", "RTDOR2", "WTDOR2"}));
    ExpectDoorsOpened(doors);

    ASSERT_NE(lift, nullptr) << "ZAV.ZON has no lift";
    EXPECT_GE(liftHigh - liftLow, IntToFixed(64)) << "the lift never rose";
    EXPECT_GE(bestRide, (liftHigh - liftLow) / 2) << "the player never rode the lift up (rose " << bestRide / 65536.0
                                                  << " of " << (liftHigh - liftLow) / 65536.0 << " units while inside)";

    EXPECT_FALSE(movable.empty()) << "ZAV.ZON has no movable wall";
    EXPECT_TRUE(wallMoved) << "the script never pushes the movable wall";

    std::int32_t burst = 0;
    for (const Shot& s : shots) {
        SCOPED_TRACE(testing::Message() << "shot first seen at frame " << s.firstSeen);
        EXPECT_GE(s.removedAt, 0) << "still in flight or exploding when the tour ended";
        if (s.explodedAt >= 0 && s.removedAt > s.explodedAt) ++burst;
    }
    EXPECT_FALSE(shots.empty()) << "the script never fires";
    EXPECT_GE(burst, 1) << "no shot exploded and was removed";
    // Every burst gave its region's light back.
    EXPECT_EQ(lightAtEnd, lightAtStart);

    EXPECT_TRUE(helpShown) << "the script never shows the help screen";
    EXPECT_FALSE(helpAtEnd) << "the script leaves the help screen on";
}

// The second zone: its doors open, and the views the player carries (its own and the rear
// camera screen) draw a changing picture; the bezel round the rear screen stays still.
// A listener after each frame reads the tick's events (the second baseline's tour, which
// shows every feature of the engine in one zone): the tour's doors start and stop, the
// lift turns, the panels trigger, shots are fired and explode, the wall is pushed, the
// player passes from region to region and lands after falls. Each event names a live entity of its kind.
TEST(DemoTour, TheTourRecordsWhatHappensAsEvents) {
    std::map<EventKind, int> seen;
    bool named = true;
    std::string badEvent;
    PlayScript("ZAV.ZON", ScriptText("tour.txt", kBaseline2Demos), [&](std::int64_t frame) {
        if (frame < 0) return;
        for (const WorldEvent& e : TickEvents()) {
            ++seen[e.kind];
            const EntityTable* table = e.entityKind == EntityKind::Region   ? &world.regions
                                       : e.entityKind == EntityKind::Wall   ? &world.walls
                                       : e.entityKind == EntityKind::Object ? &world.objects
                                                                            : nullptr;
            if (!table || e.entity < 0 || e.entity >= table->count) {
                named = false;
                badEvent = std::to_string(static_cast<int>(e.kind)) + " at frame " + std::to_string(frame);
            }
        }
    }, 35, kBaseline2Archive);
    EXPECT_TRUE(named) << badEvent;
    for (const EventKind kind : {EventKind::DoorStart, EventKind::DoorStop, EventKind::LiftStart, EventKind::LiftStop,
                                 EventKind::PanelTrigger, EventKind::Shot, EventKind::Hit, EventKind::Explosion,
                                 EventKind::WallStart, EventKind::EnterRegion, EventKind::Land})
        EXPECT_GT(seen[kind], 0) << "no event of kind " << static_cast<int>(kind);
    EXPECT_EQ(seen[EventKind::Hit], seen[EventKind::Explosion]);
    EXPECT_GE(seen[EventKind::DoorStart], seen[EventKind::DoorStop]);
}

TEST(DemoTour, DoorZoneOpensItsDoorsAndDrawsBothViews) {
    if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
    const ZoneFile file = ReadZoneFile(ArchiveEntry("DOOR3.ZON"), "DOOR3.ZON");
    std::vector<Door> doors;
    struct Seen {
        View* view;  // while the zone is loaded
        std::int16_t x, y;
        std::set<std::uint64_t> pictures;  // hashes of the view's picture, frame by frame
        std::size_t mostColours = 0;
        bool carriedByPlayer = false;
    };
    std::vector<Seen> onScreen;
    PlayScript("DOOR3.ZON", ScriptText("door3.txt"), [&](std::int64_t frame) {
        if (frame < 0) {
            doors = FindDoors(file);
            for (std::int32_t i = 0; i < world.views.count; ++i) {
                View* v = world.views.at<View>(i);
                if (v->screenX >= 0)
                    onScreen.push_back({v, v->screenX, v->screenY, {}, 0, v->object == world.playerView->object});
            }
            return;
        }
        for (Door& d : doors) d.See(frame);
        for (Seen& s : onScreen) {
            std::uint64_t hash = 1469598103934665603ull;
            std::set<std::uint8_t> colours;
            for (std::int32_t r = 0; r < s.view->height; ++r)
                for (std::int32_t c = 0; c < s.view->width; ++c) {
                    const std::uint8_t pixel = s.view->rows[r][c];
                    hash = (hash ^ pixel) * 1099511628211ull;
                    colours.insert(pixel);
                }
            s.pictures.insert(hash);
            s.mostColours = std::max(s.mostColours, colours.size());
        }
    });
    EXPECT_TRUE(controls.quitRequested) << "the script never pressed Esc";
    std::set<std::string> kinds;
    for (const Door& d : doors) kinds.insert(d.what.substr(0, d.what.find(' ')));
    EXPECT_EQ(kinds, (std::set<std::string>{"RTCDOR1", "RTDOR2", "WTDOR2"}));
    ExpectDoorsOpened(doors);
    // The player's view, the rear camera screen and the bezel round it.
    ASSERT_EQ(onScreen.size(), 3u) << "DOOR3.ZON should show three views at once";
    std::size_t moving = 0;
    for (const Seen& s : onScreen) {
        SCOPED_TRACE(testing::Message() << "view at " << s.x << "," << s.y);
        EXPECT_GE(s.pictures.size(), 1u);
        if (!s.carriedByPlayer) {
            // The bezel: a still frame, never empty.
            EXPECT_GE(s.mostColours, 2u) << "the bezel draws nothing";
            continue;
        }
        ++moving;
        EXPECT_GE(s.mostColours, 16u) << "the view never shows a picture";
        EXPECT_GE(s.pictures.size(), 100u) << "the view's picture hardly changes as the player walks";
    }
    EXPECT_EQ(moving, 2u) << "the player's view and the rear camera screen";
}

}  // namespace

// The demo's tour plays the game through: every crystal of ZAV.ZON found, the gate opened
// by the last of them, the exit to DOOR3.ZON, its crystal, and the finish, with the counts
// carried across the zone change; the guard behind the gate is shot down on the way.
TEST(DemoGame, TheTourFindsEveryCrystalAndReachesTheFinish) {
    if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
    struct Zone {
        int frames = 0;
        int pickups = 0;  // events
        int most = 0;     // pickups found at most
        bool gateOpened = false;
        bool guardDown = false;
    };
    Zone zav, door3;
    std::int64_t finishedAt = -1, changedAt = -1;
    GameCount atFinish;
    PlayScript("ZAV.ZON", ScriptText("tour.txt"), [&](std::int64_t frame) {
        Region* gate = nullptr;
        bool finish = false;
        for (std::int32_t i = 0; i < world.regions.count; ++i) {
            Region* r = world.regions.at<Region>(i);
            const std::string h = HandlerName(r->handler);
            if (h == "RGATE") gate = r;
            if (h == "REXIT" && ExitBlock{*r}.Destination() == 0) finish = true;
        }
        ASSERT_TRUE(gate || finish) << "frame " << frame << ": neither zone of the game";
        Zone& z = gate ? zav : door3;
        if (!gate && changedAt < 0) changedAt = frame;
        ++z.frames;
        z.most = std::max(z.most, world.pickupsFound);
        if (gate && gate->ceilingHeight > gate->floorHeight) z.gateOpened = true;
        for (std::int32_t i = 0; i < world.objects.count; ++i) {
            const Object* o = world.objects.at<Object>(i);
            if (HandlerName(o->handler) == "OSWALK" && !(o->flags & OBJ_SOLID)) z.guardDown = true;
        }
        if (frame < 0) return;
        for (const WorldEvent& e : TickEvents()) z.pickups += e.kind == EventKind::Pickup;
        if (GameFinished() && finishedAt < 0) {
            finishedAt = frame;
            atFinish = CountedSoFar();
        }
    });
    EXPECT_EQ(zav.most, 5) << "every crystal of ZAV.ZON";
    EXPECT_EQ(zav.pickups, 5);
    EXPECT_TRUE(zav.gateOpened) << "the gate never opened";
    EXPECT_TRUE(zav.guardDown) << "the guard was never shot down";
    EXPECT_GT(changedAt, 0) << "the exit never led to DOOR3.ZON";
    EXPECT_EQ(door3.most, 1);
    EXPECT_EQ(door3.pickups, 1);
    EXPECT_GT(finishedAt, changedAt) << "the finish was never reached";
    EXPECT_EQ(atFinish.found, 6);
    EXPECT_EQ(atFinish.total, 6);
    EXPECT_GT(PlayedSeconds(), 60);
    EXPECT_TRUE(controls.quitRequested) << "the tour never pressed Esc";
}
