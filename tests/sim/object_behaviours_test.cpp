#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/movement.h"
#include "sim/object_behaviours.h"
#include "sim/regionsearch.h"
#include "sim/view_behaviours.h"
#include "world/textures.h"

namespace {

struct ObjectBehaviours : SimWorld {
    Region* room = nullptr;
    Object* player = nullptr;

    // A 400 x 400 room with the player in the middle facing +x, and its view.
    void MakePlayer(std::int32_t x = 200) {
        room = AddRegion(0, 200);
        AddRoom(room, 0, 0, 400, 400);
        LinkWalls();
        player = AddObject(room, x, 200, 0, OBJ_HIT_WALLS | OBJ_SOLID);
        player->handler = BindHandler("OPLAY", player);
        world.playerView = AddView(player, 64, 64);
        BehaviourOPLAY(player, MSG_INIT, nullptr);
    }

    void TearDown() override {
        viewBehaviours.gunOverlay = TextureRef{};
        SimWorld::TearDown();
    }
};

TEST_F(ObjectBehaviours, HoldingFireShootsEveryFortyTuWithAOneFrameFlash) {
    OpenTestArchive(3);
    MakePlayer();
    player->controls = CMD_FIRE;
    const Fixed normal = world.playerView->shadeDistance;
    std::vector<int> shots;
    for (int tick = 0; tick < 11; ++tick) {
        const std::int32_t before = world.objects.count;
        Tick(BehaviourOPLAY, player);
        const bool fired = world.objects.count == before + 1;
        if (fired) shots.push_back(tick);
        EXPECT_EQ(world.playerView->shadeDistance, fired ? FixMul(normal, 91750) : normal) << tick;
    }
    // At 8.33 TU a tick the timer has run down on every fifth tick.
    EXPECT_EQ(shots, (std::vector<int>{0, 5, 10}));
}

TEST_F(ObjectBehaviours, ProjectileLeavesAlongTheViewAtAHeightSetByPitch) {
    struct Case {
        std::int16_t pitch;
        Fixed z;
        Fixed vertical;
    };
    const Case cases[] = {
        {0, FixMul(U(56), 45875), 0},         // level, at 0.7 of the height
        {128, FixMul(U(56), 58982), U(800)},  // 0.9 of the height, climbing at 800 a second
    };
    OpenTestArchive(3);
    MakePlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const std::int32_t ticking = world.rteCount;
        Object* p = SpawnProjectile(player, 0, c.pitch);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags, 0x0400003Eu);
        EXPECT_EQ(p->z, c.z);
        EXPECT_EQ(p->velocity.vertical, c.vertical);
        EXPECT_EQ(p->velocity.forward, U(800));
        EXPECT_EQ(p->position->x, U(200 + 16 + 16));
        EXPECT_EQ(p->position->y, U(200));
        EXPECT_EQ(p->region, room);
        EXPECT_EQ(room->firstObject, p);
        EXPECT_EQ(ObjectOfHandle(ProjectileBlock{*p}.Shooter()), player);
        EXPECT_EQ(world.rteCount, ticking + 1);
        EXPECT_NE(p->texture.texture, nullptr);
    }
}

// The spawn point lies beyond the outer wall the player stands against.
TEST_F(ObjectBehaviours, ShotAgainstAnOuterWallMakesNoProjectileButReloadsAndFlashes) {
    OpenTestArchive(3);
    MakePlayer(376);
    BindTextureRef(&viewBehaviours.gunOverlay, "SHOOT");
    const std::int32_t before = world.objects.count;
    const Fixed normal = world.playerView->shadeDistance;
    player->controls = CMD_FIRE;
    Tick(BehaviourOPLAY, player);
    EXPECT_EQ(world.objects.count, before);
    EXPECT_EQ(player->handlerParam, U(40));
    EXPECT_EQ(world.playerView->shadeDistance, FixMul(normal, 91750));
    EXPECT_EQ(viewBehaviours.gunOverlay.step, viewBehaviours.gunOverlay.texture->actions[1]);
}

