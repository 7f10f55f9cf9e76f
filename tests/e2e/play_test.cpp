// The demo played as a tester plays it, in-process on ZAV.DAT: the player stands in each
// door as it closes and walks out to either side; stands against each trigger panel for
// ten seconds; taps and holds the run key while turning; taps Left Shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/program.h"
#include "shell/timing.h"
#include "sim/movement.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"

namespace {

constexpr int FPS = 35;

std::string HandlerName(const Handler* h) { return h ? std::string(h->name) : std::string(); }

struct DemoPlay : ::testing::Test {
    const std::string archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
    std::optional<EngineScope> engine;
    Object* player = nullptr;

    void SetUp() override {
        if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no ZAV.DAT in the build tree";
        EngineParts parts;
        parts.openArchive = [this] { ASSERT_EQ(ArchiveOpen(archive.c_str()), 1); };
        parts.graphicsMode = true;
        engine.emplace(std::move(parts));
    }

    void TearDown() override {
        if (!engine) return;
        std::memset(keyState, 0, sizeof keyState);
        engine.reset();
    }

    void Load(const std::string& zone) {
        std::memset(keyState, 0, sizeof keyState);
        ResetControlState();
        LoadZone(zone.c_str());
        SetFrameRate(FPS * FIX_ONE);
        player = world.playerView->object;
    }

    // One frame as the frame loop plays it: the controls, then the world's tick.
    void Frame() {
        ReadControls();
        TickWorld();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    void Place(Fixed x, Fixed y, Region* region) {
        UnlinkObject(player);
        player->position->x = x;
        player->position->y = y;
        player->z = region->floorHeight;
        player->velocity = MotionVector{};
        LinkObject(player, region);
    }

    void Face(Fixed x, Fixed y) {
        const double a = std::atan2(double(y - player->position->y), double(x - player->position->x));
        player->angle = static_cast<Angle>(std::lround(a * 1024 / M_PI));
    }
};

struct Spot {
    Fixed x, y;
};

// The middle of a region's outline.
Spot Centre(const Region* r) {
    std::int64_t x = 0, y = 0;
    for (std::int32_t i = 0; i < r->wallCount; ++i) {
        x += r->walls[i]->start->x + std::int64_t{r->walls[i]->end->x};
        y += r->walls[i]->start->y + std::int64_t{r->walls[i]->end->y};
    }
    const std::int64_t n = 2 * std::int64_t{r->wallCount};
    return {static_cast<Fixed>(x / n), static_cast<Fixed>(y / n)};
}

// A point `distance` beyond the middle of the wall, on the side away from `from`.
Spot Beyond(const Wall* w, Spot from, std::int32_t distance) {
    const double mx = (double(w->start->x) + w->end->x) / 2, my = (double(w->start->y) + w->end->y) / 2;
    double nx = -(double(w->end->y) - w->start->y), ny = double(w->end->x) - w->start->x;
    const double length = std::hypot(nx, ny);
    nx /= length;
    ny /= length;
    if ((mx - from.x) * nx + (my - from.y) * ny < 0) nx = -nx, ny = -ny;
    return {static_cast<Fixed>(mx + nx * distance * 65536), static_cast<Fixed>(my + ny * distance * 65536)};
}

bool Open(const Region* r) { return r->floorHeight < r->ceilingHeight; }

// A door of the loaded zone: the region the player stands in while it closes, how to open
// and close it, and whether it is closed and at rest.
struct DemoDoor {
    std::string what;
    Region* stand = nullptr;  // the door's region, or the doorway of a sliding door
    std::int16_t tag = -1;
    Region* region = nullptr;  // a region door
    Wall* wall = nullptr;      // a sliding door's moving edge
    Fixed homeX = 0, homeY = 0;

    bool Moving() const { return (region ? region->handlerState2 : wall->handlerState2) != 0; }
    bool Closed() const {
        if (region) return region->floorHeight == region->ceilingHeight;
        return wall->start->x == homeX && wall->start->y == homeY;
    }
    void Trigger() const {
        if (region)
            region->handler->function(region, MSG_TRIGGER, nullptr);
        else
            wall->handler->function(wall, MSG_TRIGGER, nullptr);
    }
};

std::vector<DemoDoor> Doors() {
    std::vector<DemoDoor> doors;
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        Region* r = world.regions.at<Region>(i);
        const std::string h = HandlerName(r->handler);
        if (h != "RTCDOR1" && h != "RTDOR2") continue;
        DemoDoor d;
        d.what = h + " region " + std::to_string(i);
        d.region = d.stand = r;
        doors.push_back(d);
    }
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        Wall* w = world.walls.at<Wall>(i);
        if (HandlerName(w->handler) != "WTDOR2") continue;
        DemoDoor d;
        d.what = "WTDOR2 wall " + std::to_string(i);
        d.wall = w;
        d.homeX = w->start->x;
        d.homeY = w->start->y;
        d.stand = w->front && Open(w->front) ? w->front : w->back;
        doors.push_back(d);
    }
    return doors;
}

