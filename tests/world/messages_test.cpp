/*
 * Checks how messages reach handlers: sent directly, by tag, by broadcast when a zone unloads, and
 * as a result of linking, unlinking and deleting objects. Each test calls Load with masks for
 * objects, walls and regions, acts on the records in the world tables, and compares the log that
 * RecordDelivery fills. The log is shared, so Load empties it at the end and a test with a second
 * phase clears it in between. The order of entries matters as much as their content.
 */
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fixtures/recorder.h"
#include "fixtures/world.h"
#include "shell/level.h"
#include "world/handlers.h"
#include "world/zone.h"

namespace {

constexpr std::uint32_t ALL = 0xFFFFFFFF;

// A zone where every kind of record carries a recording handler: two rooms side by side,
// one object in each, a view, and the zone handler.
struct MessagesTest : ::testing::Test {
    fixture::Archive archive;
    // Declared after the archive, so it is destroyed first, while the archive it was built on
    // still exists.
    std::unique_ptr<fixture::Engine> engine;
    // Handlers are registered before LoadZone because loading already delivers messages; the final
    // clear removes those, leaving a test only what it causes itself. The view and zone handlers
    // get mask 0, so only messages that ignore masks reach them.
    void Load(std::uint32_t objectMask, std::uint32_t wallMask, std::uint32_t regionMask) {
        ZoneFile zone = fixture::RoomZone();
        fixture::AddRoom(zone, 512, 0, 768, 256);
        fixture::AddObject(zone, 640, 128);
        for (auto& o : zone.objects) o.handler = ZoneName::from("OREC");
        for (auto& w : zone.walls) w.handler = ZoneName::from("WREC");
        for (auto& r : zone.regions) r.handler = ZoneName::from("RREC");
        zone.views[0].handler = ZoneName::from("VREC");
        zone.trailer.zoneHandler = ZoneName::from("ZREC");
        archive.AddZone("M.ZON", zone);
        engine = std::make_unique<fixture::Engine>(archive);
        RegisterHandler("OREC", RecordDelivery, objectMask);
        RegisterHandler("WREC", RecordDelivery, wallMask);
        RegisterHandler("RREC", RecordDelivery, regionMask);
        RegisterHandler("VREC", RecordDelivery, 0);
        RegisterHandler("ZREC", RecordDelivery, 0);
        LoadZone("M.ZON");
        Deliveries().clear();
    }
    Object* object(int i) { return world.objects.at<Object>(i); }
    Wall* wall(int i) { return world.walls.at<Wall>(i); }
    Region* region(int i) { return world.regions.at<Region>(i); }
};

TEST_F(MessagesTest, SendMessageHonoursTheMask) {
    Load(MSG_TICK, 0, 0);
    // The mask holds only MSG_TICK, so the trigger is dropped. The next call has the right message
    // but a null handler and is dropped as well.
    SendMessage(object(0)->handler, object(0), MSG_TRIGGER, nullptr);
    SendMessage(nullptr, object(0), MSG_TICK, nullptr);
    EXPECT_TRUE(Deliveries().empty());
    SendMessage(object(0)->handler, object(0), MSG_TICK, wall(1));
    EXPECT_EQ(Deliveries(), (std::vector<Delivery>{{object(0), MSG_TICK, wall(1)}}));
}

TEST_F(MessagesTest, TriggerTagReachesObjectsThenWallsThenRegions) {
    Load(ALL, ALL, ALL);
    // Tags are set in a different order from the expected deliveries, to show that the order comes
    // from the tables: wall 2 precedes wall 6 although it is tagged later.
    region(1)->tag = 5;
    wall(6)->tag = 5;
    wall(2)->tag = 5;
    object(1)->tag = 5;
    object(0)->tag = 4;
    TriggerTag(5);
    const std::vector<Delivery> expected = {{object(1), MSG_TRIGGER, nullptr},
                                            {wall(2), MSG_TRIGGER, nullptr},
                                            {wall(6), MSG_TRIGGER, nullptr},
                                            {region(1), MSG_TRIGGER, nullptr}};
    EXPECT_EQ(Deliveries(), expected);
    Deliveries().clear();
    // A tag of -1 never matches, even when a record carries the same value.
    object(0)->tag = -1;
    TriggerTag(-1);
    EXPECT_TRUE(Deliveries().empty());
}

TEST_F(MessagesTest, TriggerSkipsHandlersWithoutTheTriggerBit) {
    Load(ALL, MSG_TICK | MSG_CONTACT, ALL);  // walls behave like "WTAGLI"
    wall(0)->tag = 3;
    region(0)->tag = 3;
    TriggerTag(3);
    EXPECT_EQ(Deliveries(), (std::vector<Delivery>{{region(0), MSG_TRIGGER, nullptr}}));
}

TEST_F(MessagesTest, BroadcastIgnoresMasksAndEndsWithTheZone) {
    Load(0, 0, 0);
    UnloadZone();
    const std::vector<Delivery> done = DeliveriesOf(MSG_DONE);
    // Two objects, eight walls, two regions, one view and the zone handler. The indices below are
    // the running sums: walls start at 2, regions at 10, the view at 12 and the zone handler at
    // 13.
    ASSERT_EQ(done.size(), 2u + 8u + 2u + 1u + 1u);
    // The unload has already set the table counts to zero, but the slots still hold the pointers
    // of the old records, so they are read directly.
    EXPECT_EQ(done[0].entity, world.objects.items[0]);
    EXPECT_EQ(done[2].entity, world.walls.items[0]);
    EXPECT_EQ(done[10].entity, world.regions.items[0]);
    EXPECT_EQ(done[12].entity, world.views.items[0]);
    EXPECT_EQ(done[13].entity, nullptr);  // the zone handler, last
    // A second unload says nothing more: the zone is already gone.
    Deliveries().clear();
    UnloadZone();
    EXPECT_TRUE(Deliveries().empty());
}

TEST_F(MessagesTest, InitialPlacementAnnouncesEnterBeforeInit) {
    Load(ALL, 0, ALL);
    // Load cleared its log, so the zone is loaded again to record what loading itself sends.
    LoadZone("M.ZON");
    const std::vector<Delivery>& log = Deliveries();
    // firstInit starts at log.size() to mean that no INIT has been seen, and keeps the first index
    // found; lastEnter is overwritten at each ENTER.
    std::size_t lastEnter = 0, firstInit = log.size();
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].message == MSG_ENTER) lastEnter = i;
        if (log[i].message == MSG_INIT && firstInit == log.size()) firstInit = i;
    }
    EXPECT_EQ(DeliveriesOf(MSG_ENTER).size(), 4u);  // region, then object, for each object
    EXPECT_LT(lastEnter, firstInit);
    EXPECT_EQ(DeliveriesOf(MSG_ENTER)[0], (Delivery{region(0), MSG_ENTER, object(0)}));
    EXPECT_EQ(DeliveriesOf(MSG_ENTER)[1], (Delivery{object(0), MSG_ENTER, region(0)}));
}

