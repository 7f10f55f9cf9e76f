#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "sim/movement.h"
#include "sim/tracks.h"

namespace {

struct Tracks : SimWorld {
    // Steps until the travel ends; returns the x positions (whole units) after each step.
    std::vector<std::int32_t> Travel(Point* p, std::int32_t& result) {
        std::vector<std::int32_t> xs;
        result = 0;
        for (int tick = 0; tick < 100 && result == 0; ++tick) {
            const std::int16_t before = p->trackStep;
            result = StepPointTracks(p);
            if (p->trackStep != before) xs.push_back(p->x >> 16);
        }
        return xs;
    }
};

TEST_F(Tracks, FourPositionTrackThereAndBack) {
    Point* p = AddPoint(100, 0);
    p->track = AddTrack({0, 10, 20, 30}, 10);
    std::int32_t result = 0;

    StartPointTracks(p, 0);
    EXPECT_EQ(p->x, U(100));
    EXPECT_EQ(Travel(p, result), (std::vector<std::int32_t>{110, 120, 130}));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(p->trackStep, 3);
    EXPECT_FALSE(p->flags & POINT_MOVING);

    StartPointTracks(p, 0);  // from the far end: back, through step numbers -3 .. 0
    EXPECT_EQ(p->trackStep, -3);
    EXPECT_EQ(p->x, U(130));
    EXPECT_EQ(Travel(p, result), (std::vector<std::int32_t>{120, 110, 100}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p->trackStep, 0);
}

TEST_F(Tracks, StepsOnTheTickItsTimeRunsOutAndNeverFasterThanOncePerTick) {
    struct Case {
        std::int32_t stepTime;  // TU; a tick is 8.33 TU
        std::int32_t ticksPerStep;
    };
    for (const Case c : {Case{10, 2}, Case{8, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.stepTime);
        Point* p = AddPoint(0, 0);
        p->track = AddTrack({0, 1, 2, 3, 4}, c.stepTime);
        StartPointTracks(p, 1);
        std::int32_t ticks = 0;
        while (StepPointTracks(p) == 0 && ticks < 100) ++ticks;
        EXPECT_EQ(ticks + 1, 4 * c.ticksPerStep);
    }
}

TEST_F(Tracks, GroupStartsTogetherAndFirstToFinishReports) {
    Point* a = AddPoint(0, 0);
    Point* b = AddPoint(0, 50);
    a->track = AddTrack({0, 5, 10, 15}, 5);
    b->track = AddTrack({0, 5}, 5);
    LinkRing({a, b});

    StartPointTracks(a, 0);
    EXPECT_TRUE(a->flags & POINT_MOVING);
    EXPECT_TRUE(b->flags & POINT_MOVING);
    EXPECT_EQ(StepPointTracks(a), 2);  // b's track has one step to go
    EXPECT_EQ(b->x, U(5));
    EXPECT_EQ(a->x, U(5));
    EXPECT_TRUE(a->flags & POINT_MOVING);  // left where it was, still travelling

    Point* lone = AddPoint(0, 0);
    lone->nextLinked = a;  // a group member without a track
    EXPECT_THROW(
        try { StartPointTracks(lone, 0); } catch (const FatalErrorException& e) {
            EXPECT_EQ(e.code(), ERR_CRASH);
            EXPECT_FALSE(e.hasName());
            throw;
        },
        FatalErrorException);
}

TEST_F(Tracks, ModeZeroKeepsBackwardTravelGoingAndRestartsItsTimer) {
    Point* p = AddPoint(0, 0);
    p->track = AddTrack({0, 10, 20, 30}, 20);
    StartPointTracks(p, 2);
    EXPECT_EQ(p->trackStep, -3);
    EXPECT_EQ(p->x, U(30));
    p->stepTimer = 1;
    StartPointTracks(p, 0);
    EXPECT_EQ(p->trackStep, -3);
    EXPECT_EQ(p->stepTimer, U(20));
}

// A push moves a tracked group one position toward it and keeps every point's home.
TEST_F(Tracks, PushMovesGroupAlongItsTrackKeepingHomePositions) {
    Point* a = AddPoint(100, 0);
    Point* b = AddPoint(100, 40);
    a->track = AddTrack({0, 10, 20, 30}, 10);
    b->track = AddTrack({0, 10, 20, 30}, 10);
    LinkRing({a, b});

    MovePoint(a, U(7), 0);
    EXPECT_EQ(a->trackStep, 1);
    EXPECT_EQ(b->trackStep, 1);
    EXPECT_EQ(a->x, U(110));
    EXPECT_EQ(b->x, U(110));
    MovePoint(a, U(1), 0);  // a small push still moves one position
    EXPECT_EQ(a->x, U(120));
    MovePoint(a, 0, U(5));  // across the track, or no push at all: nothing moves
    MovePoint(a, 0, 0);
    EXPECT_EQ(a->x, U(120));
    MovePoint(a, -U(9), 0);
    EXPECT_EQ(a->x, U(110));
    EXPECT_EQ(b->x, U(110));
    EXPECT_EQ(a->y, U(0));

    // A movable wall on the group takes what its step moved and returns the rest.
    Fixed px = U(12), py = 0;
    PushWallPoints(a, b, U(110), U(20), px, py);
    EXPECT_EQ(a->x, U(120));
    EXPECT_EQ(px, U(2));
    EXPECT_EQ(py, 0);
    px = U(4);  // a step longer than the push leaves nothing, not a pull
    PushWallPoints(a, b, U(120), U(20), px, py);
    EXPECT_EQ(a->x, U(130));
    EXPECT_EQ(px, 0);
    px = U(4);  // at the far end no neighbour lies along the push
    PushWallPoints(a, b, U(130), U(20), px, py);
    EXPECT_EQ(a->x, U(130));
    EXPECT_EQ(px, U(4));
}

// A tracked movable wall pushed by a walking object slides along its track.
TEST_F(Tracks, ObjectPushesATrackedWallAlongItsTrack) {
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 400, 100);
    Point* top = AddPoint(200, 60);
    Point* bottom = AddPoint(200, 40);
    top->track = AddTrack({0, 4, 8, 12, 16, 20}, 10);
    bottom->track = AddTrack({0, 4, 8, 12, 16, 20}, 10);
    LinkRing({top, bottom});
    Wall* w = AddWall(top, bottom, r, nullptr, WALL_NO_PASSAGE | WALL_MOVABLE);
    w->mass = U(200);
    LinkWalls();
    Object* o = AddObject(r, 150, 50, 0, OBJ_HIT_WALLS | OBJ_NO_FRICTION, 16, 56, 100);
    o->velocity.forward = U(250);
    for (int i = 0; i < 30; ++i) {
        MoveObject(o);
        EXPECT_EQ(top->x - IntToFixed(top->track->stepDx[top->trackStep]), U(200));  // home kept
        EXPECT_LE(o->position->x, top->x - U(16));                                   // never through the wall
    }
    EXPECT_EQ(top->trackStep, 5);
    EXPECT_EQ(bottom->x, U(220));
}

TEST_F(Tracks, ChainLoopingBackToAnotherPointEndsTheWalk) {
    Point* a = AddPoint(0, 0);
    Point* b = AddPoint(0, 0);
    Point* c = AddPoint(0, 0);
    a->nextLinked = b;
    b->nextLinked = c;
    c->nextLinked = b;  // never returns to a
    a->flags = b->flags = c->flags = POINT_FREE_X;
    MovePoint(a, U(1), 0);  // must return
    EXPECT_EQ(a->x, U(1));
}

}  // namespace
