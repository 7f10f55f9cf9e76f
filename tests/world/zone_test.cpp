/*
 * Writes zone files from generated records, loads them with LoadZone and compares the world tables
 * with what the file said. The checks cover unit conversion, indices turned into pointers, the
 * wall list of each region, bound textures, and what survives a zone switch or an unload. Entries
 * go into the archive before the Engine is built on it, and handlers are registered between that
 * and LoadZone, because loading already delivers messages.
 */
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fixtures/recorder.h"
#include "fixtures/world.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "world/handlers.h"
#include "world/palette.h"
#include "world/pictures.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

constexpr std::uint32_t ALL = 0xFFFFFFFF;

struct ZoneTest : ::testing::Test {
    fixture::Archive archive;
    // The log is shared between tests, and one test compares it whole, so entries left by an
    // earlier test would make it fail.
    void SetUp() override { Deliveries().clear(); }
};

// Two rooms joined by a two-sided wall, with every kind of record.
ZoneFile TwoRooms() {
    ZoneFile zone;
    using namespace fixture;
    const std::int16_t west = AddRegion(zone, 0, 128);
    const std::int16_t east = AddRegion(zone, 8, 120);
    // (0,0) (0,256) (256,256) (256,0) (512,256) (512,0)
    const std::int16_t a = AddPoint(zone, 0, 0), b = AddPoint(zone, 0, 256), c = AddPoint(zone, 256, 256),
                       d = AddPoint(zone, 256, 0), e = AddPoint(zone, 512, 256), f = AddPoint(zone, 512, 0);
    // With y pointing up, the walls run clockwise around each room, so the front region lies to
    // the right of a wall. The opening faces west and closes the east room from behind.
    AddWall(zone, a, b, west);
    AddWall(zone, b, c, west);
    AddWall(zone, c, d, west, east);  // the opening
    AddWall(zone, d, a, west);
    AddWall(zone, c, e, east);
    AddWall(zone, e, f, east);
    AddWall(zone, f, d, east);
    AddView(zone, AddObject(zone, 128, 128, 0, "OREC"));
    // The trailer is borrowed from the standard room, which supplies the title and the sky that
    // the tests expect.
    zone.trailer = RoomZone().trailer;
    return zone;
}