TEST_F(MessagesTest, MovingBetweenRegionsLeavesThenEnters) {
    Load(ALL, 0, ALL);
    Object* o = object(0);
    UnlinkObject(o);
    LinkObject(o, region(1));
    // On each side the region hears first, with the object as argument, and then the object, with
    // the region as argument.
    const std::vector<Delivery> expected = {
        {region(0), MSG_LEAVE, o}, {o, MSG_LEAVE, region(0)}, {region(1), MSG_ENTER, o}, {o, MSG_ENTER, region(1)}};
    EXPECT_EQ(Deliveries(), expected);
    EXPECT_EQ(region(0)->firstObject, nullptr);
    EXPECT_EQ(region(1)->firstObject, o);  // newest first
    EXPECT_EQ(o->nextInRegion, object(1));
}

TEST_F(MessagesTest, UnlinkKeepsTheRestOfTheList) {
    Load(0, 0, 0);
    Object* first = object(0);
    Object* second = object(1);
    UnlinkObject(second);
    LinkObject(second, region(0));  // list: second, first
    // The object is at the tail here, so its predecessor's link must be cut while the head of the
    // list stays as it is.
    UnlinkObject(first);
    EXPECT_EQ(region(0)->firstObject, second);
    EXPECT_EQ(second->nextInRegion, nullptr);
    EXPECT_EQ(first->region, nullptr);
    EXPECT_EQ(first->nextInRegion, nullptr);
    UnlinkObject(first);  // not in a region: nothing happens
    EXPECT_EQ(region(0)->firstObject, second);
    EXPECT_TRUE(Deliveries().empty());  // masks without ENTER and LEAVE hear nothing
}

TEST_F(MessagesTest, DeleteObjectDropsTickEntryThenLeaves) {
    Load(ALL, 0, ALL);
    Object* o = object(1);
    Region* r = region(1);
    // Two objects and two regions have the tick bit; the eight walls, the view and the zone
    // handler have mask 0 and add no entry.
    ASSERT_EQ(world.rteCount, 4);  // objects and regions tick
    DeleteObject(o);
    EXPECT_EQ(world.objects.count, 1);
    EXPECT_EQ(world.rteCount, 3);
    EXPECT_EQ(r->firstObject, nullptr);
    EXPECT_EQ(Deliveries(), (std::vector<Delivery>{{r, MSG_LEAVE, o}, {o, MSG_LEAVE, r}}));
    Deliveries().clear();
    // The pointer now names a record outside the live part of the table, so the second call must
    // not take away another tick entry.
    DeleteObject(o);  // no longer live: nothing happens
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(world.rteCount, 3);
}

}  // namespace