// Behind the closed door the region search finds the room beyond it, which does not hold
// the spawn point: a projectile there would fly on forever without meeting a wall.
TEST_F(ObjectBehaviours, ShotIntoAClosedDoorMakesNoProjectile) {
    OpenTestArchive(3);
    room = AddRegion(0, 100);
    Region* door = AddRegion(50, 50);
    Region* beyond = AddRegion(0, 100);
    AddRoomsInARow({room, door, beyond}, {100, 120, 220});
    LinkWalls();
    player = AddObject(room, 76, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    EXPECT_EQ(SpawnProjectile(player, 0, 0), nullptr);
    EXPECT_EQ(world.objects.count, 1);
    player->position->x = U(40);  // well inside the room the shot flies
    EXPECT_NE(SpawnProjectile(player, 0, 0), nullptr);
}

TEST_F(ObjectBehaviours, ExplosionLightsRegionUntilItsLastStepThenRemovesProjectile) {
    for (const std::int32_t steps : {3, 5}) {
        SCOPED_TRACE(steps);
        TearDown();
        SetUp();
        OpenTestArchive(steps);
        MakePlayer();
        const std::int32_t pointsBefore = world.points.count;
        const std::int32_t ticking = world.rteCount;
        Object* p = SpawnProjectile(player, 0, 0);
        ASSERT_NE(p, nullptr);

        BehaviourOPROJ(p, MSG_CONTACT, player);  // its own shooter does not set it off
        EXPECT_EQ(p->handlerState2, 0);
        BehaviourOPROJ(p, MSG_HIT_WALL, room->walls[0]);
        EXPECT_EQ(p->handlerState2, 1);
        EXPECT_EQ(p->velocity.forward, 0);
        EXPECT_EQ(room->lightAdjust, -2);
        EXPECT_EQ(room->walls[3]->lightAdjust, -2);
        BehaviourOPROJ(p, MSG_HIT_FLOOR, room);  // a second hit changes nothing
        EXPECT_EQ(room->lightAdjust, -2);

        int ticks = 0;
        while (world.objects.count == 2 && ticks < 100) {
            Tick(BehaviourOPROJ, p);
            ++ticks;
        }
        EXPECT_EQ(world.objects.count, 1);
        EXPECT_EQ(world.points.count, pointsBefore);
        EXPECT_EQ(world.rteCount, ticking);
        EXPECT_EQ(room->firstObject, player);
        EXPECT_EQ(player->nextInRegion, nullptr);
        EXPECT_EQ(room->lightAdjust, steps - 3);
        for (std::int32_t i = 0; i < room->wallCount; ++i) EXPECT_EQ(room->walls[i]->lightAdjust, steps - 3);
    }
}

TEST_F(ObjectBehaviours, ProjectileExplodesOnAnyOtherSolidObject) {
    OpenTestArchive(3);
    MakePlayer();
    Object* p = SpawnProjectile(player, 0, 0);
    Object* other = AddObject(room, 100, 100, 0, OBJ_SOLID);
    BehaviourOPROJ(p, MSG_CONTACT, other);
    EXPECT_EQ(p->handlerState2, 1);
}

TEST_F(ObjectBehaviours, ReleasingRunRestoresLimitsAndAccelerationsExactly) {
    MakePlayer();
    const MotionVector limits{U(100) + 1, U(50) + 1, U(9) + 1, U(20) + 1};
    const MotionVector accel{U(30) + 1, U(15) + 1, U(7) + 1, U(5) + 1};
    player->maxSpeed = limits;
    player->accel = accel;
    player->controls = CMD_RUN;
    Tick(BehaviourOPLAY, player, 2);  // doubled once, however long it is held
    EXPECT_EQ(player->maxSpeed.forward, limits.forward * 2);
    EXPECT_EQ(player->maxSpeed.side, limits.side * 2);
    EXPECT_EQ(player->maxSpeed.turn, limits.turn * 2);
    EXPECT_EQ(player->accel.forward, accel.forward * 2);
    EXPECT_EQ(player->maxSpeed.vertical, limits.vertical);
    EXPECT_EQ(player->accel.vertical, accel.vertical);
    player->controls = 0;
    Tick(BehaviourOPLAY, player);
    EXPECT_EQ(std::memcmp(&player->maxSpeed, &limits, sizeof limits), 0);
    EXPECT_EQ(std::memcmp(&player->accel, &accel, sizeof accel), 0);
}

TEST_F(ObjectBehaviours, WalkerTurnsForOneTickAfterEachBump) {
    for (const BlockWord param : {BlockWord{1}, BlockWord{0}}) {
        SCOPED_TRACE(param);
        Region* r = AddRegion(0, 100);
        Object* w = AddObject(r, 50, 50, 0, 0);
        w->handlerParam = param;
        BehaviourOWALK(w, MSG_INIT, nullptr);
        Tick(BehaviourOWALK, w);
        EXPECT_EQ(w->controls, CMD_FORWARD);
        BehaviourOWALK(w, MSG_HIT_WALL, nullptr);
        Tick(BehaviourOWALK, w);
        EXPECT_EQ(w->controls, CMD_FORWARD | (param ? CMD_TURN_LEFT : CMD_TURN_RIGHT));
        Tick(BehaviourOWALK, w);
        EXPECT_EQ(w->controls, CMD_FORWARD);
    }
}

TEST_F(ObjectBehaviours, TriggeredWalkerStartsAndStopsOnEachTrigger) {
    world.zoneMotion.vertical = U(60);
    Region* r = AddRegion(0, 100);
    AddRoom(r, 0, 0, 400, 400);
    LinkWalls();
    Object* w = AddObject(r, 50, 200, 30, OBJ_HIT_WALLS);
    w->tag = 7;
    w->handler = BindHandler("OTWALK", w);
    w->maxSpeed.forward = w->accel.forward = U(120);
    w->handlerParam = 1;
    BehaviourOTWALK(w, MSG_INIT, nullptr);

    Tick(BehaviourOTWALK, w, 3);  // stopped: no motion, not even a fall
    EXPECT_EQ(w->position->x, U(50));
    EXPECT_EQ(w->z, U(30));
    EXPECT_EQ(w->controls, 0u);

    TriggerTag(7);
    Tick(BehaviourOTWALK, w);
    EXPECT_GT(w->position->x, U(50));
    EXPECT_LT(w->z, U(30));
    BehaviourOTWALK(w, MSG_HIT_WALL, nullptr);
    Tick(BehaviourOTWALK, w);
    EXPECT_EQ(w->controls, CMD_FORWARD | CMD_TURN_LEFT);
    Tick(BehaviourOTWALK, w);
    EXPECT_EQ(w->controls, CMD_FORWARD);

    TriggerTag(7);
    const Point at = *w->position;
    Tick(BehaviourOTWALK, w, 3);
    EXPECT_EQ(w->position->x, at.x);
    EXPECT_EQ(w->position->y, at.y);

    TriggerTag(7);
    TriggerTag(7);  // twice in a row: stopped again
    Tick(BehaviourOTWALK, w);
    EXPECT_EQ(w->position->x, at.x);
    BehaviourOTWALK(w, MSG_CONTACT, nullptr);  // a stopped walker is not woken by a bump
    EXPECT_EQ(w->handlerState2, 0);
}

}  // namespace

