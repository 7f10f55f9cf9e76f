// Both demo zones left running headless for 100000 frames at the program's headless rate,
// with every tag triggered now and then: doors, lifts and track points never leave the
// range between their ends, the doors keep opening and closing, and every object stays
// where it belongs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/maintenance.h"
#include "base/fatal.h"
#include "fixtures/world.h"
#include "render/views.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/program.h"
#include "shell/timing.h"
#include "sim/regionsearch.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"
#include "zavtool/zone_file.h"

namespace {

const std::string kArchive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
// At 35 frames a second this is about 2857 seconds, or 47 minutes, of the world's time.
constexpr std::int32_t kFrames = 100000;

// A region without a handler gives an empty name, which matches none of the movers' names below.
std::string HandlerName(const Handler* h) { return h ? std::string(h->name) : std::string(); }

// A region that moves its floor or ceiling, with the zone's own heights.
struct Mover {
    Region* region;
    std::string handler;
    Fixed floor, ceiling;  // as in the zone
    Fixed step;            // one frame's travel
    // These count arrivals at an end, not frames spent there. A mover starts as closed, so resting
    // closed from the first frame adds nothing.
    std::int32_t opened = 0, closed = 0;
    bool wasOpen = false, wasClosed = true;
};

// The home position is taken after loading and before the first tick; the track's offsets are
// measured from it.
struct Tracked {
    Point* point;
    Fixed homeX, homeY;
    std::int32_t ends = 0;  // frames at the far end of the track
};

TEST(DemoZoneSoak, DoorsLiftsAndTracksStayBetweenTheirEndsInBothZones) {
    if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
    std::vector<ArchiveMember> members;
    // The archive is also read directly, apart from the engine, so that the limits come from the
    // zone's own data and not from a world that has already moved.
    ASSERT_TRUE(ReadArchiveFile(kArchive, members).ok());
    for (const char* zone : {"ZAV.ZON", "DOOR3.ZON"}) {
        SCOPED_TRACE(zone);
        ZoneFile file;
        for (const ArchiveMember& m : members)
            if (m.name == zone) file = ReadZoneFile(m.data, zone);
        // A zone missing from the archive leaves file empty and stops the test here.
        ASSERT_FALSE(file.regions.empty());

        EngineParts parts;
        parts.openArchive = [] { ASSERT_EQ(ArchiveOpen(kArchive.c_str()), 1); };
        parts.viewWidth = 320;
        parts.viewHeight = 200;
        EngineScope engine(std::move(parts));
        // The rate has to be set before the speeds below are scaled to one frame's travel.
        SetFrameRate(IntToFixed(35));
        try {
            LoadZone(zone);
        } catch (const FatalErrorException& e) { FAIL() << e.message(); }

        std::vector<Mover> movers;
        for (std::int32_t i = 0; i < world.regions.count; ++i) {
            Region* r = world.regions.at<Region>(i);
            const std::string handler = HandlerName(r->handler);
            if (handler != "RTCDOR1" && handler != "RTDOR2" && handler != "RFUP1") continue;
            const ZoneRegion& source = file.regions.at(static_cast<std::size_t>(i));
            // Regions are paired by index, so the handler's name is compared to show that both
            // lists have the same order.
            ASSERT_EQ(source.handler.text(), handler) << "region " << i;
            // Only the size of the parameter matters for the travel: -4 and 4 give the same step.
            movers.push_back(
                {r, handler, IntToFixed(source.floorHeight), IntToFixed(source.ceilingHeight),
                 ScaleToFrame(IntToFixed(source.handlerParam < 0 ? -source.handlerParam : source.handlerParam))});
        }
        std::vector<Tracked> tracked;
        for (std::int32_t i = 0; i < world.points.count; ++i) {
            Point* p = world.points.at<Point>(i);
            if (p->track) tracked.push_back({p, p->x, p->y});
        }
        // A set, so a tag shared by several walls, regions or objects is triggered once a round.
        // The values -1 and 0 are taken out below and never triggered.
        std::set<std::int32_t> tags;
        for (std::int32_t i = 0; i < world.walls.count; ++i) tags.insert(world.walls.at<Wall>(i)->tag);
        for (std::int32_t i = 0; i < world.regions.count; ++i) tags.insert(world.regions.at<Region>(i)->tag);
        for (std::int32_t i = 0; i < world.objects.count; ++i) tags.insert(world.objects.at<Object>(i)->tag);
        tags.erase(-1);
        tags.erase(0);
        const std::int32_t objectCount = world.objects.count, pointCount = world.points.count,
                           tickCount = world.rteCount;

        for (std::int32_t frame = 0; frame < kFrames; ++frame) {
            // Frames 0, 997 and so on up to 99700 make 101 rounds, each before that frame's tick.
            if (frame % 997 == 0)
                for (std::int32_t tag : tags) TriggerTag(tag);
            TickWorld();
            for (Mover& m : movers) {
                const Region& r = *m.region;
                SCOPED_TRACE(testing::Message() << m.handler << " at frame " << frame);
                bool open = false, closed = false;
                if (m.handler == "RTCDOR1") {
                    // This door's floor stays put and its ceiling comes down to it, so closed
                    // means that the two meet.
                    ASSERT_EQ(r.floorHeight, m.floor);
                    ASSERT_GE(r.ceilingHeight, m.floor);
                    ASSERT_LE(r.ceilingHeight, m.ceiling);
                    open = r.ceilingHeight == m.ceiling;
                    closed = r.ceilingHeight == m.floor;
                } else if (m.handler == "RTDOR2") {
                    // Only the lower half stops exactly; the upper one within a frame's travel.
                    ASSERT_GE(r.floorHeight, m.floor);
                    // Both halves move and may meet but not cross. Where they meet can vary, so
                    // closed compares them with each other and not with a fixed height.
                    ASSERT_LE(r.floorHeight, r.ceilingHeight);
                    ASSERT_LE(r.ceilingHeight, m.ceiling + m.step);
                    open = r.floorHeight == m.floor;
                    closed = r.floorHeight == r.ceilingHeight;
                } else {
                    ASSERT_EQ(r.ceilingHeight, m.ceiling);
                    ASSERT_GE(r.floorHeight, m.floor);
                    // The lift's floor rises to 64 units below the ceiling: with a floor at 0 and
                    // a ceiling at 192 it stops at 128. Open here means fully raised.
                    ASSERT_LE(r.floorHeight, m.ceiling - IntToFixed(64));
                    open = r.floorHeight == m.ceiling - IntToFixed(64);
                    closed = r.floorHeight == m.floor;
                }
                // Adds one only in the frame where the state begins, so the old states must be
                // updated after both counts.
                m.opened += open && !m.wasOpen;
                m.closed += closed && !m.wasClosed;
                m.wasOpen = open;
                m.wasClosed = closed;
            }
            for (Tracked& t : tracked) {
                const Track& track = *t.point->track;
                // The step can be negative; its size is the index into the track, so -3 and 3 both
                // stand for entry 3.
                const std::int32_t step = t.point->trackStep < 0 ? -t.point->trackStep : t.point->trackStep;
                // Must come before the two lines below, which index the track's offsets with step.
                ASSERT_LT(step, track.stepCount) << "frame " << frame;
                ASSERT_EQ(t.point->x - t.homeX, IntToFixed(track.stepDx[step])) << "frame " << frame;
                ASSERT_EQ(t.point->y - t.homeY, IntToFixed(track.stepDy[step])) << "frame " << frame;
                t.ends += step == track.stepCount - 1;
            }
        }
        EXPECT_GE(movers.size(), 2u) << "no doors or lift";
        std::int32_t slid = 0;
        // Counts points, not visits: a point that was at the far end for even one frame adds one.
        for (const Tracked& t : tracked) slid += t.ends > 0;
        EXPECT_GE(slid, 2) << "the sliding door's points never reached the end of their track";
        for (const Mover& m : movers) {
            SCOPED_TRACE(m.handler);
            // With 101 rounds of triggers, 20 arrivals leave ample room for rounds that fall in
            // the middle of a movement, yet catch a mover that gets stuck early.
            EXPECT_GE(m.opened, 20) << "it stopped opening";
            EXPECT_GE(m.closed, 20) << "it stopped closing";
        }

        // Triggers and ticks must neither add nor lose objects, points or tick routines compared
        // with the counts taken after loading.
        EXPECT_EQ(world.objects.count, objectCount);
        EXPECT_EQ(world.points.count, pointCount);
        EXPECT_EQ(world.rteCount, tickCount);
        fixture::ExpectEveryObjectInItsRegion();
    }
}

}  // namespace