// The walls of a region through which a player could walk out of it: openings whose
// other side is open.
std::vector<Wall*> WaysOut(const Region* r) {
    std::vector<Wall*> ways;
    for (std::int32_t i = 0; i < r->wallCount; ++i) {
        Wall* w = r->walls[i];
        if ((w->flags & WALL_NO_PASSAGE) || !w->back || HandlerName(w->handler) == "WTDOR2") continue;
        const Region* other = w->front == r ? w->back : w->front;
        if (other != r && Open(other)) ways.push_back(w);
    }
    return ways;
}

TEST_F(DemoPlay, PlayerInEachClosingDoorIsNeverTrappedAndWalksOutEitherWay) {
    for (const std::string zone : {"ZAV.ZON", "DOOR3.ZON"}) {
        Load(zone);
        const std::size_t doorCount = Doors().size();
        EXPECT_EQ(doorCount, 3u) << zone;
        for (std::size_t k = 0; k < doorCount; ++k) {
            Load(zone);
            const DemoDoor first = Doors()[k];
            // The ways out of the doorway, with the door open.
            first.Trigger();
            for (int f = 0; f < 10 * FPS && first.Moving(); ++f) Frame();
            const std::size_t ways = WaysOut(first.stand).size();
            ASSERT_GE(ways, 2u) << zone << " " << first.what;
            for (std::size_t way = 0; way < ways; ++way) {
                SCOPED_TRACE(testing::Message() << zone << " " << first.what << ", way out " << way);
                Load(zone);
                const DemoDoor door = Doors()[k];
                door.Trigger();
                for (int f = 0; f < 10 * FPS && door.Moving(); ++f) Frame();
                ASSERT_FALSE(door.Moving());
                ASSERT_FALSE(door.Closed());
                const Spot centre = Centre(door.stand);
                Place(centre.x, centre.y, door.stand);
                door.Trigger();  // it closes on the player
                for (int f = 0; f < 3 * FPS; ++f) {
                    Frame();
                    ASSERT_EQ(player->region, door.stand) << "frame " << f;
                    ASSERT_GE(player->z, door.stand->floorHeight) << "frame " << f;
                    ASSERT_LT(std::int64_t{player->z} + player->height, door.stand->ceilingHeight) << "frame " << f;
                    ASSERT_TRUE(RegionHoldsPoint(door.stand, player->position->x, player->position->y))
                        << "frame " << f;
                }
                EXPECT_TRUE(door.Moving()) << "the door holds while the player stands in it";

                const Wall* out = WaysOut(door.stand)[way];
                const Region* beyond = out->front == door.stand ? out->back : out->front;
                const Spot target = Beyond(out, centre, 64);
                keyState[KEY_UP] = 1;
                for (int f = 0; f < 4 * FPS && player->region != beyond; ++f) {
                    Face(target.x, target.y);
                    Frame();
                }
                keyState[KEY_UP] = 0;
                EXPECT_EQ(player->region, beyond) << "the player could not walk out";
                for (int f = 0; f < 10 * FPS && door.Moving(); ++f) Frame();
                EXPECT_TRUE(door.Closed()) << "the door closes once the player has left";
            }
        }
    }
}

// A trigger panel: a wall without passage between a room and a closed niche behind it.
// Its pulsing switch (the lowest byte of its state) flips on each trigger.
struct Panel {
    Wall* wall;
    Region* room;
    Region* niche;
};

std::int64_t Extent(const Region* r) {
    std::int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
    for (std::int32_t i = 0; i < r->wallCount; ++i)
        for (const Point* p : {r->walls[i]->start, r->walls[i]->end}) {
            x0 = std::min<std::int64_t>(x0, p->x >> 16), x1 = std::max<std::int64_t>(x1, p->x >> 16);
            y0 = std::min<std::int64_t>(y0, p->y >> 16), y1 = std::max<std::int64_t>(y1, p->y >> 16);
        }
    return (x1 - x0) * (y1 - y0);
}

std::vector<Panel> Panels() {
    std::vector<Panel> panels;
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        Wall* w = world.walls.at<Wall>(i);
        if (HandlerName(w->handler) != "WTAGLI") continue;
        Panel p{w, w->front, w->back};
        if (p.niche && Extent(p.niche) > Extent(p.room)) std::swap(p.room, p.niche);
        panels.push_back(p);
    }
    return panels;
}

