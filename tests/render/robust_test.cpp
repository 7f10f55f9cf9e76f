// Random and broken geometry, odd picture sizes and cameras anywhere: rendering never
// crashes and never reads or writes outside a buffer (run it under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "fixtures/world.h"
#include "world/fixmath.h"

namespace {

// One seeded random stream drives 500 throwaway scenes on a single fixture. Twelve pictures and
// the sky are made once and shared, while regions, walls, objects and a camera are picked anew for
// each scene, drawn through RenderFrame and followed by one overlay. The pixels are not compared
// with anything; the only expectation is on the fatal text. Each scene ends by freeing its view
// buffers and zeroing the table counts, which the next scene depends on.
struct Chaos : RenderWorld {};

}  // namespace

TEST_F(Chaos, RandomZonesRenderWithinTheirBuffers) {
    // The seed is constant, so a build repeats its scenes from run to run. Adding or removing a
    // pick shifts the values of all later ones.
    std::mt19937 random(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<Picture*> made;
    for (int i = 0; i < 12; ++i) {
        const auto w = static_cast<std::int16_t>(pick(1, 70));
        const auto h = static_cast<std::int16_t>(pick(1, 70));
        // Picked independently of the height, so the two rarely agree; elsewhere a height of 64
        // goes with a shift of 6.
        const auto shift = static_cast<std::int16_t>(pick(-2, 10));
        made.push_back(MakePicture(w, h, shift,
                                   [&](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 3) % 4 * 60); }));
        made.back()->originX = static_cast<std::int16_t>(pick(-20, 90));
        made.back()->originY = static_cast<std::int16_t>(pick(-20, 90));
    }
    auto texture = [&] {
        return pick(0, 3) == 0 ? TextureRef{} : MakeRef(made[static_cast<std::size_t>(pick(0, 11))]);
    };
    world.skyTexture = MakeRef(made[0]);
    world.skyPeriod = pick(1, 3000);
    world.skyColumnsPerAngle = FixDiv(U(made[0]->width), U(world.skyPeriod));

    for (int scene = 0; scene < 500; ++scene) {
        const int regionCount = pick(1, 5);
        std::vector<Region*> rs;
        for (int i = 0; i < regionCount; ++i) {
            Region* r = AddRegion(pick(-50, 80), pick(-50, 120));  // some inverted
            r->floorTexture = texture();
            r->ceilingTexture = texture();
            r->lightAdjust = static_cast<std::int16_t>(pick(-20, 20));
            rs.push_back(r);
        }
        // Linked only after all regions exist. A region may end up linked to itself or in a ring.
        for (Region* r : rs) {
            if (pick(0, 3) == 0) r->above = rs[static_cast<std::size_t>(pick(0, regionCount - 1))];
            if (pick(0, 3) == 0) r->below = rs[static_cast<std::size_t>(pick(0, regionCount - 1))];
        }
        // The bound is picked again on each pass: at least 3 walls, since i = 2 is below the
        // smallest pick, and at most 30.
        for (int i = 0; i < pick(3, 30); ++i) {
            Region* front = rs[static_cast<std::size_t>(pick(0, regionCount - 1))];
            Region* back = pick(0, 1) ? rs[static_cast<std::size_t>(pick(0, regionCount - 1))] : nullptr;
            // A wall whose two sides came out as the same region becomes one-sided.
            Wall* w = AddWall(AddPoint(pick(-300, 300), pick(-300, 300)), AddPoint(pick(-300, 300), pick(-300, 300)),
                              front, back == front ? nullptr : back,
                              static_cast<std::uint32_t>(pick(0, 15)) | (pick(0, 5) ? 0u : FLAG_FULL_BRIGHT));
            w->upperTexture = texture();
            w->middleTexture = texture();
            w->lowerTexture = texture();
            w->textureOffsetX = pick(-1000000, 1000000);
            w->textureOffsetY = pick(-1000000, 1000000);
            w->lightAdjust = static_cast<std::int16_t>(pick(-20, 20));
        }
        LinkWalls();
        Object* eye = AddObject(rs[0], pick(-300, 300), pick(-300, 300), pick(-60, 100), 0, 16, pick(1, 80));
        eye->angle = static_cast<Angle>(pick(0, 2047));
        for (int i = 0; i < pick(0, 6); ++i) {
            Object* o = AddObject(rs[static_cast<std::size_t>(pick(0, regionCount - 1))], pick(-300, 300),
                                  pick(-300, 300), pick(-60, 100), pick(0, 1) ? std::uint32_t{OBJ_TRANSLUCENT} : 0u);
            o->texture = texture();
            o->angle = static_cast<Angle>(pick(0, 2047));
            o->lightAdjust = static_cast<std::int16_t>(pick(-20, 20));
        }
        View* v = AddCamera(eye, static_cast<std::int16_t>(pick(2, 320)), static_cast<std::int16_t>(pick(2, 200)));
        v->pitch = static_cast<std::int16_t>(pick(-200, 200));
        v->shadeDistance = pick(0, 3) ? U(pick(1, 64)) : 0;
        // The fixture fills level maps 0 and 1 only, so -1, 2 and 3 lie outside them.
        v->lightLevel = static_cast<std::int16_t>(pick(-1, 3));
        // AddCamera configured the view before these fields were changed, hence the second call.
        ConfigureView(v);
        std::string fatal = FatalTextOf([&] { RenderFrame(); });
        // Running out of some resource is an accepted outcome here; other fatal errors fail with
        // their text.
        EXPECT_TRUE(fatal.empty() || fatal.find("Out of") != std::string::npos) << fatal;
        TextureRef overlay = texture();
        DrawPictureRef(v, &overlay, pick(-400, 400), pick(-300, 300), pick(-1, 20));
        MemFree(v->pixels);  // the next scene brings its own view
        MemFree(v->rows);
        world.views.count = 0;
        // RenderFrame walks views.count entries, so a view left in the table would have its freed
        // pixels filled by the next scene.
        world.objects.count = world.walls.count = world.regions.count = world.points.count = 0;
    }
}
