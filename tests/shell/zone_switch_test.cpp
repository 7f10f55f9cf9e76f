// Keys 1 and 2 switch zones once per press, with frame timing stopped around each load.
#include <gtest/gtest.h>

#include <cstring>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "platform/keyboard.h"
#include "shell/controls.h"
#include "shell/level.h"
#include "shell/timing.h"
#include "world/handlers.h"
#include "world/zone.h"

namespace {

int loads = 0;

// The zone's trailer names this handler, so one MSG_INIT arrives per load and the count tells how
// often the zone was loaded.
std::int32_t CountLoads(void*, std::uint32_t message, void*) {
    if (message == MSG_INIT) ++loads;
    return 0;
}

}  // namespace

TEST(ZoneSwitch, OnePressLoadsOnceHoweverLongItIsHeld) {
    fixture::Archive archive;
    ZoneFile zone = fixture::RoomZone();
    zone.trailer.zoneHandler = ZoneName::from("ZCOUNT");
    archive.AddZone("ZAV.ZON", zone);
    fixture::Engine engine(archive);
    GenerateMathTables(sineTable, cosineTable, atanTable);
    RegisterHandler("ZCOUNT", CountLoads, MSG_INIT);
    std::memset(keyState, 0, sizeof keyState);
    loads = 0;
    LoadZone("ZAV.ZON");
    ASSERT_EQ(loads, 1);
    ResetControlState();
    keyState[KEY_1] = 1;
    // Three reads with the key down stand for a held key: the first loads the zone, the others
    // must not.
    for (int i = 0; i < 3; ++i) ReadControls();
    EXPECT_EQ(loads, 2);
    keyState[KEY_1] = 0;
    // A read with the key up is needed between presses; without it the next one would look like
    // the same press still held.
    ReadControls();
    keyState[KEY_1] = 1;
    ReadControls();
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(rateMeasure.timingActive, 1);
    ASSERT_NE(world.playerView, nullptr);
    // Let go of key 1, so that the next read can only ask for the other zone.
    keyState[KEY_1] = 0;
    // A zone the archive does not hold ends the program with its name.
    keyState[KEY_2] = 1;
    try {
        ReadControls();
        ADD_FAILURE() << "DOOR3.ZON was loaded";
    } catch (const FatalErrorException& e) { EXPECT_EQ(e.message(), "\nFatal error: Cannot open file DOOR3.ZON!\n\n"); }
    // Key state and frame timing are globals that outlive the test, so both are put back after the
    // exception.
    keyState[KEY_2] = 0;
    StopFrameTiming();
}
