/*
 * Checks how handlers are registered by name, looked up and bound to entities, and how the list of
 * ticking entries is kept. The fixture starts an engine, which fills the handler table with the
 * built-in behaviours, then registers one handler with the tick bit and one without. Binding goes
 * by name and replaces an entity's earlier entry, while RteAdd and RteRemove work on single
 * entries and allow duplicates. Handler table and list both live in the global world.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "base/fatal.h"
#include "fixtures/recorder.h"
#include "fixtures/world.h"
#include "sim/behaviours.h"
#include "world/handlers.h"

namespace {

struct HandlersTest : ::testing::Test {
    // Declared before engine so that it is destroyed after it: the engine is built on this
    // archive.
    fixture::Archive archive;
    std::unique_ptr<fixture::Engine> engine;
    Handler* ticking = nullptr;
    Handler* quiet = nullptr;
    // Only the addresses are used, as entities in the tick list.
    int a = 0, b = 0, c = 0;
    void SetUp() override {
        engine = std::make_unique<fixture::Engine>(archive);
        RegisterHandler("OTICK", RecordDelivery, MSG_TICK);
        RegisterHandler("OQUIET", RecordDelivery, MSG_INIT);
        ticking = FindHandler("OTICK");
        quiet = FindHandler("OQUIET");
    }
};

TEST_F(HandlersTest, BehavioursAreRegisteredInOrderWithTheirMasks) {
    struct Expected {
        const char* name;
        HandlerFunction function;
        std::uint32_t mask;
    };
    // Masks are plain numbers rather than MSG_ names, so a changed constant shows up here as well
    // as a changed registration. Row order is table order.
    const Expected expected[] = {
        {"OPLAY", BehaviourOPLAY, 16},    {"OPROJ", BehaviourOPROJ, 3856},   {"OWALK", BehaviourOWALK, 784},
        {"OTWALK", BehaviourOTWALK, 848}, {"WTXVER", BehaviourWTXVER, 16},   {"WTAGLI", BehaviourWTAGLI, 528},
        {"WMTXV", BehaviourWMTXV, 0},     {"WANIM", BehaviourWANIM, 16},     {"WLEN", BehaviourWLEN, 16},
        {"WTDOR2", BehaviourWTDOR2, 80},  {"RANIM", BehaviourRANIM, 16},     {"RCTXV", BehaviourRCTXV, 0},
        {"RFUP1", BehaviourRFUP1, 16},    {"RTCDOR1", BehaviourRTCDOR1, 80}, {"RTDOR2", BehaviourRTDOR2, 80},
        {"VDEF", BehaviourVDEF, 32},      {"VROT", BehaviourVROT, 32},
        // The game's own, after the seventeen.
        {"OPICK", BehaviourOPICK, 528},   {"OSWALK", BehaviourOSWALK, 784},  {"REXIT", BehaviourREXIT, 16},
        {"RGATE", BehaviourRGATE, 16},
    };
    constexpr int builtIn = static_cast<int>(std::size(expected));
    // The 21 rows plus OTICK and OQUIET from SetUp make 23.
    ASSERT_EQ(world.handlers.count, builtIn + 2);
    for (int i = 0; i < builtIn; ++i) {
        const Handler* h = world.handlers.at<Handler>(i);
        EXPECT_STREQ(h->name, expected[i].name);
        EXPECT_EQ(h->function, expected[i].function) << expected[i].name;
        EXPECT_EQ(h->mask, expected[i].mask) << expected[i].name;
    }
}

TEST_F(HandlersTest, BindingEnrolsOnlyTickingHandlersOnce) {
    EXPECT_EQ(BindHandler("OQUIET", &a), quiet);
    EXPECT_EQ(world.rteCount, 0);
    EXPECT_EQ(BindHandler("OTICK", &a), ticking);
    // Binding again drops a's old entry before adding the new one, so the count stays at 1; a
    // second RteAdd would make it 2.
    EXPECT_EQ(BindHandler("OTICK", &a), ticking);
    ASSERT_EQ(world.rteCount, 1);
    EXPECT_EQ(world.rteList[0].handler, ticking);
    EXPECT_EQ(world.rteList[0].entity, &a);
    // "NO_NAME" binds nothing and still drops the old tick entry.
    EXPECT_EQ(BindHandler("NO_NAME", &a), nullptr);
    EXPECT_EQ(world.rteCount, 0);
}

TEST_F(HandlersTest, NamesCompareExactlyAndFirstRegisteredWins) {
    RegisterHandler("OTICK", RecordDelivery, 0);
    EXPECT_EQ(FindHandler("OTICK"), ticking);
    try {
        BindHandler("otick", &a);
        FAIL();
    } catch (const FatalErrorException& e) { EXPECT_EQ(e.message(), FatalMessage(ERR_NOT_FOUND, "otick")); }
}

TEST_F(HandlersTest, RemovalMovesTheLastEntryIntoTheGap) {
    RteAdd(ticking, &a);
    RteAdd(ticking, &b);
    RteAdd(ticking, &c);
    RteAdd(quiet, &c);  // no tick bit: not enrolled
    RteAdd(nullptr, &c);
    ASSERT_EQ(world.rteCount, 3);
    int stranger = 0;
    RteRemove(&stranger);
    EXPECT_EQ(world.rteCount, 3);
    // The list a, b, c becomes c, b: removal does not keep the order, so nothing may depend on it.
    RteRemove(&a);
    ASSERT_EQ(world.rteCount, 2);
    EXPECT_EQ(world.rteList[0].entity, &c);
    EXPECT_EQ(world.rteList[1].entity, &b);
    RteRemove(&b);  // the last entry: only the count changes
    EXPECT_EQ(world.rteCount, 1);
    EXPECT_EQ(world.rteList[0].entity, &c);
}

TEST_F(HandlersTest, DuplicateEntriesGoOneAtATimeLaterFirst) {
    RteAdd(ticking, &a);
    RteAdd(ticking, &b);
    RteAdd(ticking, &a);
    // From a, b, a this takes one entry and leaves a, b. The next call frees slot 0, and b moves
    // into it.
    RteRemove(&a);
    ASSERT_EQ(world.rteCount, 2);
    EXPECT_EQ(world.rteList[0].entity, &a);
    EXPECT_EQ(world.rteList[1].entity, &b);
    RteRemove(&a);
    ASSERT_EQ(world.rteCount, 1);
    EXPECT_EQ(world.rteList[0].entity, &b);
}

TEST_F(HandlersTest, The2049thTickingEntryIsFatal) {
    // One address more than the list can hold. Static storage keeps the array off the stack.
    static int entities[RTE_LIMIT + 1];
    for (int i = 0; i < RTE_LIMIT; ++i) RteAdd(ticking, &entities[i]);
    try {
        RteAdd(ticking, &entities[RTE_LIMIT]);
        FAIL();
    } catch (const FatalErrorException& e) { EXPECT_EQ(e.message(), FatalMessage(ERR_OUT_OF, nullptr)); }
}

}  // namespace
