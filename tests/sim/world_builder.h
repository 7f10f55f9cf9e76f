// Small zones built directly in the engine's tables, for the simulation tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/wrap.h"
#include "archive/archive.h"
#include "archive/maintenance.h"
#include "fixtures/recorder.h"
#include "render/views.h"
#include "fixtures/zonefile.h"
#include "shell/timing.h"
#include "sim/behaviours.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/zone.h"

constexpr Fixed U(std::int32_t units) { return IntToFixed(units); }

// A handler that accepts every message and records it.
inline Handler recorder{0xFFFFFFFFu, "RECORD", RecordDelivery};

// The engine set up as at start-up (tables, registry, maths tables, 12 frames a second),
// with helpers that add records. Regions get their wall lists from LinkWalls.
struct SimWorld : ::testing::Test {
    std::vector<std::vector<Wall*>> wallLists;
    std::filesystem::path archivePath;

    void SetUp() override {
        InitEngineMemory();
        InitFrameTime();
        RegisterBehaviours();
        GenerateMathTables(sineTable, cosineTable, atanTable);
        SetFrameRate(U(12));
        zoneMotion = ZoneMotion{};
        playerView = nullptr;
        shadesPerLevel = 8;
        Deliveries().clear();
    }

    void TearDown() override {
        for (std::int32_t i = 0; i < regions.count; ++i) regions.at<Region>(i)->walls = nullptr;
        FreeEngineMemory();
        FreeFrameTime();
        ReleaseViewSystem();
        ArchiveClose();
        if (!archivePath.empty()) std::filesystem::remove(archivePath);
        Deliveries().clear();
    }

    Point* AddPoint(std::int32_t x, std::int32_t y) {
        Point* p = NewPoint();
        *p = Point{};
        p->x = U(x);
        p->y = U(y);
        p->transformStamp = -1;
        return p;
    }

    Region* AddRegion(std::int32_t floor, std::int32_t ceiling) {
        auto* r = static_cast<Region*>(TableNewEntry(regions));
        *r = Region{};
        r->floorHeight = U(floor);
        r->ceilingHeight = U(ceiling);
        r->visitStamp = -1;
        return r;
    }

    Wall* AddWall(Point* a, Point* b, Region* front, Region* back, std::uint32_t flags) {
        auto* w = static_cast<Wall*>(TableNewEntry(walls));
        *w = Wall{};
        w->start = a;
        w->end = b;
        w->front = front;
        w->back = back;
        w->flags = flags;
        // The difference wraps, as the engine's coordinate arithmetic does.
        const std::int32_t wx = FixSub(b->x, a->x) >> 16, wy = FixSub(b->y, a->y) >> 16;
        w->length = IntToFixed(ISqrt(wx * wx + wy * wy));
        w->visitStamp = -1;
        return w;
    }

    // A track with the given step offsets, `stepTime` TU a step.
    Track* AddTrack(std::initializer_list<std::int16_t> dx, std::int32_t stepTime) {
        auto* t = static_cast<Track*>(TableNewEntry(tracks));
        *t = Track{};
        t->stepCount = static_cast<std::int16_t>(dx.size());
        t->stepTime = U(stepTime);
        std::int32_t i = 0;
        for (std::int16_t v : dx) t->stepDx[i++] = v;
        return t;
    }

    // Four solid walls around [x0, x1] x [y0, y1], the region in front (inside).
    void AddRoom(Region* r, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        Point* a = AddPoint(x0, y0);
        Point* b = AddPoint(x0, y1);
        Point* c = AddPoint(x1, y1);
        Point* d = AddPoint(x1, y0);
        AddWall(a, b, r, nullptr, WALL_NO_PASSAGE);
        AddWall(b, c, r, nullptr, WALL_NO_PASSAGE);
        AddWall(c, d, r, nullptr, WALL_NO_PASSAGE);
        AddWall(d, a, r, nullptr, WALL_NO_PASSAGE);
    }

