// The game's own behaviours on small worlds built by the test: a pickup, an exit, a
// walker that answers a shot and a gate.
#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/object_behaviours.h"
#include "sim/view_behaviours.h"
#include "world/zone.h"
#include "world/events.h"

namespace {

struct GameBehaviours : SimWorld {
    Region* room = nullptr;
    Object* player = nullptr;

    // A 400 x 400 room with the player in the middle, facing +x.
    void MakeRoom() {
        // Floor 0 and ceiling 200. The player needs the region, and its view needs the player, so
        // the order matters. Events are cleared last, so the counts begin after OPLAY's MSG_INIT.
        room = AddRegion(0, 200);
        AddRoom(room, 0, 0, 400, 400);
        LinkWalls();
        player = AddObject(room, 200, 200, 0, OBJ_HIT_WALLS | OBJ_SOLID);
        player->handler = BindHandler("OPLAY", player);
        world.playerView = AddView(player, 64, 64);
        BehaviourOPLAY(player, MSG_INIT, nullptr);
        world.pickupsFound = 0;
        world.zoneRequest = 0;
        ClearTickEvents();
    }

    // Only binds the handler; the tests call BehaviourOPICK themselves, so a contact happens
    // exactly when a test says so.
    Object* AddPickup(std::int32_t x, std::int32_t y) {
        Object* o = AddObject(room, x, y, 0, OBJ_SOLID | OBJ_NO_MOTION, 8, 16);
        o->handler = BindHandler("OPICK", o);
        return o;
    }

    std::int32_t CountEvents(EventKind kind) const {
        std::int32_t n = 0;
        for (const WorldEvent& e : TickEvents()) n += e.kind == kind;
        return n;
    }