// The player walks up to each panel (at its middle, or a quarter from either end where a
// wall's corner keeps him from the middle) and stands against it for ten seconds.
TEST_F(DemoPlay, StandingAtEachPanelForTenSecondsTogglesItOnce) {
    for (const std::string zone : {"ZAV.ZON", "DOOR3.ZON"}) {
        Load(zone);
        const std::size_t panelCount = Panels().size();
        EXPECT_GE(panelCount, 4u) << zone;
        for (std::size_t k = 0; k < panelCount; ++k) {
            int toggles = 0;
            for (const int quarter : {2, 1, 3}) {
                Load(zone);
                const Panel panel = Panels()[k];
                SCOPED_TRACE(testing::Message()
                             << zone << " panel from (" << (panel.wall->start->x >> 16) << ", "
                             << (panel.wall->start->y >> 16) << ") to (" << (panel.wall->end->x >> 16) << ", "
                             << (panel.wall->end->y >> 16) << ")");
                const Spot behind = panel.niche ? Centre(panel.niche) : Centre(panel.room);
                const Spot at{
                    static_cast<Fixed>(panel.wall->start->x +
                                       (std::int64_t{panel.wall->end->x} - panel.wall->start->x) * quarter / 4),
                    static_cast<Fixed>(panel.wall->start->y +
                                       (std::int64_t{panel.wall->end->y} - panel.wall->start->y) * quarter / 4)};
                const Spot start = Beyond(panel.wall, behind, 36);
                const Spot from{
                    static_cast<Fixed>(
                        start.x + (std::int64_t{at.x} - (std::int64_t{panel.wall->start->x} + panel.wall->end->x) / 2)),
                    static_cast<Fixed>(start.y + (std::int64_t{at.y} -
                                                  (std::int64_t{panel.wall->start->y} + panel.wall->end->y) / 2))};
                Place(from.x, from.y, panel.room);
                auto switchState = [&panel] { return panel.wall->handlerState2 & 0xFF; };
                toggles = 0;
                BlockWord last = switchState();
                keyState[KEY_UP] = 1;  // walk up to it
                for (int f = 0; f < 2 * FPS && toggles == 0; ++f) {
                    Face(at.x, at.y);
                    Frame();
                    if (switchState() != last) ++toggles, last = switchState();
                }
                keyState[KEY_UP] = 0;
                if (toggles == 0) continue;           // kept from it: try another place along it
                for (int g = 0; g < 10 * FPS; ++g) {  // stand against it for ten seconds
                    Frame();
                    if (switchState() != last) ++toggles, last = switchState();
                }
                EXPECT_EQ(toggles, 1);
                break;
            }
            EXPECT_GE(toggles, 1) << zone << ": the player never reached panel " << k;
        }
    }
}

// The run key tapped for one frame, and held, while turning either way: the player turns
// the way the key says on every frame, and the released run key restores the turn values.
TEST_F(DemoPlay, RunTappedAndHeldWhileTurningTurnsTheRightWay) {
    for (const std::uint8_t key : {std::uint8_t{KEY_LEFT}, std::uint8_t{KEY_RIGHT}}) {
        SCOPED_TRACE(key == KEY_LEFT ? "left" : "right");
        Load("ZAV.ZON");
        const MotionVector limits = player->maxSpeed, accel = player->accel;
        const int sign = key == KEY_LEFT ? 1 : -1;
        keyState[key] = 1;
        Angle last = player->angle;
        for (int f = 0; f < 150; ++f) {
            keyState[KEY_RSHIFT] = (f == 20) || (f >= 60 && f < 100);  // a tap, then held
            Frame();
            const std::int32_t turned = static_cast<std::int16_t>(player->angle - last) * sign;
            last = player->angle;
            if (f >= 3) { ASSERT_GT(turned, 0) << "frame " << f; }
        }
        keyState[key] = 0;
        keyState[KEY_RSHIFT] = 0;
        Frame();
        EXPECT_EQ(std::memcmp(&player->maxSpeed, &limits, sizeof limits), 0);
        EXPECT_EQ(std::memcmp(&player->accel, &accel, sizeof accel), 0);
    }
}

// Left Shift tapped for one to five frames: flying toggles once per tap.
TEST_F(DemoPlay, LeftShiftTappedForOneToFiveFramesTogglesFlyingOncePerTap) {
    Load("ZAV.ZON");
    bool flying = (player->flags & OBJ_FLYING) != 0;
    for (int frames = 1; frames <= 5; ++frames) {
        SCOPED_TRACE(frames);
        keyState[KEY_LSHIFT] = 1;
        Frames(frames);
        keyState[KEY_LSHIFT] = 0;
        Frames(3);
        flying = !flying;
        EXPECT_EQ((player->flags & OBJ_FLYING) != 0, flying);
    }
}

}  // namespace
