// The demo zone left running: walkers, doors and the lift for 100000 frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/fatal.h"
#include "fixtures/world.h"
#include "render/views.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/movement.h"
#include "sim/regionsearch.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"

namespace {

// The demo zone loaded as at start-up, at the given frame rate, the engine's scope in
// `engine`; false without ZAV.DAT.
bool LoadDemoZone(std::optional<EngineScope>& engine, std::int32_t rate) {
    const std::string archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
    if (!std::filesystem::exists(archive)) return false;
    EngineParts parts;
    parts.openArchive = [archive] {
        if (ArchiveOpen(archive.c_str()) != 1) throw std::runtime_error("cannot open " + archive);
    };
    parts.viewWidth = 320;
    parts.viewHeight = 200;
    engine.emplace(std::move(parts));
    SetFrameRate(IntToFixed(rate));
    LoadZone("ZAV.ZON");
    return true;
}

// A player that wanders, jumps, runs and shoots at random never leaves its region's walls
// behind, and every shot it fired is gone a while after the last one.
TEST(DemoSoak, RandomPlayKeepsThePlayerInsideAndLeavesNoShotBehind) {
    for (const std::int32_t rate : {12, 35}) {
        SCOPED_TRACE(rate);
        std::optional<EngineScope> engine;
        if (!LoadDemoZone(engine, rate)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
        Object* player = world.playerView->object;
        RteRemove(player);  // moved here, so that every move of it is checked
        const std::int32_t objectCount = world.objects.count;
        std::mt19937 rng(7);
        const std::uint32_t commands[] = {CMD_FORWARD, CMD_FORWARD, CMD_FORWARD, CMD_TURN_LEFT,   CMD_TURN_RIGHT,
                                          CMD_UP,      CMD_RUN,     CMD_FIRE,    CMD_STRAFE_LEFT, CMD_BACKWARD};
        std::uint32_t controls = 0;
        for (std::int32_t frame = 0; frame < 50000; ++frame) {
            if (frame % 20 == 0) {
                controls = 0;
                for (int k = 0; k < 3; ++k) controls |= commands[rng() % 10];
                if (frame >= 49000) controls &= ~CMD_FIRE;
            }
            player->controls = controls;
            const bool inside = RegionHoldsPoint(player->region, player->position->x, player->position->y);
            BehaviourOPLAY(player, MSG_TICK, nullptr);
            if (inside) {
                ASSERT_TRUE(RegionHoldsPoint(player->region, player->position->x, player->position->y)) << frame;
            }
            TickWorld();
        }
        std::int32_t shots = 0;
        for (std::int32_t i = 0; i < world.objects.count; ++i) {
            Object* o = world.objects.at<Object>(i);
            shots += o->handler && o->handler->function == BehaviourOPROJ &&
                     ObjectOfHandle(ProjectileBlock{*o}.Shooter()) == player;
        }
        EXPECT_EQ(shots, 0);
        EXPECT_LE(world.objects.count, objectCount);  // the mine may have gone off
    }
}

TEST(DemoSoak, HundredThousandFramesKeepEveryObjectInItsRegion) {
    std::optional<EngineScope> engine;
    if (!LoadDemoZone(engine, 12)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;

    // Every tag in the zone is triggered now and then, so the doors open and close and
    // the switched walker starts and stops.
    std::set<std::int32_t> tags;
    for (std::int32_t i = 0; i < world.walls.count; ++i) tags.insert(world.walls.at<Wall>(i)->tag);
    for (std::int32_t i = 0; i < world.regions.count; ++i) tags.insert(world.regions.at<Region>(i)->tag);
    for (std::int32_t i = 0; i < world.objects.count; ++i) tags.insert(world.objects.at<Object>(i)->tag);
    tags.erase(0);

    const std::int32_t objectCount = world.objects.count;
    const std::int32_t pointCount = world.points.count;
    const std::int32_t tickCount = world.rteCount;
    std::vector<Point> start;
    for (std::int32_t i = 0; i < world.objects.count; ++i) start.push_back(*world.objects.at<Object>(i)->position);
    for (std::int32_t frame = 0; frame < 100000; ++frame) {
        if (frame % 997 == 0)
            for (std::int32_t tag : tags) TriggerTag(tag);
        TickWorld();
    }

    std::int32_t moved = 0;
    for (std::int32_t i = 0; i < world.objects.count; ++i)
        moved += world.objects.at<Object>(i)->position->x != start[static_cast<std::size_t>(i)].x;
    EXPECT_GE(moved, 2);  // the walkers

    EXPECT_EQ(world.objects.count, objectCount);
    EXPECT_EQ(world.points.count, pointCount);
    EXPECT_EQ(world.rteCount, tickCount);
    fixture::ExpectEveryObjectInItsRegion();
}

}  // namespace
