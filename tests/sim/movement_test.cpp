#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "sim/movement.h"
#include "world/events.h"

namespace {

struct Movement : SimWorld {};

TEST_F(Movement, SnapsOntoFloorWithinSixteenAndFallsFromHigher) {
    world.zoneMotion.vertical = U(60);
    Region* r = AddRegion(0, 1000);
    AddRoom(r, 0, 0, 400, 400);
    LinkWalls();
    Object* near = AddObject(r, 50, 50, 10, 0);
    Object* high = AddObject(r, 300, 300, 17, 0);

    MoveObject(near);
    EXPECT_EQ(near->z, 0);
    EXPECT_EQ(near->velocity.vertical, 0);

    MoveObject(high);  // the fall starts at full speed, no gravity yet in this tick
    EXPECT_EQ(high->velocity.vertical, -U(60));
    EXPECT_EQ(high->z, U(17) + ScaleToFrame(-U(60)));
    MoveObject(high);  // then it accelerates by the zone's gravity per second
    EXPECT_EQ(high->velocity.vertical, -U(60) - ScaleToFrame(U(60)));
}

TEST_F(Movement, JumpsAtFullSpeedAndDeceleratesAtHalfRateInTheAir) {
    world.zoneMotion = {U(200), U(200), U(60), 0};
    Region* r = AddRegion(0, 1000);
    AddRoom(r, 0, 0, 1000, 1000);
    LinkWalls();
    Object* o = AddObject(r, 100, 500, 0, 0);
    o->maxSpeed = {U(300), U(300), U(100), 0};
    o->accel = {U(50), U(50), U(50), 0};

    o->controls = CMD_UP | CMD_FORWARD;
    MoveObject(o);
    EXPECT_EQ(o->velocity.forward, U(300) - ScaleToFrame(U(200)));  // full speed, less the ground's share
    EXPECT_EQ(o->velocity.vertical, U(100) - ScaleToFrame(U(60)));
    ASSERT_GT(o->z, 0);

    const Fixed forward = o->velocity.forward;
    const Fixed vertical = o->velocity.vertical;
    o->velocity.side = U(50);
    o->controls = CMD_UP;  // no second jump in the air
    MoveObject(o);
    EXPECT_EQ(o->velocity.forward, forward - ScaleToFrame(U(100)));
    EXPECT_EQ(o->velocity.side, U(50) - ScaleToFrame(U(100)));
    EXPECT_EQ(o->velocity.vertical, vertical - ScaleToFrame(U(60)));
}

// An object sliding along a wall at exactly its contact distance touches it once per sub-step.
TEST_F(Movement, CutsMovesLongerThanEightUnitsIntoSubSteps) {
    struct Case {
        Fixed perSecond;  // at 2 frames a second, half of it is moved in the tick
        std::int32_t subSteps;
    };
    for (const Case c : {Case{U(16), 1}, Case{U(17), 2}, Case{U(32), 3}}) {
        SCOPED_TRACE(c.subSteps);
        TearDown();
        SetUp();
        SetFrameRate(U(2));
        Region* r = AddRegion(0, 100);
        AddRoom(r, 0, 0, 400, 400);
        LinkWalls();
        Object* o = AddObject(r, 100, 16, 0, OBJ_NO_FRICTION | OBJ_HIT_WALLS, 8);
        o->handler = &recorder;
        o->velocity.forward = c.perSecond;
        MoveObject(o);
        EXPECT_EQ(CountDeliveries(o, MSG_HIT_WALL), c.subSteps);
        EXPECT_NEAR(o->position->x, U(100) + c.perSecond / 2, 16);  // up to the rounding of the sub-steps
        EXPECT_EQ(o->position->y, U(16));
    }
}

TEST_F(Movement, ClimbsStepsOfThirtyTwoButNotThirtyThreeAndProjectilesNone) {
    struct Case {
        std::int32_t rise;
        std::uint32_t flags;
        bool crosses;
    };
    const Case cases[] = {
        {32, 0, true},
        {33, 0, false},
        {1, OBJ_STOP_ON_HIT | OBJ_FLYING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        TearDown();
        SetUp();
        world.zoneMotion.vertical = U(60);
        Region* left = AddRegion(0, 200);
        Region* right = AddRegion(c.rise, 200);
        AddTwoRooms(left, right);
        LinkWalls();
        Object* o = AddObject(left, 50, 50, 0, OBJ_HIT_WALLS | OBJ_NO_FRICTION | c.flags);
        o->handler = &recorder;
        o->velocity.forward = U(120);  // 10 units a tick
        // A projectile's behaviour stops it at its first hit; here the move stops there.
        for (int i = 0; i < 12 && CountDeliveries(o, MSG_HIT_WALL) == 0; ++i) MoveObject(o);
        for (int i = 0; i < 12 && !(c.flags & OBJ_STOP_ON_HIT); ++i) MoveObject(o);
        if (c.crosses) {
            EXPECT_EQ(o->region, right);
            EXPECT_EQ(o->z, U(c.rise));
            EXPECT_EQ(right->firstObject, o);
            EXPECT_EQ(left->firstObject, nullptr);
        } else {
            EXPECT_EQ(o->region, left);
            EXPECT_LE(o->position->x, U(100 - 16));
            EXPECT_GE(CountDeliveries(o, MSG_HIT_WALL), 1);
        }
    }
}

TEST_F(Movement, FlyerBouncesOffFloorAndRisingObjectTurnsAtCeiling) {
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 400, 400);
    LinkWalls();
    Object* flyer = AddObject(r, 100, 100, 2, OBJ_FLYING | OBJ_NO_FRICTION);
    flyer->handler = &recorder;
    flyer->velocity.vertical = -U(50);
    MoveObject(flyer);
    EXPECT_EQ(flyer->z, 0);
    EXPECT_EQ(flyer->velocity.vertical, U(50));
    EXPECT_EQ(CountDeliveries(flyer, MSG_HIT_FLOOR), 1);

    Object* riser = AddObject(r, 300, 300, 40, 0);
    riser->handler = &recorder;
    riser->velocity.vertical = U(60);
    MoveObject(riser);
    EXPECT_EQ(riser->z, U(100 - 56));
    EXPECT_EQ(riser->velocity.vertical, -U(60));
    EXPECT_EQ(CountDeliveries(riser, MSG_HIT_CEILING), 1);
}

TEST_F(Movement, SolidObjectsShareThePushByMass) {
    struct Case {
        std::uint32_t flagsA, flagsB;
        std::int32_t massA, massB;
        Fixed xA, xB;
    };
    const Case cases[] = {
        {0, 0, 1, 3, U(97), U(129)},  // the light one moves 3, the heavy one 1
        {OBJ_IGNORE_MOVABLE, OBJ_IGNORE_MOVABLE, 1, 3, U(97), U(129)},
        {OBJ_IGNORE_MOVABLE, 0, 1, 3, U(100), U(128)},  // they pass through each other
        {0, OBJ_IGNORE_MOVABLE, 1, 3, U(100), U(128)},
        {0, 0, 0, 0, U(100), U(128)},  // masses adding up to nothing: no contact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flagsA << " " << c.flagsB << " " << c.massA);
        TearDown();
        SetUp();
        Region* r = AddRegion(0, 100);
        AddRoom(r, 0, 0, 400, 400);
        LinkWalls();
        Object* b = AddObject(r, 128, 100, 0, OBJ_SOLID | c.flagsB, 16, 56, c.massB);
        Object* a = AddObject(r, 100, 100, 0, OBJ_NO_MOTION | OBJ_SOLID | c.flagsA, 16, 56, c.massA);
        a->handler = b->handler = &recorder;
        MoveObject(a);
        EXPECT_EQ(a->position->x, c.xA);
        EXPECT_EQ(b->position->x, c.xB);
        if (c.xA != U(100)) {
            EXPECT_EQ(Deliveries(), (std::vector<Delivery>{{a, MSG_CONTACT, b}, {b, MSG_CONTACT, a}}));
        } else {
            EXPECT_TRUE(Deliveries().empty());
        }
    }
}

TEST_F(Movement, StopOnHitObjectStaysWhereItTouched) {
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 400, 100);
    LinkWalls();
    Object* o = AddObject(r, 378, 50, 20, OBJ_STOP_ON_HIT | OBJ_HIT_WALLS | OBJ_FLYING | OBJ_NO_FRICTION, 8, 16);
    o->handler = &recorder;
    o->velocity.forward = U(240);  // 20 units in three sub-steps
    MoveObject(o);
    EXPECT_EQ(CountDeliveries(o, MSG_HIT_WALL), 1);
    EXPECT_EQ(o->position->x, U(378) + FixMul(ScaleToFrame(U(240)), 65536 / 3));  // not pushed back to 384
}

