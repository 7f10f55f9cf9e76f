#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "sim/behaviours.h"
#include "sim/movement.h"
#include "world/events.h"

namespace {

// Calls the behaviour functions directly on regions without walls, since only heights and handler
// fields are checked.
struct RegionBehaviours : SimWorld {
    // Ticks until the door stops moving (handlerState2 back to 0).
    static int RunDoor(HandlerFunction f, Region* r) {
        // The limit of 200 ticks ends the loop for a door that never stops, so the height checks
        // after it fail instead of the test hanging.
        int ticks = 0;
        while (r->handlerState2 != 0 && ticks < 200) {
            Tick(f, r);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(RegionBehaviours, CeilingDoorOpensToItsZoneHeightAndClosesToTheFloor) {
    Region* r = AddRegion(0, 100);
    // The speed goes in as a plain 50, but is read back below as the fixed-point U(50) with a
    // sign.
    r->handlerParam = 50;
    BehaviourRTCDOR1(r, MSG_INIT, nullptr);
    EXPECT_EQ(r->ceilingHeight, 0);  // starts closed

    BehaviourRTCDOR1(r, MSG_TRIGGER, nullptr);
    Tick(BehaviourRTCDOR1, r);
    // If this second trigger reversed the door, it would run back down and the ceiling would not
    // end at 100.
    BehaviourRTCDOR1(r, MSG_TRIGGER, nullptr);  // ignored while moving
    RunDoor(BehaviourRTCDOR1, r);
    EXPECT_EQ(r->ceilingHeight, U(100));
    // The sign flips at the end of each run: negative when open, so the next trigger closes, and
    // positive again once closed.
    EXPECT_EQ(r->handlerParam, -U(50));

    BehaviourRTCDOR1(r, MSG_TRIGGER, nullptr);
    RunDoor(BehaviourRTCDOR1, r);
    EXPECT_EQ(r->ceilingHeight, 0);
    EXPECT_EQ(r->handlerParam, U(50));
}

TEST_F(RegionBehaviours, SplitDoorPartsFromTheMiddleAndMeetsAgain) {
    Region* r = AddRegion(0, 100);
    r->handlerParam = 50;
    BehaviourRTDOR2(r, MSG_INIT, nullptr);
    // Closed means both surfaces meet halfway, at (0 + 100) / 2 = 50.
    EXPECT_EQ(r->floorHeight, U(50));
    EXPECT_EQ(r->ceilingHeight, U(50));

    BehaviourRTDOR2(r, MSG_TRIGGER, nullptr);
    const int ticks = RunDoor(BehaviourRTDOR2, r);
    EXPECT_EQ(r->floorHeight, 0);  // only the floor is clamped
    // The run ends on the first tick where the floor's steps add up to 50. The ceiling has taken
    // the same number of whole steps up from 50, so it may pass 100, but by less than one step.
    EXPECT_EQ(r->ceilingHeight, U(50) + ticks * ScaleToFrame(U(50)));
    EXPECT_GE(r->ceilingHeight, U(100));
    EXPECT_LT(r->ceilingHeight, U(100) + ScaleToFrame(U(50)));

    BehaviourRTDOR2(r, MSG_TRIGGER, nullptr);
    RunDoor(BehaviourRTDOR2, r);
    // Closing has to bring the two together exactly, even though the ceiling may have started
    // above 100.
    EXPECT_EQ(r->floorHeight, r->ceilingHeight);
    EXPECT_EQ(r->handlerParam, -U(50));
}

// Each door records its start (1: opening) and its stop (1: open) as events for the region,
// and nothing while it is idle or on a trigger it ignores.
TEST_F(RegionBehaviours, DoorsRecordTheirStartsAndStops) {
    for (const HandlerFunction f : {BehaviourRTCDOR1, BehaviourRTDOR2}) {
        TearDown();
        SetUp();
        AddRegion(0, 100);
        Region* r = AddRegion(0, 100);
        r->handlerParam = 50;
        f(r, MSG_INIT, nullptr);
        std::vector<std::pair<EventKind, std::int32_t>> events;
        auto take = [&events] {
            for (const WorldEvent& e : TickEvents()) {
                EXPECT_EQ(e.entityKind, EntityKind::Region);
                EXPECT_EQ(e.entity, 1);
                events.emplace_back(e.kind, e.value);
            }
            ClearTickEvents();
        };
        ClearTickEvents();
        Tick(f, r, 3);
        f(r, MSG_TRIGGER, nullptr);
        f(r, MSG_TRIGGER, nullptr);  // ignored while it moves
        take();
        RunDoor(f, r);
        take();
        f(r, MSG_TRIGGER, nullptr);
        RunDoor(f, r);
        take();
        using E = std::pair<EventKind, std::int32_t>;
        EXPECT_EQ(events, (std::vector<E>{{EventKind::DoorStart, 1},
                                          {EventKind::DoorStop, 1},
                                          {EventKind::DoorStart, 0},
                                          {EventKind::DoorStop, 0}}));
    }
}

TEST_F(RegionBehaviours, LiftTravelsBetweenItsFloorAndSixtyFourBelowTheCeiling) {
    Region* r = AddRegion(0, 200);
    r->handlerParam = 100;
    BehaviourRFUP1(r, MSG_INIT, nullptr);
    Fixed highest = 0;
    int turnsAtTop = 0, turnsAtBottom = 0;
    for (int tick = 0; tick < 80; ++tick) {
        // The direction is taken before the tick, so a change of sign after it marks the tick in
        // which the lift turned. The height must be exactly at the end of travel in that same
        // tick: 200 - 64 = 136 at the top, 0 at the bottom.
        const bool rising = r->handlerParam > 0;
        Tick(BehaviourRFUP1, r);
        highest = std::max(highest, r->floorHeight);
        if (rising && r->handlerParam < 0) {
            ++turnsAtTop;
            EXPECT_EQ(r->floorHeight, U(136));
        }
        if (!rising && r->handlerParam > 0) {
            ++turnsAtBottom;
            EXPECT_EQ(r->floorHeight, 0);
        }
        EXPECT_GE(r->floorHeight, 0);
    }
    EXPECT_EQ(highest, U(136));
    EXPECT_GE(turnsAtTop, 2);
    EXPECT_GE(turnsAtBottom, 2);
}

}  // namespace

namespace {

// Three rooms in a row along x: left [0, 100], the door [100, 164] and right [164, 264],
// all 100 deep, joined by openings; the door region has the given behaviour.
struct DoorTraps : SimWorld {
    Region* left = nullptr;
    Region* door = nullptr;
    Region* right = nullptr;

    void Build(const char* behaviour) {
        world.zoneMotion = {U(600), U(600), U(800), 0};
        left = AddRegion(0, 100);
        door = AddRegion(0, 100);
        right = AddRegion(0, 100);
        AddRoomsInARow({left, door, right}, {100, 164, 264});
        LinkWalls();
        door->handlerParam = 100;
        door->handler = BindHandler(behaviour, door);
        door->handler->function(door, MSG_INIT, nullptr);
    }

    // Ticks the door alone. Objects move only where a test calls MoveObject, which fixes the order
    // within a tick: door first, then object.
    void TickDoor(int times = 1) {
        for (int i = 0; i < times; ++i) door->handler->function(door, MSG_TICK, nullptr);
    }
};

// A closing door holds its height over a player standing in it, who can always walk out
// to either side; then it closes. Without the hold the ceiling (or the rising floor) presses
// the player below the door's floor, where no opening fits.
TEST_F(DoorTraps, ClosingDoorHoldsOverAnObjectInItThatThenWalksOut) {
    struct Case {
        const char* behaviour;
        Angle heading;  // 0: out to the right, 1024: out to the left
    };
    for (const Case c : {Case{"RTCDOR1", 0}, Case{"RTCDOR1", 1024}, Case{"RTDOR2", 0}, Case{"RTDOR2", 1024}}) {
        SCOPED_TRACE(testing::Message() << c.behaviour << " heading " << c.heading);
        // Each case starts from a fresh world, so no door position or object carries over from the
        // one before.
        TearDown();
        SetUp();
        Build(c.behaviour);
        door->handler->function(door, MSG_TRIGGER, nullptr);
        for (int i = 0; i < 100 && door->handlerState2 != 0; ++i) TickDoor();
        ASSERT_EQ(door->handlerState2, 0);

        // x = 132 is the middle of the door, which spans 100 to 164.
        Object* o = AddObject(door, 132, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);
        o->z = door->floorHeight;
        door->handler->function(door, MSG_TRIGGER, nullptr);  // it closes
        for (int tick = 0; tick < 60; ++tick) {
            TickDoor();
            MoveObject(o);
            ASSERT_EQ(o->region, door) << tick;
            ASSERT_GE(o->z, door->floorHeight) << tick;
            // The sum is widened to 64 bits so that it cannot overflow. The comparison is strict:
            // the object's top must stay below the ceiling, not touch it.
            ASSERT_LT(std::int64_t{o->z} + o->height, door->ceilingHeight) << tick;
        }
        // The state stays at 1 during the hold, so no new trigger is needed for the door to finish
        // closing later.
        EXPECT_EQ(door->handlerState2, 1) << "held, still closing";

        o->angle = c.heading;
        o->maxSpeed.forward = U(200);
        o->accel.forward = U(2000);
        o->controls = CMD_FORWARD;
        for (int tick = 0; tick < 60 && o->region == door; ++tick) {
            TickDoor();
            MoveObject(o);
        }
        EXPECT_EQ(o->region, c.heading == 0 ? right : left);
        o->controls = 0;
        for (int i = 0; i < 100 && door->handlerState2 != 0; ++i) {
            TickDoor();
            MoveObject(o);
        }
        EXPECT_EQ(door->handlerState2, 0);
        EXPECT_EQ(door->floorHeight, door->ceilingHeight) << "closed once the player had gone";
    }
}

// A door held by something that never moves (a stopped walker, a crate) answers a trigger by
// opening again, and closes on the next one as before; before, every trigger was ignored while
// it was held, so it stayed half shut for good.
TEST_F(DoorTraps, AHeldDoorOpensAgainOnATrigger) {
    for (const char* behaviour : {"RTCDOR1", "RTDOR2"}) {
        SCOPED_TRACE(behaviour);
        TearDown();
        SetUp();
        Build(behaviour);
        auto trigger = [this] { door->handler->function(door, MSG_TRIGGER, nullptr); };
        trigger();
        for (int i = 0; i < 100 && door->handlerState2 != 0; ++i) TickDoor();
        ASSERT_EQ(door->handlerState2, 0);
        const Fixed openFloor = door->floorHeight, openCeiling = door->ceilingHeight;

        Object* o = AddObject(door, 132, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);  // no behaviour: it never moves
        o->z = door->floorHeight;
        trigger();  // it closes, and is held
        TickDoor(60);
        ASSERT_EQ(door->handlerState2, 1);
        const Fixed heldFloor = door->floorHeight, heldCeiling = door->ceilingHeight;
        ASSERT_TRUE(heldFloor != openFloor || heldCeiling != openCeiling);

        trigger();  // held: it goes back
        for (int i = 0; i < 100 && door->handlerState2 != 0; ++i) TickDoor();
        EXPECT_EQ(door->handlerState2, 0);
        EXPECT_EQ(door->floorHeight, openFloor);
        EXPECT_GE(door->ceilingHeight, openCeiling);

        trigger();  // and closes again on the next trigger, held as before
        TickDoor(60);
        EXPECT_EQ(door->handlerState2, 1);
        EXPECT_EQ(door->floorHeight, heldFloor);
        EXPECT_EQ(door->ceilingHeight, heldCeiling);
    }
}

// Projectiles and objects that are not solid do not hold a door.
TEST_F(DoorTraps, ProjectilesAndObjectsThatAreNotSolidDoNotHoldADoor) {
    // The first set includes OBJ_SOLID, so it is the other two flags that keep a projectile from
    // holding the door; the second set is simply not solid.
    for (const std::uint32_t flags : {std::uint32_t{OBJ_FLYING | OBJ_STOP_ON_HIT | OBJ_SOLID}, std::uint32_t{0}}) {
        SCOPED_TRACE(flags);
        TearDown();
        SetUp();
        Build("RTCDOR1");
        door->handler->function(door, MSG_TRIGGER, nullptr);
        for (int i = 0; i < 100 && door->handlerState2 != 0; ++i) TickDoor();
        AddObject(door, 132, 50, 0, flags, 8, 16);
        door->handler->function(door, MSG_TRIGGER, nullptr);
        for (int i = 0; i < 100 && door->handlerState2 != 0; ++i) TickDoor();
        // The object is never moved and stays in the doorway. A held door would use up the 100
        // ticks with its ceiling still above the floor.
        EXPECT_EQ(door->ceilingHeight, door->floorHeight);
    }
}

// A ceiling that comes down on an object never presses it below its floor.
TEST_F(DoorTraps, ACeilingLowerThanAnObjectPressesItOnlyDownToItsFloor) {
    Region* r = AddRegion(0, 40);
    AddRoom(r, 0, 0, 200, 200);
    LinkWalls();
    Object* o = AddObject(r, 100, 100, 0, OBJ_HIT_WALLS | OBJ_SOLID);  // 56 tall
    world.zoneMotion.vertical = U(800);
    for (int i = 0; i < 5; ++i) MoveObject(o);
    EXPECT_EQ(o->z, 0);
}

}  // namespace
