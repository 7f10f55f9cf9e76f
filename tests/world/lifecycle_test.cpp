/*
 * Checks that the engine's global buffers appear at start-up, go away at shut-down and can be set
 * up again in the same process. Set-up runs from engine memory to frame time to the view system,
 * and release follows the same order. The state lives in globals such as world and frameTime, so
 * each test frees what it set up; otherwise the next would start from leftovers.
 */
#include <gtest/gtest.h>

#include "render/drawlist.h"
#include "render/spans.h"
#include "render/testing.h"
#include "render/views.h"
#include "shell/timing.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"

namespace {

TEST(LifecycleTest, StartUpCreatesTheFixedBuffersAndShutDownReleasesThem) {
    InitEngineMemory();
    InitFrameTime();
    EXPECT_NE(sineTable, nullptr);
    EXPECT_NE(cosineTable, nullptr);
    EXPECT_NE(atanTable, nullptr);
    // ASSERT rather than EXPECT, because the buffers are indexed next and a null pointer would
    // crash the test instead of failing it.
    ASSERT_NE(world.rteList, nullptr);
    ASSERT_NE(frameTime.frameScaleTable, nullptr);
    EXPECT_EQ(world.rteList[RTE_LIMIT - 1].handler, nullptr);
    EXPECT_EQ(frameTime.frameScaleTable[1023], 0);
    EXPECT_EQ(world.nothingToEvict, 1);
    EXPECT_EQ(world.chunkCount, 0);
    const struct {
        EntityTable* table;
        std::size_t size;
    } tables[] = {
        {&world.textures, sizeof(Texture)}, {&world.pictures, sizeof(Picture)}, {&world.points, sizeof(Point)},
        {&world.tracks, sizeof(Track)},     {&world.regions, sizeof(Region)},   {&world.walls, sizeof(Wall)},
        {&world.objects, sizeof(Object)},   {&world.views, sizeof(View)},       {&world.handlers, sizeof(Handler)},
    };
    for (const auto& t : tables) {
        EXPECT_EQ(t.table->count, 0);
        EXPECT_EQ(t.table->capacity, 0);
        EXPECT_EQ(t.table->elementSize, static_cast<std::int32_t>(t.size));
    }
    // The tables start with their element sizes set but no storage. The first point and the first
    // object take one chunk each, which makes 2.
    NewPoint();
    NewObject();
    EXPECT_EQ(world.chunkCount, 2);

    FreeEngineMemory();
    FreeFrameTime();
    EXPECT_EQ(world.chunkCount, 0);
    EXPECT_EQ(world.points.count, 0);
    EXPECT_EQ(world.points.capacity, 0);
    EXPECT_EQ(sineTable, nullptr);
    EXPECT_EQ(world.rteList, nullptr);
    EXPECT_EQ(frameTime.frameScaleTable, nullptr);
}

TEST(LifecycleTest, ShutDownReleasesTheViewSystemAndAStartUpAfterItSetsItUpAgain) {
    // The second pass would show a pointer or flag left set by the first shut-down.
    for (int run = 0; run < 2; ++run) {
        InitEngineMemory();
        InitFrameTime();
        InitViewSystem(320, 200);
        ASSERT_TRUE(HasFrameRenderContext());
        RenderContext& rc = FrameRenderContext();
        ASSERT_NE(rc.rowSpans, nullptr);
        ASSERT_NE(rc.pool, nullptr);
        ASSERT_NE(rc.maskedLines, nullptr);
        EXPECT_EQ(rc.pool[VDRAW_LIMIT - 1].item, nullptr);
        EXPECT_EQ(rc.maskedLines[WLINE_LIMIT - 1].count, 0);
        for (const ClipLevel& level : rc.levels) ASSERT_NE(level.clip, nullptr);
        // Every slot's columns lie in one store, one view width apart.
        EXPECT_EQ(rc.levels[CLIP_LEVEL_SLOTS - 1].clip - rc.levels[0].clip, (CLIP_LEVEL_SLOTS - 1) * 320);
        // Row 199 and column 319 are the last of a 320 by 200 view, so these writes reach the far
        // end of what such a view needs.
        rc.rowSpans[199].region = nullptr;
        rc.levels[CLIP_LEVEL_SLOTS - 1].clip[319] = ColumnClip{0, 200};
        FreeEngineMemory();
        FreeFrameTime();
        ReleaseViewSystem();
        EXPECT_FALSE(HasFrameRenderContext());
    }
}

TEST(LifecycleTest, DeletingWhatIsNotLiveDoesNothing) {
    InitEngineMemory();
    InitFrameTime();
    Point* a = NewPoint();
    Point* b = NewPoint();
    DeletePoint(b);
    // The second call gets a pointer that has already left the table; lowering the count again
    // would lose a, which is still live.
    DeletePoint(b);
    EXPECT_EQ(world.points.count, 1);
    EXPECT_EQ(world.points.items[0], a);
    Object* o = NewObject();
    DeleteObject(o);
    DeleteObject(o);
    EXPECT_EQ(world.objects.count, 0);
    FreeEngineMemory();
    FreeFrameTime();
}

}  // namespace