TEST_F(Movement, MovableWallTakesItsShareOfThePush) {
    struct Case {
        std::int32_t wallMass, objectMass;
        Fixed wallX, objectX;
    };
    const Case cases[] = {
        {1, 1, U(203), U(187)},
        {3, 1, U(201) + FIX_ONE / 2, U(185) + FIX_ONE / 2},
        {0, 0, U(200), U(184)},  // masses adding up to nothing: the wall stands firm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallMass);
        TearDown();
        SetUp();
        Region* r = AddRegion(0, 100);
        AddRoom(r, 0, 0, 400, 100);
        Wall* w = AddFreeMovableWall(r, 200);
        Point *top = w->start, *bottom = w->end;
        w->mass = U(c.wallMass);
        LinkWalls();
        Object* o = AddObject(r, 190, 50, 0, OBJ_NO_MOTION | OBJ_HIT_WALLS, 8, 56, c.objectMass);
        MoveObject(o);
        EXPECT_EQ(top->x, c.wallX);
        EXPECT_EQ(bottom->x, c.wallX);
        EXPECT_EQ(o->position->x, c.objectX);
    }
}

// Data the zone rules exclude must not crash a move: a wall of no length, a one-sided
// wall without WALL_NO_PASSAGE, an open floor with nothing below it.
TEST_F(Movement, MalformedZoneDataStopsObjectsInsteadOfCrashing) {
    Region* r = AddRegion(0, 100);
    r->flags = REGION_OPEN_FLOOR | REGION_OPEN_CEILING;  // but no region below or above
    Point *a = AddPoint(0, 0), *b = AddPoint(0, 100), *c = AddPoint(100, 100), *d = AddPoint(100, 0);
    AddWall(a, b, r, nullptr, WALL_NO_PASSAGE);
    AddWall(b, c, r, nullptr, WALL_NO_PASSAGE);
    AddWall(c, d, r, nullptr, 0);  // one-sided, passable by its flags
    AddWall(d, a, r, nullptr, WALL_NO_PASSAGE);
    Point* dot = AddPoint(50, 20);
    AddWall(dot, dot, r, nullptr, WALL_NO_PASSAGE);  // no length
    LinkWalls();
    Object* o = AddObject(r, 50, 40, 0, OBJ_HIT_WALLS | OBJ_NO_FRICTION, 16);
    o->handler = &recorder;
    o->velocity.forward = U(120);
    world.zoneMotion.vertical = U(60);
    for (int i = 0; i < 20; ++i) MoveObject(o);
    EXPECT_EQ(o->region, r);
    EXPECT_EQ(o->z, 0);
    EXPECT_EQ(o->position->x, U(100 - 24));
    EXPECT_EQ(o->position->y, U(40));
}