    void TearDown() override {
        // viewBehaviours is a global, so its texture reference is emptied before the world goes
        // down and does not reach the next test.
        viewBehaviours.gunOverlay = TextureRef{};
        SimWorld::TearDown();
    }
};

TEST_F(GameBehaviours, APickupGoesOnlyWhenThePlayerTouchesIt) {
    struct Case {
        const char* name;
        bool byPlayer;
        std::int32_t found;
        std::int32_t objectsAfter;  // player, the other object, what is left of the pickup
    };
    const Case cases[] = {
        {"touched by the player", true, 1, 2},
        {"touched by another object", false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRoom();
        Object* other = AddObject(room, 50, 50, 0, OBJ_SOLID);
        Object* pickup = AddPickup(230, 200);
        BehaviourOPICK(pickup, MSG_CONTACT, c.byPlayer ? player : other);
        // The pickup is still there for this call, and a repeated contact must not count twice:
        // found stays 1 and there is one event.
        BehaviourOPICK(pickup, MSG_CONTACT, c.byPlayer ? player : other);  // a second contact in the tick
        EXPECT_EQ(world.pickupsFound, c.found);
        EXPECT_EQ(CountEvents(EventKind::Pickup), c.found);
        if (c.found) {
            // Read only when a pickup was found, since back() needs a list that is not empty.
            EXPECT_EQ(TickEvents().back().value, 1);
        }
        Tick(BehaviourOPICK, pickup);
        // Three objects were made; a collected pickup is gone after its tick, which leaves two.
        EXPECT_EQ(world.objects.count, c.objectsAfter);
        EXPECT_EQ(ZoneGoalMet(), c.byPlayer);
        // Each case gets a fresh world. The SetUp after the last one leaves a world for the
        // TearDown that gtest itself calls.
        TearDown();
        SetUp();
    }
}

TEST_F(GameBehaviours, AnExitAsksForItsZoneWhenTheGoalIsMetOrAlways) {
    struct Case {
        const char* name;
        BlockWord param;
        bool collected;  // the zone's one pickup
        bool inside;     // the player in the exit's region
        std::int32_t request;
    };
    // The parameter holds the zone number, with EXIT_ALWAYS as a flag beside it that skips the
    // goal: 1 with the flag asks for zone 1. A request of 0 means none, so zone 0 is asked for as
    // FINISH_REQUEST.
    const Case cases[] = {
        {"goal not met", 2, false, true, 0},
        {"goal met", 2, true, true, 2},
        {"goal met, player elsewhere", 2, true, false, 0},
        {"always, goal not met", 1 | ExitBlock::EXIT_ALWAYS, false, true, 1},
        {"to the finish, goal met", 0, true, true, FINISH_REQUEST},
        {"to the finish, goal not met", 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRoom();
        Object* pickup = AddPickup(300, 300);
        // A second region without the player in it; the player stays in the room, so this exit
        // must not ask for anything.
        Region* exit = c.inside ? room : AddRegion(0, 200);
        exit->handlerParam = c.param;
        exit->handler = BindHandler("REXIT", exit);
        if (c.collected) {
            BehaviourOPICK(pickup, MSG_CONTACT, player);
            Tick(BehaviourOPICK, pickup);
        }
        Tick(BehaviourREXIT, exit);
        EXPECT_EQ(world.zoneRequest, c.request);
        TearDown();
        SetUp();
    }
}

TEST_F(GameBehaviours, AZoneWithoutPickupsNeverMeetsItsGoal) {
    MakeRoom();
    // None found out of none must not pass for a finished zone, or exits and gates would open at
    // once.
    EXPECT_FALSE(ZoneGoalMet());
}

TEST_F(GameBehaviours, AShotWalkerFlinchesFacesTheShooterAndFallsAfterItsHits) {
    struct Case {
        const char* name;
        std::int32_t shots;
        ShotWalkerPhase phase;
        std::int32_t explosions;
    };
    const Case cases[] = {
        {"hit once", 1, ShotWalkerPhase::Flinching, 0},
        {"hit until it falls", 2, ShotWalkerPhase::Down, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenTestArchive(3);
        MakeRoom();
        // The walker north-east of the player, facing away (+x); it falls at the second hit.
        Object* walker = AddObject(room, 300, 300, 0, OBJ_HIT_WALLS | OBJ_SOLID);
        // The number of hits it takes: the first makes it flinch, the second brings it down.
        walker->handlerParam = 2;
        walker->handler = BindHandler("OSWALK", walker);
        BehaviourOSWALK(walker, MSG_INIT, nullptr);
        // Set after MSG_INIT, so the turn toward the shooter starts from a known angle.
        walker->angle = 0;
        for (std::int32_t i = 0; i < c.shots; ++i) {
            Object* shot = SpawnProjectile(player, 0, 0);
            ASSERT_NE(shot, nullptr);
            BehaviourOSWALK(walker, MSG_CONTACT, shot);
            // On the last shot of the second case this contact reaches a walker already down; hits
            // stay at 2 and there is still one explosion.
            BehaviourOSWALK(walker, MSG_CONTACT, shot);  // the same shot again while it flinches
            if (i + 1 < c.shots) {
                // The next shot counts only once the walker is walking again, so the flinch has to
                // run out first.
                for (int t = 0; t < 12; ++t) Tick(BehaviourOSWALK, walker);  // the flinch passes
                EXPECT_EQ(ShotWalkerBlock{*walker}.Phase(), ShotWalkerPhase::Walking);
            }
        }
        const ShotWalkerBlock block{*walker};
        EXPECT_EQ(block.Hits(), c.shots);
        EXPECT_EQ(block.Phase(), c.phase);
        EXPECT_EQ(CountEvents(EventKind::Explosion), c.explosions);
        // Facing the player, south-west of it: 5/8 of the circle.
        EXPECT_NEAR(walker->angle & 2047, 1280, 2);
        // Neither a flinching walker nor a fallen one walks.
        const Fixed x = walker->position->x, y = walker->position->y;
        Tick(BehaviourOSWALK, walker);
        EXPECT_EQ(walker->position->x, x);
        EXPECT_EQ(walker->position->y, y);
        // Compares two truths, so it checks both ways: a fallen walker has lost OBJ_SOLID and a
        // flinching one still has it.
        EXPECT_EQ((walker->flags & OBJ_SOLID) == 0, c.phase == ShotWalkerPhase::Down);
        TearDown();
        SetUp();
    }
}

TEST_F(GameBehaviours, AGateOpensWhenTheGoalIsMetAndNotByATrigger) {
    MakeRoom();
    Object* pickup = AddPickup(300, 300);
    Region* gate = AddRegion(0, 128);
    gate->handlerParam = 64;
    gate->handler = BindHandler("RGATE", gate);
    BehaviourRGATE(gate, MSG_INIT, nullptr);
    // MSG_INIT shuts the gate by bringing the ceiling from 128 down to the floor; the height it
    // was built with is the one it later opens to.
    EXPECT_EQ(gate->ceilingHeight, gate->floorHeight);
    BehaviourRGATE(gate, MSG_TRIGGER, nullptr);
    // Long enough for a gate that obeyed the trigger to have visibly moved.
    Tick(BehaviourRGATE, gate, 30);
    EXPECT_EQ(gate->ceilingHeight, gate->floorHeight) << "closed until the goal is met";
    BehaviourOPICK(pickup, MSG_CONTACT, player);
    // The goal must be met before the gate's ticks, as the gate looks for it there and gets no
    // message about it.
    Tick(BehaviourOPICK, pickup);
    Tick(BehaviourRGATE, gate, 40);  // 64 units a second: two seconds and a little
    EXPECT_EQ(gate->ceilingHeight, U(128));
    // One stop event for the whole opening, although ticks go on after the gate has reached 128.
    EXPECT_EQ(CountEvents(EventKind::DoorStop), 1);
    Tick(BehaviourRGATE, gate, 40);
    EXPECT_EQ(gate->ceilingHeight, U(128)) << "it stays open";
}

}  // namespace