TEST_F(ZoneTest, RecordsLoadAsTheFileSays) {
    ZoneFile zone = TwoRooms();
    ZoneTrack track;
    track.stepCount = 3;
    track.stepTime = 5;
    track.stepDx[1] = -7;
    track.stepDy[2] = 9;
    zone.tracks.push_back(track);
    zone.points[0].track = 0;
    // Points 0 and 3 name each other. Point 0 refers forward to a record later in the file, so
    // links must resolve whatever the order of the records.
    zone.points[0].nextLinked = 3;
    zone.points[3].nextLinked = 0;
    zone.points[1].flags = 0x3;
    zone.regions[0].flags = 0x20;  // open ceiling into region 1
    zone.regions[0].above = 1;
    zone.regions[0].floorTexture = ZoneName::from("FLOOR");
    zone.regions[0].tag = 12;
    zone.regions[0].handlerParam = -3;
    zone.walls[2].textureOffsetX = 5;
    zone.walls[2].textureOffsetY = -2;
    zone.walls[2].mass = 40;
    zone.walls[2].middleTexture = ZoneName::from("FLOOR");
    ZoneObject& o = zone.objects[0];
    o.angle = 90;
    o.z = 4;
    // The values are forward, side, vertical and turn, in that order; turn is given in degrees.
    o.maxSpeed = {{10, 20, 30, 90}};
    o.accel = {{1, 2, 3, -45}};
    o.tag = 7;
    o.handlerParam = 99;
    ZoneView& v = zone.views[0];
    v.angleOffset = -45;
    v.pitch = 3;
    v.shadeDistance = 48;
    zone.trailer.motion = {{2, 3, 4, 180}};
    archive.Add("FLOOR.PIC", fixture::PictureBytes(64, 64));
    archive.AddZone("TWO.ZON", zone);
    fixture::Engine engine(archive);
    // This is the only recording handler here, so the log holds nothing but the object's messages.
    RegisterHandler("OREC", RecordDelivery, ALL);
    LoadZone("TWO.ZON");

    ASSERT_EQ(world.points.count, 7);
    ASSERT_EQ(world.regions.count, 2);
    ASSERT_EQ(world.walls.count, 7);
    ASSERT_EQ(world.objects.count, 1);
    ASSERT_EQ(world.views.count, 1);
    ASSERT_EQ(world.tracks.count, 1);
    const Track* t = world.tracks.at<Track>(0);
    EXPECT_EQ(t->stepCount, 3);
    // The step time becomes Fixed, while the step offsets below stay whole numbers.
    EXPECT_EQ(t->stepTime, 5 * FIX_ONE);
    EXPECT_EQ(t->stepDx[1], -7);
    EXPECT_EQ(t->stepDy[2], 9);

    const Point* p0 = world.points.at<Point>(0);
    const Point* p3 = world.points.at<Point>(3);
    EXPECT_EQ(p0->track, t);
    EXPECT_EQ(p0->nextLinked, p3);
    EXPECT_EQ(p3->nextLinked, p0);
    EXPECT_EQ(world.points.at<Point>(1)->nextLinked, nullptr);
    EXPECT_EQ(world.points.at<Point>(1)->track, nullptr);
    EXPECT_EQ(world.points.at<Point>(1)->flags, 0x3u);
    EXPECT_EQ(world.points.at<Point>(2)->x, 256 * FIX_ONE);
    EXPECT_EQ(world.points.at<Point>(2)->y, 256 * FIX_ONE);

    Region* west = world.regions.at<Region>(0);
    Region* east = world.regions.at<Region>(1);
    EXPECT_EQ(west->above, east);
    EXPECT_EQ(west->below, nullptr);
    EXPECT_EQ(east->floorHeight, 8 * FIX_ONE);
    EXPECT_EQ(east->ceilingHeight, 120 * FIX_ONE);
    EXPECT_EQ(west->tag, 12);
    EXPECT_EQ(west->handlerParam, -3);
    ASSERT_NE(west->floorTexture.texture, nullptr);
    EXPECT_STREQ(west->floorTexture.texture->name, "FLOOR");
    EXPECT_EQ(west->ceilingTexture.texture, nullptr);  // "NO_NAME"

    const Wall* opening = world.walls.at<Wall>(2);
    EXPECT_EQ(opening->front, west);
    EXPECT_EQ(opening->back, east);
    // The opening runs from (256,256) to (256,0), hence 256; the length is computed from the
    // points.
    EXPECT_EQ(opening->length, 256 * FIX_ONE);
    EXPECT_EQ(opening->mass, 40 * FIX_ONE);
    EXPECT_EQ(opening->textureOffsetX, 5 * FIX_ONE);
    EXPECT_EQ(opening->textureOffsetY, -2 * FIX_ONE);
    EXPECT_EQ(opening->middleTexture.texture, west->floorTexture.texture);  // shared
    EXPECT_EQ(world.textures.count, 2);                                     // FLOOR and the sky
    EXPECT_EQ(world.walls.at<Wall>(0)->back, nullptr);

    // Each region lists the walls on either side of it, in table order.
    ASSERT_EQ(west->wallCount, 4);
    ASSERT_EQ(east->wallCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(west->walls[i], world.walls.at<Wall>(i));
    const int eastWalls[] = {2, 4, 5, 6};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(east->walls[i], world.walls.at<Wall>(eastWalls[i]));
    // Seven walls fill eight entries, because the opening is listed by both rooms.
    EXPECT_EQ(world.regionWallFill, 8);

    const Object* obj = world.objects.at<Object>(0);
    // A full circle is 2048 units, so 90 degrees becomes 512, and the view's -45 becomes -256.
    EXPECT_EQ(obj->angle, 512);
    EXPECT_EQ(obj->z, 4 * FIX_ONE);
    EXPECT_EQ(obj->radius, 16 * FIX_ONE);
    EXPECT_EQ(obj->height, 56 * FIX_ONE);
    EXPECT_EQ(obj->mass, 10 * FIX_ONE);
    EXPECT_EQ(obj->maxSpeed.forward, 10 * FIX_ONE);
    EXPECT_EQ(obj->maxSpeed.vertical, 30 * FIX_ONE);
    // Turn rates use the same angle unit but are stored as Fixed, unlike the whole-number angle of
    // the object.
    EXPECT_EQ(obj->maxSpeed.turn, 512 << 16);
    EXPECT_EQ(obj->accel.turn, -256 * FIX_ONE);
    EXPECT_EQ(obj->tag, 7);
    EXPECT_EQ(obj->handlerParam, 99);
    EXPECT_EQ(obj->region, west);
    EXPECT_EQ(west->firstObject, obj);

    const View* view = world.views.at<View>(0);
    EXPECT_EQ(view->object, obj);
    // The factor 52428 / 65536 is about 0.8, so an object 56 high has its eyes at about 44.8.
    EXPECT_EQ(view->eyeHeight, FixMul(56 * FIX_ONE, 52428));
    EXPECT_EQ(view->angleOffset, -256);
    EXPECT_EQ(view->shadeDistance, 48 * FIX_ONE);
    EXPECT_EQ(view->width, 320);
    EXPECT_EQ(world.playerView, view);

    EXPECT_STREQ(world.zoneTitle, "Test room");
    EXPECT_EQ(world.skyPeriod, 512);
    // Spreading 64 columns over a period of 512 angle units gives 0.125 columns per unit.
    EXPECT_EQ(world.skyColumnsPerAngle, FixDiv(64 * FIX_ONE, 512 * FIX_ONE));
    ASSERT_NE(world.skyTexture.texture, nullptr);
    EXPECT_EQ(world.skyTexture.texture->lastDrawn, frameTime.framesDrawn);
    EXPECT_NE(world.skyTexture.picture->pixels, nullptr);  // loaded at once
    EXPECT_EQ(world.backdropTexture.texture, nullptr);
    EXPECT_EQ(world.zoneMotion.forward, 2 * FIX_ONE);
    EXPECT_EQ(world.zoneMotion.side, 3 * FIX_ONE);
    EXPECT_EQ(world.zoneMotion.vertical, 4 * FIX_ONE);
    EXPECT_EQ(world.zoneMotion.turn, 1024 * FIX_ONE);
    EXPECT_EQ(world.lightLevels, 2);

    // The object heard of its region before the zone started.
    const std::vector<Delivery> expected = {{world.objects.at<Object>(0), MSG_ENTER, west},
                                            {world.objects.at<Object>(0), MSG_INIT, nullptr}};
    EXPECT_EQ(Deliveries(), expected);
}

TEST_F(ZoneTest, ZoneSwitchEmptiesTheZoneTablesAndKeepsLoadedPictures) {
    ZoneFile first = fixture::RoomZone();
    first.regions[0].floorTexture = ZoneName::from("SHOWN");
    first.regions[0].ceilingTexture = ZoneName::from("BOUND");
    archive.Add("SHOWN.PIC", fixture::PictureBytes(16, 16));
    archive.Add("BOUND.PIC", fixture::PictureBytes(16, 16));
    archive.AddZone("ONE.ZON", first);
    ZoneFile second = TwoRooms();
    second.objects[0].handler = NoName();
    archive.AddZone("TWO.ZON", second);
    fixture::Engine engine(archive);
    RegisterHandler("OREC", RecordDelivery, ALL);
    LoadZone("ONE.ZON");
    // Only the floor texture is drawn, so SHOWN gets pixels and sixteen uses while BOUND is known
    // by its header alone. The zone switch treats the two differently.
    MarkTextureDrawn(&world.regions.at<Region>(0)->floorTexture);
    // Capacity grows by whole chunks, so an equal value after the switch shows that the second
    // zone's seven walls went into the storage the first zone left.
    const std::int32_t wallCapacity = world.walls.capacity;
    Picture* shown = FindPicture("SHOWN");
    ASSERT_EQ(shown->useCount, 16);

    LoadZone("TWO.ZON");
    EXPECT_EQ(world.walls.count, 7);
    EXPECT_EQ(world.walls.capacity, wallCapacity);  // chunks are reused
    EXPECT_EQ(shown->useCount, 0);                  // cached, first in line for eviction
    EXPECT_NE(shown->pixels, nullptr);
    EXPECT_EQ(FindPicture("SHOWN"), shown);
    // Searches the table by hand, since FindPicture would add the record again and the check could
    // not fail.
    bool boundKept = false;
    for (std::int32_t i = 0; i < world.pictures.count; ++i)
        boundKept |= std::string(world.pictures.at<Picture>(i)->name) == "BOUND";
    EXPECT_FALSE(boundKept);             // never loaded: dropped
    EXPECT_EQ(world.textures.count, 1);  // only the new zone's sky

    UnloadZone();
    for (EntityTable* table :
         {&world.textures, &world.points, &world.tracks, &world.regions, &world.walls, &world.objects, &world.views})
        EXPECT_EQ(table->count, 0);
    EXPECT_EQ(world.rteCount, 0);
    EXPECT_EQ(world.regionWallArray, nullptr);
    EXPECT_EQ(world.shadingBlock, nullptr);
    // Registered handlers are not zone data and stay available for the next load.
    EXPECT_GT(world.handlers.count, 0);
}

TEST_F(ZoneTest, ZoneWithoutSkyLoads) {
    ZoneFile zone = fixture::RoomZone();
    zone.trailer.skyTexture = NoName();
    archive.AddZone("A.ZON", zone);
    // Starts again from the standard room so that the sky name is back and only the period
    // differs.
    zone = fixture::RoomZone();
    // The columns per angle unit are a quotient with the period as divisor, so a period of 0 must
    // yield 0 without dividing.
    zone.trailer.skyPeriod = 0;
    archive.AddZone("B.ZON", zone);
    fixture::Engine engine(archive);
    LoadZone("A.ZON");
    EXPECT_EQ(world.skyTexture.texture, nullptr);
    EXPECT_EQ(world.skyColumnsPerAngle, 0);
    LoadZone("B.ZON");
    EXPECT_EQ(world.skyPeriod, 0);
    EXPECT_EQ(world.skyColumnsPerAngle, 0);
}

TEST_F(ZoneTest, NegativeCountsLoadNoRecords) {
    Bytes bytes = WriteZoneFile(fixture::RoomZone());
    bytes[4] = bytes[5] = 0xFF;  // tracks: -1
    archive.Add("NEG.ZON", bytes);
    fixture::Engine engine(archive);
    LoadZone("NEG.ZON");
    EXPECT_EQ(world.tracks.count, 0);
    // The count of -1 acts like 0: no track is read and the sections after it are still found at
    // the right place, as the four walls show.
    EXPECT_EQ(world.walls.count, 4);
}

// Turn values beyond what a Fixed angle holds (above 5759 or below -5760 degrees a second)
// load saturated, keeping their sign; the rest convert exactly.
TEST_F(ZoneTest, TurnValuesThatDoNotFitLoadSaturated) {
    ZoneFile zone = fixture::RoomZone();
    zone.objects[0].maxSpeed.v[3] = 5759;
    zone.objects[0].accel.v[3] = 8000;
    // Index 3 is the turn component, the only one of the four that is converted from degrees.
    zone.trailer.motion.v[3] = -6000;
    archive.AddZone("TURN.ZON", zone);
    fixture::Engine engine(archive);
    LoadZone("TURN.ZON");
    const Object* o = world.objects.at<Object>(0);
    // 5759 * 512 / 90 is 32762 in whole numbers, just inside the Fixed limit of 32767. The other
    // two come to about 45511 and -34133, which lie outside the range and are held at its ends.
    EXPECT_EQ(o->maxSpeed.turn, IntToFixed(5759 * 512 / 90));
    EXPECT_EQ(o->accel.turn, INT32_MAX);  // 8000 once loaded as about -3520
    EXPECT_EQ(world.zoneMotion.turn, INT32_MIN);
}

}  // namespace
