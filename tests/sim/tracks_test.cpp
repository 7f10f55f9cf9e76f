#include <gtest/gtest.h>

#include "shell/fatal.h"
#include "sim/movement.h"
#include "sim/tracks.h"
#include "world_builder.h"

namespace {

struct Tracks : SimWorld {
    Track* AddTrack(std::initializer_list<std::int16_t> dx, std::int32_t stepTime) {
        auto* t = static_cast<Track*>(TableNewEntry(tracks));
        *t = Track{};
        t->stepCount = static_cast<std::int16_t>(dx.size());
        t->stepTime = U(stepTime);
        std::int32_t i = 0;
        for (std::int16_t v : dx) t->stepDx[i++] = v;
        return t;
    }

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
    a->nextLinked = b;
    b->nextLinked = a;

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
    a->nextLinked = b;
    b->nextLinked = a;

    MovePoint(a, U(7), 0);  // nearer to step 1 than to step 0
    EXPECT_EQ(a->trackStep, 1);
    EXPECT_EQ(b->trackStep, 1);
    EXPECT_EQ(a->x, U(110));
    EXPECT_EQ(b->x, U(110));
    MovePoint(a, U(3), 0);  // step 2 is no nearer than step 1: nothing moves
    EXPECT_EQ(a->x, U(110));
    MovePoint(a, -U(9), 0);
    EXPECT_EQ(a->x, U(100));
    EXPECT_EQ(b->x, U(100));

    // A movable wall on the group takes what its step moved and returns the rest.
    Fixed px = U(12), py = 0;
    PushWallPoints(a, b, U(100), U(20), px, py);
    EXPECT_EQ(a->x, U(110));
    EXPECT_EQ(px, U(2));
    EXPECT_EQ(py, 0);
}

// Step counts and step numbers the data model excludes stay inside the offset arrays.
TEST_F(Tracks, StepsStayOnTheTrackWhateverItsCounts) {
    Point* p = AddPoint(0, 0);
    p->track = AddTrack({0, 1, 2, 3}, 1);
    p->track->stepCount = 40;
    StartPointTracks(p, 2);
    EXPECT_EQ(p->trackStep, -31);
    p->track->stepCount = 0;
    EXPECT_EQ(StepPointTracks(p), 2);
    EXPECT_EQ(p->trackStep, 0);
    p->trackStep = 300;
    p->track->stepCount = 4;
    StartPointTracks(p, 0);
    EXPECT_EQ(p->trackStep, -3);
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