namespace {

// Block words that refer to records hold handles (table index + 1), and say so. Removing
// an object moves the table's last one into its place: handles that named the moved one
// follow it, and a panel whose toucher was removed keeps knowing it was touched.
TEST_F(ObjectBehaviours, HandlesFollowTheObjectTableAcrossARemoval) {
    OpenTestArchive(3);
    room = AddRegion(0, 200);
    AddRoom(room, 0, 0, 400, 400);
    LinkWalls();
    Object* gone = AddObject(room, 100, 100, 0, OBJ_HIT_WALLS);
    Object* p = AddObject(room, 300, 300, 0, OBJ_SOLID, 8, 16);
    p->handler = BindHandler("OPROJ", p);
    player = AddObject(room, 200, 200, 0, OBJ_HIT_WALLS | OBJ_SOLID);  // last in the table
    ProjectileBlock{*p}.SetShooter(player);
    Wall* panel = room->walls[0];
    panel->handler = BindHandler("WTAGLI", panel);
    BehaviourWTAGLI(panel, MSG_INIT, nullptr);
    BehaviourWTAGLI(panel, MSG_CONTACT, gone);
    EXPECT_EQ(ProjectileBlock{*p}.Shooter(), 3);
    EXPECT_EQ(PanelBlock{*panel}.Toucher(), 1);

    gone->controls = CMD_REMOVE;
    MoveObject(gone);
    ASSERT_EQ(world.objects.count, 2);
    ASSERT_EQ(world.objects.at<Object>(0), player);  // the last one took the freed place
    EXPECT_EQ(ObjectOfHandle(ProjectileBlock{*p}.Shooter()), player);
    EXPECT_EQ(PanelBlock{*panel}.Toucher(), PanelBlock::TOUCHER_GONE);
    BehaviourOPROJ(p, MSG_CONTACT, player);  // still its own shooter: no explosion
    EXPECT_EQ(ProjectileBlock{*p}.Phase(), ProjectilePhase::Flying);

    const BlockReferences shot = ReferencesOf(p->handler);
    EXPECT_EQ(shot.word[0], ReferenceTable::Object);
    EXPECT_EQ(shot.word[1], ReferenceTable::Region);
    EXPECT_EQ(ReferencesOf(panel->handler).word[2], ReferenceTable::Object);
    EXPECT_EQ(ReferencesOf(player->handler).word[0], ReferenceTable::None);
}

struct ShotMends : ObjectBehaviours {};

// The demo player's turn values: 180 and 4000 degrees a second. Doubled, the acceleration
// no longer fits a Fixed angle: it saturates, so running still turns the right way, and
// releasing restores exactly the values held before.
TEST_F(ShotMends, RunKeySaturatesTheTurnAndKeepsTurningTheRightWay) {
    MakePlayer();
    world.zoneMotion.turn = TurnFromDegrees(1800);
    const MotionVector limits{U(250), U(200), U(300), TurnFromDegrees(180)};
    const MotionVector accel{U(2000), U(2000), U(1600), TurnFromDegrees(4000)};
    for (const std::uint32_t turn : {std::uint32_t{CMD_TURN_LEFT}, std::uint32_t{CMD_TURN_RIGHT}}) {
        SCOPED_TRACE(turn);
        player->maxSpeed = limits;
        player->accel = accel;
        player->angle = 512;
        player->velocity = MotionVector{};
        player->controls = CMD_RUN | turn;
        Tick(BehaviourOPLAY, player, 6);
        EXPECT_EQ(player->accel.turn, INT32_MAX);
        EXPECT_EQ(player->maxSpeed.turn, 2 * limits.turn);
        const std::int32_t turned = player->angle - 512;
        if (turn == CMD_TURN_LEFT)
            EXPECT_GT(turned, 0);
        else
            EXPECT_LT(turned, 0);
        player->controls = 0;
        Tick(BehaviourOPLAY, player);
        EXPECT_EQ(std::memcmp(&player->maxSpeed, &limits, sizeof limits), 0);
        EXPECT_EQ(std::memcmp(&player->accel, &accel, sizeof accel), 0);
    }
}

// Glass and bars are two-sided walls without passage: a shooter pressed against one must
// not fire into the region behind it.
TEST_F(ShotMends, ShotAgainstGlassMakesNoProjectile) {
    OpenTestArchive(3);
    room = AddRegion(0, 100);
    Region* behind = AddRegion(0, 100);
    Point *a = AddPoint(0, 0), *b = AddPoint(0, 100), *c = AddPoint(100, 100), *d = AddPoint(100, 0);
    Point *e = AddPoint(200, 100), *f = AddPoint(200, 0);
    AddWall(a, b, room, nullptr, WALL_NO_PASSAGE);
    AddWall(b, c, room, nullptr, WALL_NO_PASSAGE);
    Wall* glass = AddWall(c, d, room, behind, WALL_NO_PASSAGE | WALL_TRANSLUCENT);
    AddWall(d, a, room, nullptr, WALL_NO_PASSAGE);
    AddWall(c, e, behind, nullptr, WALL_NO_PASSAGE);
    AddWall(e, f, behind, nullptr, WALL_NO_PASSAGE);
    AddWall(f, d, behind, nullptr, WALL_NO_PASSAGE);
    LinkWalls();
    player = AddObject(room, 76, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    EXPECT_EQ(SpawnProjectile(player, 0, 0), nullptr);
    EXPECT_EQ(behind->firstObject, nullptr);
    glass->flags = 0;  // an open doorway: the shot flies through
    Object* p = SpawnProjectile(player, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->region, behind);
}

// Whether a shot leaves toward a ledge is the projectile's own fit (its base 39.2 up, 16
// tall, no step allowance), not the shooter's: a ledge 36 high is too high for the player to
// step onto, but the shot flies over it.
TEST_F(ShotMends, AShotOverALedgeFliesByTheProjectilesOwnFit) {
    struct Case {
        std::int32_t ledge, ceiling;
        bool flies;
    };
    for (const Case c :
         {Case{36, 100, true}, Case{20, 100, true}, Case{0, 100, true}, Case{45, 100, false}, Case{0, 52, false}}) {
        SCOPED_TRACE(testing::Message() << "ledge " << c.ledge << " ceiling " << c.ceiling);
        TearDown();
        SetUp();
        OpenTestArchive(3);
        room = AddRegion(0, 100);
        Region* ledge = AddRegion(c.ledge, c.ceiling);
        AddTwoRooms(room, ledge);
        LinkWalls();
        player = AddObject(room, 76, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);  // spawn point: x = 108
        Object* p = SpawnProjectile(player, 0, 0);
        if (!c.flies) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(ledge->firstObject, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->region, ledge);
        EXPECT_EQ(p->z, FixMul(U(56), 45875));
    }
}

// Beyond an opening, in a hall wider than the region search reaches, the projectile is
// placed in the hall it flies into; the search alone would find no region there.
TEST_F(ShotMends, AShotIntoAHallWiderThanTheSearchIsPlacedInTheHall) {
    OpenTestArchive(3);
    room = AddRegion(0, 100);
    Region* hall = AddRegion(0, 100);
    AddTwoRooms(room, hall, 3200);
    LinkWalls();
    player = AddObject(room, 76, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    EXPECT_THROW(FindRegionAt(U(108), U(50), U(39), 0), FatalErrorException);
    Object* p = SpawnProjectile(player, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->region, hall);
}

// A spawn point the projectile could reach but that lies in no region at all (a hole in
// the zone, not a wall the shot was fired at) ends the program as a zone fault does.
TEST_F(ShotMends, ASpawnPointInNoRegionIsFatal) {
    OpenTestArchive(3);
    room = AddRegion(0, 100);
    Region* beyond = AddRegion(0, 100);
    Point *a = AddPoint(0, 0), *b = AddPoint(0, 100), *c = AddPoint(100, 100), *d = AddPoint(100, 0);
    AddWall(a, b, room, nullptr, WALL_NO_PASSAGE);
    AddWall(b, c, room, nullptr, WALL_NO_PASSAGE);
    AddWall(c, d, room, beyond, 0);  // an opening onto a region with no other wall
    AddWall(d, a, room, nullptr, WALL_NO_PASSAGE);
    LinkWalls();
    player = AddObject(room, 76, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    try {
        SpawnProjectile(player, 0, 0);
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalErrorException& e) { EXPECT_EQ(e.code(), ERR_NOT_FOUND); }
}

// A wall of a region far above the shot (a gallery over a cellar) is not in its way.
TEST_F(ShotMends, WallsOfARegionAboveDoNotStopAShot) {
    OpenTestArchive(3);
    room = AddRegion(0, 100);
    AddRoom(room, 0, 0, 400, 100);
    Region* above = AddRegion(200, 300);
    AddRoom(above, 120, -50, 180, 150);
    LinkWalls();
    player = AddObject(room, 100, 50, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    Object* p = SpawnProjectile(player, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->region, room);
}

// Far from the walls of a room wider than the region search reaches, the projectile is
// placed in the shooter's own region.
TEST_F(ShotMends, ShotInARoomWiderThanTheSearchIsPlacedInTheShootersRegion) {
    OpenTestArchive(3);
    room = AddRegion(0, 200);
    AddRoom(room, 0, 0, 3000, 400);
    LinkWalls();
    player = AddObject(room, 200, 200, 0, OBJ_HIT_WALLS | OBJ_SOLID);
    Object* p = SpawnProjectile(player, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->region, room);
    EXPECT_EQ(p->position->x, U(232));
}

// With every entry of the tick list taken, a shot finds no room and makes no projectile
// instead of ending the program.
TEST_F(ShotMends, ShotWithTheTickListFullMakesNoProjectile) {
    OpenTestArchive(3);
    MakePlayer();
    const std::int32_t ticking = world.rteCount;
    while (world.rteCount < RTE_LIMIT) BindHandler("OWALK", AddObject(room, 100, 100, 0, 0));
    const std::int32_t objectsBefore = world.objects.count;
    player->controls = CMD_FIRE;
    EXPECT_NO_THROW(Tick(BehaviourOPLAY, player));
    EXPECT_EQ(world.objects.count, objectsBefore);
    EXPECT_EQ(player->handlerParam, U(40));  // it reloads as after any shot
    EXPECT_GT(world.rteCount, ticking);
}

}  // namespace
