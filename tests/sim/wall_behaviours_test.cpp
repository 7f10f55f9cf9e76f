#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "sim/behaviours.h"
#include "sim/movement.h"

namespace {

struct WallBehaviours : SimWorld {};

TEST_F(WallBehaviours, ScrollSpeedKeepsTheLowEightBitsAndOffsetWrapsAt256) {
    Region* r = AddRegion(0, 100);
    Wall* w = AddWall(AddPoint(0, 0), AddPoint(0, 100), r, nullptr, WALL_NO_PASSAGE);
    w->handlerParam = 300;
    BehaviourWTXVER(w, MSG_INIT, nullptr);
    EXPECT_EQ(w->handlerParam, U(44));
    Tick(BehaviourWTXVER, w, 12);                    // one second
    EXPECT_NEAR(w->textureOffsetY, U(44), 12 * 16);  // the frame table rounds down

    w->textureOffsetY = U(255) + 58982;  // 255.9
    Tick(BehaviourWTXVER, w);
    EXPECT_EQ(w->textureOffsetY, U(255) + 58982 + ScaleToFrame(U(44)) - U(256));
    EXPECT_GT(w->textureOffsetY, 0);
    EXPECT_LT(w->textureOffsetY, U(4));
}

TEST_F(WallBehaviours, TagWallPulsesAndEveryTouchTriggersItsTagAndTogglesThePulse) {
    world.shadesPerLevel = 4;
    Region* room = AddRegion(0, 100);
    AddRoom(room, 0, 0, 400, 400);
    Region* door = AddRegion(0, 100);
    door->tag = 5;
    door->handlerParam = 50;
    door->handler = BindHandler("RTCDOR1", door);
    LinkWalls();
    Wall* w = room->walls[0];  // x = 0
    w->tag = 5;
    w->handler = BindHandler("WTAGLI", w);
    BehaviourWTAGLI(w, MSG_INIT, nullptr);
    BehaviourRTCDOR1(door, MSG_INIT, nullptr);

    std::vector<std::int16_t> lights;
    for (int tick = 0; tick < 25; ++tick) {
        const std::int16_t before = w->lightAdjust;
        Tick(BehaviourWTAGLI, w);
        if (w->lightAdjust != before) lights.push_back(w->lightAdjust);
    }
    // One step per 10.0 TU, up to shadesPerLevel - 1 and back; the first pulse only starts it.
    EXPECT_EQ(lights, (std::vector<std::int16_t>{1, 2, 3, 2, 1, 0, 1, 2}));

    // A moving object touching the wall triggers the door and stops the pulsing.
    Object* o = AddObject(room, 20, 200, 0, OBJ_NO_MOTION | OBJ_HIT_WALLS);
    MoveObject(o);
    EXPECT_EQ(w->lightAdjust, 0);
    EXPECT_EQ(door->handlerState2, 1);
    Tick(BehaviourWTAGLI, w, 10);
    EXPECT_EQ(w->lightAdjust, 0);
    MoveObject(o);  // touched again: pulsing resumes
    Tick(BehaviourWTAGLI, w, 10);
    EXPECT_NE(w->lightAdjust, 0);
}

TEST_F(WallBehaviours, LengthFollowsMovingPointsAndTextureKeepsToTheChosenEnd) {
    for (const BlockWord param : {BlockWord{1}, BlockWord{0}}) {
        SCOPED_TRACE(param);
        Region* r = AddRegion(0, 100);
        Point* a = AddPoint(0, 0);
        Wall* w = AddWall(a, AddPoint(30, 40), r, nullptr, WALL_NO_PASSAGE);
        ASSERT_EQ(w->length, U(50));
        w->textureOffsetX = U(5);
        w->handlerParam = param;
        BehaviourWLEN(w, MSG_INIT, nullptr);
        Tick(BehaviourWLEN, w, 3);  // points at rest: nothing changes
        EXPECT_EQ(w->length, U(50));
        EXPECT_EQ(w->textureOffsetX, U(5));

        a->x = U(6);
        a->y = U(8);
        Tick(BehaviourWLEN, w);
        EXPECT_EQ(w->length, U(40));
        EXPECT_EQ(w->textureOffsetX, param ? U(15) : U(5));

        a->x = U(30);  // the ends meet: the last length stays
        a->y = U(40);
        Tick(BehaviourWLEN, w);
        EXPECT_EQ(w->length, U(40));
    }
}

TEST_F(WallBehaviours, TrackDoorRunsToItsFarEndAndBackIgnoringTriggersWhileMoving) {
    Region* r = AddRegion(0, 100);
    Point* a = AddPoint(100, 0);
    Point* b = AddPoint(100, 50);
    a->track = AddTrack({0, 8, 16, 24}, 5);
    b->track = AddTrack({0, 8, 16, 24}, 5);
    LinkRing({a, b});
    Wall* w = AddWall(a, b, r, nullptr, WALL_NO_PASSAGE);
    w->tag = 3;
    w->handler = BindHandler("WTDOR2", w);
    BehaviourWTDOR2(w, MSG_INIT, nullptr);

    TriggerTag(3);
    Tick(BehaviourWTDOR2, w);
    TriggerTag(3);  // ignored: the door keeps heading for its far end
    int ticks = 1;
    while (w->handlerState2 != 0 && ticks < 50) {
        Tick(BehaviourWTDOR2, w);
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(a->x, U(124));
    EXPECT_EQ(b->x, U(124));

    TriggerTag(3);
    for (int i = 0; i < 50 && w->handlerState2 != 0; ++i) Tick(BehaviourWTDOR2, w);
    EXPECT_EQ(a->x, U(100));
    EXPECT_EQ(b->x, U(100));
    EXPECT_EQ(a->trackStep, 0);
}

TEST_F(WallBehaviours, MonitorsShowOffScreenViewsWhoseBuffersLineUp) {
    Object* carrier = AddObject(AddRegion(0, 100), 0, 0, 0, 0);
    View* square = AddView(carrier, 64, 64);
    View* odd = AddView(carrier, 100, 64);
    View* flat = AddView(carrier, 128, 64);
    Region* r = AddRegion(0, 100);
    Wall* w = AddWall(AddPoint(0, 0), AddPoint(0, 100), r, nullptr, WALL_NO_PASSAGE);

    w->handlerParam = 1;  // 100 columns do not make picture columns
    BehaviourWMTXV(w, MSG_INIT, nullptr);
    EXPECT_EQ(w->middleTexture.picture, nullptr);
    w->handlerParam = 9;  // no such view
    BehaviourWMTXV(w, MSG_INIT, nullptr);
    EXPECT_EQ(w->middleTexture.picture, nullptr);

    w->handlerParam = 2;
    BehaviourWMTXV(w, MSG_INIT, nullptr);
    const Picture* monitor = w->middleTexture.picture;
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->height, 128);
    EXPECT_EQ(monitor->width, 64);
    EXPECT_EQ(monitor->heightShift, 7);
    EXPECT_EQ(monitor->pixels, flat->pixels);

    r->handlerParam = 2;  // a ceiling needs a square: 64 rows are too few
    BehaviourRCTXV(r, MSG_INIT, nullptr);
    EXPECT_EQ(r->ceilingTexture.picture, nullptr);
    r->handlerParam = 0;
    BehaviourRCTXV(r, MSG_INIT, nullptr);
    ASSERT_NE(r->ceilingTexture.picture, nullptr);
    EXPECT_NE(r->ceilingTexture.picture, monitor);
    EXPECT_EQ(r->ceilingTexture.picture->pixels, square->pixels);
    EXPECT_EQ(r->ceilingTexture.picture->heightShift, 6);

    square->screenX = 0;  // shown on screen: no monitor
    square->screenY = 0;
    r->ceilingTexture.picture = nullptr;
    BehaviourRCTXV(r, MSG_INIT, nullptr);
    EXPECT_EQ(r->ceilingTexture.picture, nullptr);
    (void)odd;
}

}  // namespace

