// The demo zone left running: walkers, doors and the lift for 100000 frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>
#include <string>

#include "archive/archive.h"
#include "render/views.h"
#include "shell/fatal.h"
#include "shell/timing.h"
#include "sim/messages.h"
#include "sim/regionsearch.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/zone.h"

namespace {

bool InRegionList(const Object* o) {
    for (const Object* p = o->region->firstObject; p; p = p->nextInRegion)
        if (p == o) return true;
    return false;
}

TEST(DemoSoak, HundredThousandFramesKeepEveryObjectInItsRegion) {
    const std::string archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
    if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no " << archive;
    ASSERT_EQ(ArchiveOpen(archive.c_str()), 1);
    InitEngineMemory();
    RegisterBehaviours();
    LoadMathTables();
    SetFrameRate(IntToFixed(12));
    InitViewSystem(320, 200);
    LoadZone("ZAV.ZON");

    // Every tag in the zone is triggered now and then, so the doors open and close and
    // the switched walker starts and stops.
    std::set<std::int32_t> tags;
    for (std::int32_t i = 0; i < walls.count; ++i) tags.insert(walls.at<Wall>(i)->tag);
    for (std::int32_t i = 0; i < regions.count; ++i) tags.insert(regions.at<Region>(i)->tag);
    for (std::int32_t i = 0; i < objects.count; ++i) tags.insert(objects.at<Object>(i)->tag);
    tags.erase(0);

    const std::int32_t objectCount = objects.count;
    const std::int32_t pointCount = points.count;
    const std::int32_t tickCount = rteCount;
    std::vector<Point> start;
    for (std::int32_t i = 0; i < objects.count; ++i) start.push_back(*objects.at<Object>(i)->position);
    for (std::int32_t frame = 0; frame < 100000; ++frame) {
        if (frame % 997 == 0)
            for (std::int32_t tag : tags) TriggerTag(tag);
        TickWorld();
    }

    std::int32_t moved = 0;
    for (std::int32_t i = 0; i < objects.count; ++i)
        moved += objects.at<Object>(i)->position->x != start[static_cast<std::size_t>(i)].x;
    EXPECT_GE(moved, 2);  // the walkers

    EXPECT_EQ(objects.count, objectCount);
    EXPECT_EQ(points.count, pointCount);
    EXPECT_EQ(rteCount, tickCount);
    for (std::int32_t i = 0; i < objects.count; ++i) {
        const Object* o = objects.at<Object>(i);
        SCOPED_TRACE(testing::Message() << "object " << i << " at " << (o->position->x >> 16) << ","
                                        << (o->position->y >> 16) << "," << (o->z >> 16));
        ASSERT_NE(o->region, nullptr);
        EXPECT_TRUE(InRegionList(o));
        EXPECT_GE(o->z, o->region->floorHeight);
        try {
            EXPECT_EQ(FindRegionAt(o->position->x, o->position->y, o->z, o->flags & OBJ_IGNORE_MOVABLE), o->region);
        } catch (const FatalErrorException& e) {
            ADD_FAILURE() << e.message();
        }
    }
    FreeEngineMemory();
    ArchiveClose();
}

}  // namespace