    // Two rooms side by side, [0, 100] and [100, 200] in x, [0, 100] in y, joined by an
    // opening at x = 100 (left in front, right behind).
    void AddTwoRooms(Region* left, Region* right) {
        Point* a = AddPoint(0, 0), *b = AddPoint(0, 100), *c = AddPoint(100, 100), *d = AddPoint(100, 0);
        Point* e = AddPoint(200, 100), *f = AddPoint(200, 0);
        AddWall(a, b, left, nullptr, WALL_NO_PASSAGE);
        AddWall(b, c, left, nullptr, WALL_NO_PASSAGE);
        AddWall(c, d, left, right, 0);
        AddWall(d, a, left, nullptr, WALL_NO_PASSAGE);
        AddWall(c, e, right, nullptr, WALL_NO_PASSAGE);
        AddWall(e, f, right, nullptr, WALL_NO_PASSAGE);
        AddWall(f, d, right, nullptr, WALL_NO_PASSAGE);
    }

    // Every region's wall list: the walls that have it on either side, in table order.
    void LinkWalls() {
        wallLists.assign(static_cast<std::size_t>(regions.count), {});
        for (std::int32_t i = 0; i < walls.count; ++i) {
            Wall* w = walls.at<Wall>(i);
            for (std::int32_t j = 0; j < regions.count; ++j) {
                Region* r = regions.at<Region>(j);
                if (w->front == r || w->back == r) wallLists[static_cast<std::size_t>(j)].push_back(w);
            }
        }
        for (std::int32_t j = 0; j < regions.count; ++j) {
            Region* r = regions.at<Region>(j);
            r->walls = wallLists[static_cast<std::size_t>(j)].data();
            r->wallCount = static_cast<std::int32_t>(wallLists[static_cast<std::size_t>(j)].size());
        }
    }

    Object* AddObject(Region* r, std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t flags,
                      std::int32_t radius = 16, std::int32_t height = 56, std::int32_t mass = 1) {
        Object* o = NewObject();
        *o = Object{};
        o->position = AddPoint(x, y);
        o->flags = flags;
        o->z = U(z);
        o->radius = U(radius);
        o->height = U(height);
        o->mass = U(mass);
        LinkObject(o, r);
        return o;
    }

    View* AddView(Object* carrier, std::int16_t width, std::int16_t height) {
        auto* v = static_cast<View*>(TableNewEntry(views));
        *v = View{};
        v->object = carrier;
        v->width = width;
        v->height = height;
        v->screenX = -1;
        v->screenY = -1;
        v->pixels = static_cast<std::uint8_t*>(MemAllocZeroed(std::int64_t{width} * height));
        v->rows = static_cast<std::uint8_t**>(MemAllocZeroed(std::int64_t{height} * sizeof(std::uint8_t*)));
        for (std::int32_t i = 0; i < height; ++i) v->rows[i] = v->pixels + i * width;
        v->shadeDistance = U(100);
        return v;
    }

    // An archive holding the projectile's "SHOOT", a one-picture texture whose action 0 is
    // one still step and whose action 1 is `explosionSteps` steps of 10 TU, the last naming
    // itself as next; and the overlay pictures "GUN", "HELP" and "ZAV".
    void OpenTestArchive(std::int32_t explosionSteps = 3) {
        const Bytes pic = fixture::PictureBytes(4, 4, 7, 2);
        std::vector<fixture::TexStep> steps = {{0, 0, 0}};  // step 0: flight, forever
        for (std::int32_t i = 1; i <= explosionSteps; ++i)
            steps.push_back({0, 10, static_cast<std::uint16_t>(i < explosionSteps ? i + 1 : i)});
        std::array<std::uint16_t, 16> actions{};
        actions[1] = 1;
        const Bytes tex = fixture::TextureBytes({fixture::Frames("SHOOT")}, steps, actions);

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "zav-sim-" + std::string(info->test_suite_name()) + "-" + info->name() + ".dat";
        for (char& ch : name)
            if (ch == '/') ch = '_';
        archivePath = std::filesystem::temp_directory_path() / name;
        ASSERT_TRUE(WriteArchiveFile(archivePath.string(), {{"SHOOT.PIC", pic}, {"SHOOT.TEX", tex}, {"GUN.PIC", pic}, {"HELP.PIC", pic}, {"ZAV.PIC", pic}}).ok());
        ASSERT_EQ(ArchiveOpen(archivePath.string().c_str()), 1);
    }
};

// Calls a behaviour's handler function, as the tick pass or a sender would.
inline void Tick(HandlerFunction f, void* entity, std::int32_t times = 1) {
    for (std::int32_t i = 0; i < times; ++i) f(entity, MSG_TICK, nullptr);
}