namespace {

struct WallMends : SimWorld {
    // A sliding panel ("WTDOR2") across a room 300 long, ready: once triggered, its two
    // points at x = 240 step 16 units toward x = 112, one step every 5 ticks.
    Wall* AddSlidingPanel(Region* r) {
        AddRoom(r, 0, 0, 300, 100);
        Point* a = AddPoint(240, 40);
        Point* b = AddPoint(240, 60);
        a->track = AddTrack({0, -16, -32, -48, -64, -80, -96, -112, -128}, 5);
        b->track = AddTrack({0, -16, -32, -48, -64, -80, -96, -112, -128}, 5);
        LinkRing({a, b});
        Wall* w = AddWall(a, b, r, nullptr, WALL_NO_PASSAGE);
        w->handler = BindHandler("WTDOR2", w);
        LinkWalls();
        BehaviourWTDOR2(w, MSG_INIT, nullptr);
        return w;
    }
};

// An object standing still against a panel touches it on every move: that is one contact,
// which triggers once. Leaving contact and coming back triggers again.
TEST_F(WallMends, PanelTriggersOncePerContact) {
    Region* room = AddRegion(0, 100);
    AddRoom(room, 0, 0, 400, 400);
    Region* tagged = AddRegion(0, 100);
    tagged->tag = 5;
    tagged->handler = &recorder;
    LinkWalls();
    Wall* w = room->walls[0];  // x = 0
    w->tag = 5;
    w->handler = BindHandler("WTAGLI", w);
    BehaviourWTAGLI(w, MSG_INIT, nullptr);
    Object* o = AddObject(room, 24, 200, 0, OBJ_NO_MOTION | OBJ_HIT_WALLS);  // at its contact distance
    auto triggers = [tagged] { return CountDeliveries(tagged, MSG_TRIGGER); };
    for (int tick = 0; tick < 240; ++tick) {
        MoveObject(o);
        Tick(BehaviourWTAGLI, w);
    }
    EXPECT_EQ(triggers(), 1);
    EXPECT_EQ(w->handlerState2 & 0xFF, 1);  // the touch stopped the pulsing once

    o->position->x = U(100);  // away for one tick
    MoveObject(o);
    Tick(BehaviourWTAGLI, w);
    o->position->x = U(24);
    for (int tick = 0; tick < 20; ++tick) {
        MoveObject(o);
        Tick(BehaviourWTAGLI, w);
    }
    EXPECT_EQ(triggers(), 2);
    EXPECT_EQ(w->handlerState2 & 0xFF, 0);
}

// A sliding panel closing across a doorway toward a player who stands in its way holds
// its step rather than push him into the wall behind; it goes on once he has moved.
TEST_F(WallMends, SlidingDoorHoldsItsStepWhileItWouldPushSomeone) {
    Region* r = AddRegion(0, 100);
    Wall* w = AddSlidingPanel(r);
    const Point* a = w->start;
    Object* o = AddObject(r, 140, 50, 0, OBJ_NO_MOTION | OBJ_HIT_WALLS | OBJ_SOLID);
    BehaviourWTDOR2(w, MSG_TRIGGER, nullptr);
    for (int tick = 0; tick < 60; ++tick) {
        Tick(BehaviourWTDOR2, w);
        MoveObject(o);
        ASSERT_GE(a->x - o->position->x, o->radius + U(8)) << tick;
        ASSERT_EQ(o->position->x, U(140)) << tick;
    }
    EXPECT_EQ(w->handlerState2, 1);
    o->position->y = U(90);  // out of the panel's way
    o->position->x = U(40);
    for (int tick = 0; tick < 60 && w->handlerState2 != 0; ++tick) Tick(BehaviourWTDOR2, w);
    EXPECT_EQ(w->handlerState2, 0);
    EXPECT_EQ(a->x, U(112));
}

// Held by someone who never moves, the sliding panel answers a trigger by going back to
// where it started; a trigger while it moves freely is still ignored.
TEST_F(WallMends, HeldSlidingDoorGoesBackOnATrigger) {
    Region* r = AddRegion(0, 100);
    Wall* w = AddSlidingPanel(r);
    Point *a = w->start, *b = w->end;
    AddObject(r, 140, 50, 0, OBJ_NO_MOTION | OBJ_HIT_WALLS | OBJ_SOLID);
    BehaviourWTDOR2(w, MSG_TRIGGER, nullptr);
    Tick(BehaviourWTDOR2, w, 2);
    const Fixed moving = a->x;
    BehaviourWTDOR2(w, MSG_TRIGGER, nullptr);  // not held yet: ignored
    Tick(BehaviourWTDOR2, w, 55);
    ASSERT_LT(a->x, moving);
    ASSERT_EQ(w->handlerState2, 1) << "held";
    const Fixed held = a->x;
    Tick(BehaviourWTDOR2, w, 20);
    ASSERT_EQ(a->x, held);

    BehaviourWTDOR2(w, MSG_TRIGGER, nullptr);
    for (int tick = 0; tick < 80 && w->handlerState2 != 0; ++tick) Tick(BehaviourWTDOR2, w);
    EXPECT_EQ(w->handlerState2, 0);
    EXPECT_EQ(a->x, U(240));
    EXPECT_EQ(b->x, U(240));
    EXPECT_EQ(a->trackStep, 0);

    BehaviourWTDOR2(w, MSG_TRIGGER, nullptr);  // out again, and held at the same place
    Tick(BehaviourWTDOR2, w, 80);
    EXPECT_EQ(w->handlerState2, 1);
    EXPECT_EQ(a->x, held);
}

}  // namespace
