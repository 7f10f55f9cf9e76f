#include <gtest/gtest.h>

#include "sim/behaviours.h"
#include "world_builder.h"

namespace {

struct RegionBehaviours : SimWorld {
    // Ticks until the door stops moving (handlerState2 back to 0).
    static int RunDoor(HandlerFunction f, Region* r) {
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
    r->handlerParam = 50;
    BehaviourRTCDOR1(r, MSG_INIT, nullptr);
    EXPECT_EQ(r->ceilingHeight, 0);  // starts closed

    BehaviourRTCDOR1(r, MSG_TRIGGER, nullptr);
    Tick(BehaviourRTCDOR1, r);
    BehaviourRTCDOR1(r, MSG_TRIGGER, nullptr);  // ignored while moving
    RunDoor(BehaviourRTCDOR1, r);
    EXPECT_EQ(r->ceilingHeight, U(100));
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
    EXPECT_EQ(r->floorHeight, U(50));
    EXPECT_EQ(r->ceilingHeight, U(50));

    BehaviourRTDOR2(r, MSG_TRIGGER, nullptr);
    const int ticks = RunDoor(BehaviourRTDOR2, r);
    EXPECT_EQ(r->floorHeight, 0);  // only the floor is clamped
    EXPECT_EQ(r->ceilingHeight, U(50) + ticks * ScaleToFrame(U(50)));
    EXPECT_GE(r->ceilingHeight, U(100));
    EXPECT_LT(r->ceilingHeight, U(100) + ScaleToFrame(U(50)));

    BehaviourRTDOR2(r, MSG_TRIGGER, nullptr);
    RunDoor(BehaviourRTDOR2, r);
    EXPECT_EQ(r->floorHeight, r->ceilingHeight);
    EXPECT_EQ(r->handlerParam, -U(50));
}

TEST_F(RegionBehaviours, LiftTravelsBetweenItsFloorAndSixtyFourBelowTheCeiling) {
    Region* r = AddRegion(0, 200);
    r->handlerParam = 100;
    BehaviourRFUP1(r, MSG_INIT, nullptr);
    Fixed highest = 0;
    int turnsAtTop = 0, turnsAtBottom = 0;
    for (int tick = 0; tick < 80; ++tick) {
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
