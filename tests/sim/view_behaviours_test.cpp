/*
 * Checks what drawing does to a view: the bob of the eye and gun, the binding of overlays, and the
 * rearranging of pixels. The tests set the carrier's speeds or the view's pixels, call BobView or
 * send a behaviour message, then read back the view and the global viewBehaviours. That global is
 * shared by all views and outlives a test, so the fixture zeroes its bob phase before and after.
 * The overlay test depends on message order: init, draws, then done.
 */
#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "render/views.h"
#include "shell/controls.h"
#include "sim/behaviours.h"
#include "sim/view_behaviours.h"

namespace {

struct ViewBehaviours : SimWorld {
    Object* carrier = nullptr;
    View* view = nullptr;

    void SetUp() override {
        SimWorld::SetUp();
        carrier = AddObject(AddRegion(0, 100), 0, 0, 0, 0, 16, 50);
        carrier->maxSpeed = {U(100), U(80), U(50), 0};
        view = AddView(carrier, 64, 64);
        viewBehaviours.bobPhase = 0;
    }
    void TearDown() override {
        viewBehaviours.bobPhase = 0;
        SimWorld::TearDown();
    }
};

TEST_F(ViewBehaviours, BobDipsTheEyeAndSwaysTheGunWithThePhaseAndSpeed) {
    // Depends on the frame rate set in SetUp, so it has to be computed inside the test. At 12
    // frames a second, 700 a second is about 58.3 a frame, and one bob adds twice that, about
    // 116.7.
    const Fixed advance = 2 * ScaleToFrame(U(700));
    struct Case {
        Fixed forward, side, vertical;
        // -1 is no angle: it marks the cases in which the phase must be reset to 0.
        Fixed phaseAfter;  // angle of the phase after this frame's advance
        Fixed eyeShare;
        std::int16_t gunX, gunY;
    };
    // The eye rests at 52428/65536, about 0.8, of the height of 50, which is 40 units. The deepest
    // dip takes off another 8192/65536, an eighth, leaving 33.75. Sway and lift scale with speed:
    // 4 and 8 pixels at full speed, 2 and 4 at half.
    const Case cases[] = {
        {0, 0, 0, -1, 52428, 160, 208},                  // standing: at rest
        {U(100), 0, 0, U(512), 52428 - 8192, 160, 208},  // full speed, sine 1: the deepest dip
        {U(100), 0, 0, 0, 52428, 164, 200},              // cosine 1: the gun's farthest sway and lift
        {-U(50), 0, 0, 0, 52428, 162, 204},              // half speed backwards
        {0, U(80), 0, 0, 52428, 164, 200},               // strafing at full speed
        {U(100), 0, U(3), -1, 52428, 160, 208},          // in the air: the phase snaps back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.side << " " << c.vertical);
        carrier->velocity = {c.forward, c.side, c.vertical, 0};
        // Starts one advance short, so that BobView lands exactly on the wanted angle. Reset cases
        // start at 300, since starting at 0 could not show that a reset happened.
        viewBehaviours.bobPhase = c.phaseAfter >= 0 ? c.phaseAfter - advance : U(300);
        const GunPlacement gun = BobView(view);
        EXPECT_EQ(viewBehaviours.bobPhase, c.phaseAfter >= 0 ? c.phaseAfter : 0);
        EXPECT_EQ(view->eyeHeight, FixMul(U(50), c.eyeShare));
        EXPECT_EQ(gun.x, c.gunX);
        EXPECT_EQ(gun.y, c.gunY);
    }
}

// A limit of 0 cannot serve as a divisor for the share of full speed, so the axis must add nothing
// even while the carrier moves along it.
TEST_F(ViewBehaviours, AxisWithoutASpeedLimitDoesNotBob) {
    carrier->maxSpeed.forward = 0;
    carrier->velocity.forward = U(10);
    const GunPlacement gun = BobView(view);
    EXPECT_EQ(gun.x, 160);
    EXPECT_EQ(gun.y, 208);
    EXPECT_EQ(view->eyeHeight, FixMul(U(50), 52428));
}

TEST_F(ViewBehaviours, PhaseWrapsOnLongWalks) {
    carrier->velocity.forward = U(100);
    viewBehaviours.bobPhase = 0x7FFFFFF0;
    BobView(view);
    // Compared as unsigned because the sum passes the largest signed value, and only unsigned
    // arithmetic wraps by definition.
    EXPECT_EQ(static_cast<std::uint32_t>(viewBehaviours.bobPhase),
              0x7FFFFFF0u + 2u * static_cast<std::uint32_t>(ScaleToFrame(U(700))));
}

TEST_F(ViewBehaviours, EveryDefaultViewAdvancesThePhaseOncePerDrawnFrame) {
    View* second = AddView(carrier, 64, 64);
    carrier->velocity.forward = U(50);
    BehaviourVDEF(view, MSG_DRAW, nullptr);
    BehaviourVDEF(second, MSG_DRAW, nullptr);
    // Two views drawn once each add two advances of 2 * ScaleToFrame to the one shared phase.
    EXPECT_EQ(viewBehaviours.bobPhase, 4 * ScaleToFrame(U(700)));
}

TEST_F(ViewBehaviours, GunIsBoundAtInitAndHelpOnItsFirstFrameUntilTheZoneEnds) {
    OpenTestArchive();
    std::vector<std::uint8_t> maps(256 * 8), mix(256 * 256);
    world.levelMaps[0] = maps.data();
    world.mixTable = mix.data();
    view->overlayScaleX = view->overlayScaleY = U(5);

    BehaviourVDEF(view, MSG_INIT, nullptr);
    EXPECT_EQ(view->eyeHeight, FixMul(U(50), 52428));
    ASSERT_NE(viewBehaviours.gunOverlay.texture, nullptr);
    BehaviourVDEF(view, MSG_DRAW, nullptr);
    EXPECT_EQ(viewBehaviours.helpOverlay.texture, nullptr);
    viewBehaviours.showHelp = 1;
    BehaviourVDEF(view, MSG_DRAW, nullptr);
    EXPECT_NE(viewBehaviours.helpOverlay.texture, nullptr);
    EXPECT_NE(viewBehaviours.logoOverlay.texture, nullptr);
    viewBehaviours.showHelp = 0;
    BehaviourVDEF(view, MSG_DRAW, nullptr);
    EXPECT_NE(viewBehaviours.helpOverlay.texture, nullptr);  // kept until the zone ends
    BehaviourVDEF(view, MSG_DONE, nullptr);
    EXPECT_EQ(viewBehaviours.gunOverlay.texture, nullptr);
    EXPECT_EQ(viewBehaviours.helpOverlay.texture, nullptr);
    EXPECT_EQ(viewBehaviours.logoOverlay.texture, nullptr);

    // The vectors die with this test body, before TearDown runs, so the world must stop pointing
    // at them here.
    world.levelMaps[0] = nullptr;
    world.mixTable = nullptr;
}

TEST_F(ViewBehaviours, RotateMirrorsTheTopSquareAcrossItsDiagonal) {
    struct Case {
        std::int16_t width, height;
    };
    for (const Case c : {Case{6, 8}, Case{8, 4}}) {  // the second has fewer rows than columns
        SCOPED_TRACE(c.width);
        View* v = AddView(carrier, c.width, c.height);
        const std::int32_t size = c.width * c.height;
        // At most 48 pixels, so every start index fits a byte and identifies where a pixel came
        // from.
        for (std::int32_t i = 0; i < size; ++i) v->pixels[i] = static_cast<std::uint8_t>(i);
        BehaviourVROT(v, MSG_DRAW, nullptr);
        const std::int32_t n = std::min(c.width, c.height);
        for (std::int32_t row = 0; row < c.height; ++row)
            for (std::int32_t col = 0; col < c.width; ++col) {
                // In the 6 by 8 view n is 6: row 1, column 2 must hold 2 * 6 + 1 = 13, the pixel
                // from row 2, column 1, while rows 6 and 7 stay. In the 8 by 4 view columns 4 to 7
                // stay.
                const bool inSquare = row < n && col < n;
                const std::int32_t from = inSquare ? col * c.width + row : row * c.width + col;
                EXPECT_EQ(v->rows[row][col], from) << row << "," << col;
            }
    }
}

}  // namespace