TEST_F(Movement, RemovalDeletesObjectAndPoint) {
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 100, 100);
    LinkWalls();
    Object* o = AddObject(r, 50, 50, 0, 0);
    const std::int32_t pointsBefore = world.points.count;
    o->controls = CMD_REMOVE;
    MoveObject(o);
    EXPECT_EQ(world.objects.count, 0);
    EXPECT_EQ(world.points.count, pointsBefore - 1);
    EXPECT_EQ(r->firstObject, nullptr);
}

}  // namespace

namespace {

struct MovementEdges : SimWorld {};

// Spawned within contact distance of two walls, a shot into the corner crosses both lines
// in its first sub-step; it must still hit a wall and stay in the room.
TEST_F(MovementEdges, ShotIntoACornerHitsAWallAndStaysInTheRoom) {
    Region* r = AddRegion(0, 200);
    AddRoom(r, 0, 0, 400, 400);
    LinkWalls();
    Object* p =
        AddObject(r, 2, 2, 20, OBJ_FLYING | OBJ_NO_FRICTION | OBJ_STOP_ON_HIT | OBJ_HIT_WALLS | OBJ_SOLID, 8, 16);
    p->handler = &recorder;
    p->angle = 1280;  // toward the corner at (0, 0)
    p->velocity.forward = U(800);
    MoveObject(p);
    EXPECT_GE(CountDeliveries(p, MSG_HIT_WALL), 1);
    EXPECT_EQ(p->region, r);
    EXPECT_GE(p->position->x, 0);
    EXPECT_GE(p->position->y, 0);
}

// Four rooms meeting at (100, 100), each open to its two neighbours. A move straight
// through the meeting point ends in the diagonal room, not in the room it left.
TEST_F(MovementEdges, MoveThroughTheCornerOfFourRoomsEndsInTheRoomReached) {
    Region *a = AddRegion(0, 100), *b = AddRegion(0, 100), *c = AddRegion(0, 100), *d = AddRegion(0, 100);
    Point *p00 = AddPoint(0, 0), *p10 = AddPoint(100, 0), *p20 = AddPoint(200, 0);
    Point *p01 = AddPoint(0, 100), *p11 = AddPoint(100, 100), *p21 = AddPoint(200, 100);
    Point *p02 = AddPoint(0, 200), *p12 = AddPoint(100, 200), *p22 = AddPoint(200, 200);
    AddWall(p00, p01, a, nullptr, WALL_NO_PASSAGE);
    AddWall(p01, p11, a, c, 0);
    AddWall(p11, p10, a, b, 0);
    AddWall(p10, p00, a, nullptr, WALL_NO_PASSAGE);
    AddWall(p11, p21, b, d, 0);
    AddWall(p21, p20, b, nullptr, WALL_NO_PASSAGE);
    AddWall(p20, p10, b, nullptr, WALL_NO_PASSAGE);
    AddWall(p01, p02, c, nullptr, WALL_NO_PASSAGE);
    AddWall(p02, p12, c, nullptr, WALL_NO_PASSAGE);
    AddWall(p12, p11, c, d, 0);
    AddWall(p12, p22, d, nullptr, WALL_NO_PASSAGE);
    AddWall(p22, p21, d, nullptr, WALL_NO_PASSAGE);
    LinkWalls();
    Object* o = AddObject(a, 96, 96, 0, OBJ_HIT_WALLS | OBJ_NO_FRICTION, 4, 40);
    o->angle = 256;  // north-east, straight through (100, 100)
    o->velocity.forward = U(96);
    MoveObject(o);
    EXPECT_GT(o->position->x, U(100));
    EXPECT_GT(o->position->y, U(100));
    EXPECT_EQ(o->region, d);
    EXPECT_EQ(d->firstObject, o);
    EXPECT_EQ(a->firstObject, nullptr);
}

// A pond 8 units from the outer wall: leaving the pond puts the walker closer to that
// wall than its contact distance, and the next sub-step must not carry it through.
TEST_F(MovementEdges, WalkerLeavingAPondNearTheOuterWallStaysInside) {
    world.zoneMotion = {U(200), U(200), U(60), 0};
    Region* court = AddRegion(0, 200);
    Region* pond = AddRegion(-16, 200);
    AddRoom(court, 0, 0, 300, 300);
    Point *a = AddPoint(100, 200), *b = AddPoint(200, 200), *c = AddPoint(200, 292), *d = AddPoint(100, 292);
    AddWall(a, b, court, pond, 0);
    AddWall(b, c, court, pond, 0);
    AddWall(c, d, court, pond, 0);
    AddWall(d, a, court, pond, 0);
    LinkWalls();
    Object* o = AddObject(court, 150, 150, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    o->angle = 512;  // north
    o->maxSpeed.forward = U(250);
    o->accel.forward = U(2000);
    o->controls = CMD_FORWARD | CMD_RUN;
    for (int tick = 0; tick < 60; ++tick) {
        MoveObject(o);
        ASSERT_LT(o->position->y, U(300)) << tick;
        ASSERT_TRUE(RegionHoldsPoint(o->region, o->position->x, o->position->y)) << tick;
    }
}

}  // namespace

namespace {

struct PushMends : SimWorld {};

// A free movable wall (no track) pushed toward the room's wall moves only as far as it
// stays clear of it; the rest of the push goes back to the pusher.
TEST_F(PushMends, FreeMovableWallStopsShortOfTheRoomWall) {
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 400, 100);
    const Wall* w = AddFreeMovableWall(r, 380);
    Point *top = w->start, *bottom = w->end;
    LinkWalls();
    Fixed px = U(50), py = 0;
    PushWallPoints(top, bottom, U(380), U(50), px, py);
    EXPECT_LT(top->x, U(400));
    EXPECT_GT(top->x, U(399));
    EXPECT_EQ(bottom->x, top->x);
    EXPECT_EQ(std::int64_t{px} + (top->x - U(380)), U(50));  // what it did not take comes back
    EXPECT_EQ(py, 0);

    px = 0, py = U(-10);  // along the wall, then away from it: it moves freely
    PushWallPoints(top, bottom, top->x, U(50), px, py);
    EXPECT_EQ(py, 0);
    EXPECT_EQ(top->y, U(50));
    px = U(-10), py = 0;
    const Fixed before = top->x;
    PushWallPoints(top, bottom, top->x, U(50), px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(top->x, before - U(10));
}

// The movement records an object's passing into another region (value: the region's index)
// and the player's landing after a fall (value: the speed it landed at), and nothing for a
// step down it is put onto at once.
struct MoveEvents : SimWorld {};

TEST_F(MoveEvents, MovesRecordRegionChangesAndThePlayersLanding) {
    world.zoneMotion = {U(600), U(600), U(800), 0};
    Region* left = AddRegion(0, 100);
    Region* right = AddRegion(0, 100);
    AddTwoRooms(left, right);
    LinkWalls();
    Object* o = AddObject(left, 90, 50, 40, OBJ_HIT_WALLS | OBJ_SOLID);
    world.playerView = AddView(o, 64, 64);
    std::vector<WorldEvent> seen;
    ClearTickEvents();
    for (int tick = 0; tick < 20; ++tick) {
        MoveObject(o);
        seen.insert(seen.end(), TickEvents().begin(), TickEvents().end());
        ClearTickEvents();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, EventKind::Land);
    EXPECT_EQ(seen[0].entityKind, EntityKind::Object);
    EXPECT_EQ(seen[0].entity, 0);
    EXPECT_GT(seen[0].value, 0);
    EXPECT_EQ(o->z, 0);

    o->maxSpeed.forward = U(200);
    o->accel.forward = U(2000);
    o->controls = CMD_FORWARD;
    for (int tick = 0; tick < 20 && o->region == left; ++tick) MoveObject(o);
    ASSERT_EQ(o->region, right);
    ASSERT_EQ(TickEvents().size(), 1u);
    EXPECT_EQ(TickEvents()[0].kind, EventKind::EnterRegion);
    EXPECT_EQ(TickEvents()[0].value, 1);  // the right room's index
}

// Every push of a free group stops at the first wall it would cross: a thin post between
// where a wall stands and where the push would take it, and a wall the group is flush with
// as it stands (it may still slide along that wall or leave it).
TEST_F(PushMends, FreeGroupStopsAtTheFirstWallAnyPushWouldCross) {
    struct Case {
        const char* what;
        bool post;                  // a 2 x 2 post at x 202 .. 204, y 49 .. 51
        std::int32_t crateX;        // the crate's left side; 20 x 20, y 40 .. 60
        std::int32_t pushX, pushY;  // the push
        std::int32_t endX, endY;    // where its left side and bottom end up (-1: short of the post)
    };
    const Case cases[] = {
        {"past a post, 5 units", true, 180, 5, 0, -1, 40},
        {"past a post, 8 units", true, 180, 8, 0, -1, 40},
        {"into the post from its side", true, 180, 30, 0, -1, 40},
        {"flush with the room wall, into it", false, 380, 10, 0, 380, 40},
        {"flush with the room wall, along it", false, 380, 0, -10, 380, 30},
        {"flush with the room wall, away from it", false, 380, -10, 0, 370, 40},
        {"in the open", false, 100, 10, 5, 110, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Region* r = AddRegion(0, 100);
        AddRoom(r, 0, 0, 400, 100);
        if (c.post) {
            Point *p0 = AddPoint(202, 49), *p1 = AddPoint(202, 51), *p2 = AddPoint(204, 51), *p3 = AddPoint(204, 49);
            AddWall(p0, p1, r, nullptr, WALL_NO_PASSAGE);
            AddWall(p1, p2, r, nullptr, WALL_NO_PASSAGE);
            AddWall(p2, p3, r, nullptr, WALL_NO_PASSAGE);
            AddWall(p3, p0, r, nullptr, WALL_NO_PASSAGE);
        }
        // The crate: four movable walls on one ring of free points.
        const std::int32_t x0 = c.crateX, x1 = c.crateX + 20;
        Point *a = AddPoint(x0, 40), *b = AddPoint(x0, 60), *cc = AddPoint(x1, 60), *d = AddPoint(x1, 40);
        LinkRing({a, b, cc, d});
        for (Point* p : {a, b, cc, d}) p->flags = POINT_FREE_X | POINT_FREE_Y;
        AddWall(a, b, r, nullptr, WALL_NO_PASSAGE | WALL_MOVABLE);
        AddWall(b, cc, r, nullptr, WALL_NO_PASSAGE | WALL_MOVABLE);
        AddWall(cc, d, r, nullptr, WALL_NO_PASSAGE | WALL_MOVABLE);
        AddWall(d, a, r, nullptr, WALL_NO_PASSAGE | WALL_MOVABLE);
        LinkWalls();
        Fixed px = U(c.pushX), py = U(c.pushY);
        PushWallPoints(cc, d, d->x, U(50), px, py);
        if (c.endX < 0) {
            EXPECT_LT(cc->x, U(202));
            EXPECT_GT(cc->x, U(201));
        } else {
            EXPECT_EQ(a->x, U(c.endX));
        }
        EXPECT_EQ(a->y, U(c.endY));
        EXPECT_EQ(cc->x - a->x, U(20)) << "the crate keeps its shape";
        EXPECT_EQ(std::int64_t{px} + (a->x - U(x0)), U(c.pushX)) << "what it did not take comes back";
    }
}

// Walls of a region above (a gallery over the room) do not stop it.
TEST_F(PushMends, FreeMovableWallPassesUnderTheWallsOfARegionAbove) {
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 400, 100);
    Region* above = AddRegion(150, 250);
    AddRoom(above, 200, 0, 300, 100);
    const Wall* w = AddFreeMovableWall(r, 180);
    Point *top = w->start, *bottom = w->end;
    LinkWalls();
    Fixed px = U(50), py = 0;
    PushWallPoints(top, bottom, U(180), U(50), px, py);
    EXPECT_EQ(top->x, U(230));
    EXPECT_EQ(px, 0);
}

// A push carries an object through an opening it fits into the next region (its next
// move finds it there), but never through a wall it could not pass.
TEST_F(PushMends, PushCarriesAnObjectThroughAnOpeningItFits) {
    for (const std::uint32_t wallFlags : {std::uint32_t{0}, std::uint32_t{WALL_NO_PASSAGE}}) {
        SCOPED_TRACE(wallFlags);
        TearDown();
        SetUp();
        Region* left = AddRegion(0, 100);
        Region* right = AddRegion(0, 100);
        AddTwoRooms(left, right);
        LinkWalls();
        world.walls.at<Wall>(2)->flags = wallFlags;  // the wall at x = 100
        Object* pushed = AddObject(left, 98, 50, 0, OBJ_SOLID | OBJ_HIT_WALLS | OBJ_NO_MOTION, 16, 56, 1);
        Object* pusher = AddObject(left, 70, 50, 0, OBJ_SOLID | OBJ_NO_MOTION, 16, 56, 3);
        MoveObject(pusher);
        MoveObject(pushed);
        if (wallFlags == 0) {
            EXPECT_EQ(pushed->position->x, U(101));
            EXPECT_EQ(pusher->position->x, U(69));
            EXPECT_EQ(pushed->region, right);
        } else {
            EXPECT_EQ(pusher->position->x, U(66));  // it took the whole push
            EXPECT_LE(pushed->position->x, U(98));
            EXPECT_EQ(pushed->region, left);
        }
    }
}

// An object without a behaviour that moves it (a crate, a barrel) never makes a move of its
// own: pushed through an opening, it goes into the new region's list at once, so that
// collisions and drawing there find it. One that moves itself finds its region at its move.
TEST_F(PushMends, APushedObjectThatDoesNotMoveItselfGoesToItsNewRegionAtOnce) {
    struct Case {
        const char* behaviour;  // null: none
        bool atOnce;
    };
    for (const Case c : {Case{nullptr, true}, Case{"OWALK", false}}) {
        SCOPED_TRACE(c.behaviour ? c.behaviour : "none");
        TearDown();
        SetUp();
        Region* left = AddRegion(0, 100);
        Region* right = AddRegion(0, 100);
        AddTwoRooms(left, right);
        LinkWalls();
        Object* pushed = AddObject(left, 98, 50, 0, OBJ_SOLID | OBJ_HIT_WALLS | OBJ_NO_MOTION, 16, 56, 1);
        if (c.behaviour) pushed->handler = BindHandler(c.behaviour, pushed);
        Object* pusher = AddObject(left, 70, 50, 0, OBJ_SOLID | OBJ_NO_MOTION, 16, 56, 3);
        MoveObject(pusher);
        EXPECT_EQ(pushed->position->x, U(101));
        EXPECT_EQ(pushed->region, c.atOnce ? right : left);
        auto listed = [](const Region* r, const Object* o) {
            for (const Object* x = r->firstObject; x; x = x->nextInRegion)
                if (x == o) return true;
            return false;
        };
        EXPECT_EQ(listed(right, pushed), c.atOnce);
        EXPECT_NE(listed(left, pushed), c.atOnce);
        EXPECT_TRUE(listed(left, pusher));
    }
}

}  // namespace

namespace {

// Analog forward speed: a fraction f of the stick gives f of the speed a held key gives
// (the zone's friction included), at any frame rate; the keys' own arithmetic is unchanged
// by analog controls of 0.
struct AnalogMovement : SimWorld {
    // The distance walked east in the second second with the controls (bits and analog)
    // held: the walking speed, once the start's acceleration is over.
    Fixed Walk(std::int32_t fps, std::uint32_t bits, const AnalogControls& analog) {
        SetFrameRate(U(fps));
        Region* r = AddRegion(0, 1000);
        AddRoom(r, 0, 0, 4000, 400);
        LinkWalls();
        Object* o = AddObject(r, 100, 200, 0, 0);
        o->maxSpeed = {U(64), U(64), U(64), U(180)};
        o->accel = {U(256), U(256), U(256), U(1440)};
        world.zoneMotion = {U(128), U(128), U(128), U(90)};
        Fixed start = 0;
        for (std::int32_t t = 0; t < fps * 2; ++t) {
            if (t == fps) start = o->position->x;
            o->controls = bits;
            MoveObject(o, analog);
        }
        return o->position->x - start;
    }
};

TEST_F(AnalogMovement, HalfTheStickWalksAtHalfTheSpeed) {
    for (std::int32_t fps : {35, 140}) {
        SCOPED_TRACE(fps);
        const double full = Walk(fps, CMD_FORWARD, {});
        const double analogFull = Walk(fps, 0, {0, FIX_ONE, 0});
        const double half = Walk(fps, 0, {0, FIX_ONE / 2, 0});
        ASSERT_GT(full, 0);
        EXPECT_NEAR(analogFull / full, 1.0, 0.01);
        EXPECT_NEAR(half / full, 0.5, 0.01);  // within 2 % of half
    }
}

TEST_F(AnalogMovement, TheTurnIsAppliedAtOnceAndBounded) {
    Region* r = AddRegion(0, 1000);
    AddRoom(r, 0, 0, 400, 400);
    LinkWalls();
    Object* o = AddObject(r, 200, 200, 0, 0);
    MoveObject(o, {-300, 0, 0});
    EXPECT_EQ(o->angle, -300);
    MoveObject(o, {5000, 0, 0});  // at most a half turn in one tick
    EXPECT_EQ(o->angle, -300 + 1024);
}

}  // namespace
