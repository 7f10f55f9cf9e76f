// View behaviours: the first-person overlays, and the transpose for monitor views.
#include "sim/view_behaviours.h"

#include <algorithm>
#include <utility>

#include "render/sprites.h"
#include "sim/behaviours.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/textures.h"
#include "world/world.h"

ViewBehaviourState viewBehaviours;

namespace {

constexpr Fixed EYE_SHARE = 52428;           // 0.8 of the object's height
constexpr Fixed BOB_RATE = IntToFixed(700);  // Angle units per second, taken twice per frame
constexpr std::int16_t GUN_X = 160;
constexpr std::int16_t GUN_Y = 208;
constexpr std::int32_t HELP_X = 0;
constexpr std::int32_t HELP_Y = 0;
constexpr std::int32_t LOGO_X = 60;
constexpr std::int32_t LOGO_Y = 44;

Fixed Abs(Fixed v) { return v < 0 ? static_cast<Fixed>(0u - static_cast<std::uint32_t>(v)) : v; }

// Speed relative to the limit; an axis without a limit gives no bob.
Fixed SpeedShare(Fixed speed, Fixed limit) { return limit != 0 ? FixDiv(Abs(speed), limit) : 0; }

}  // namespace

GunPlacement BobView(View* view) {
    const Object* o = view->object;
    if (!o) return {GUN_X, GUN_Y};
    const bool airborne = o->velocity.vertical != 0 || (o->flags & OBJ_FLYING);
    Fixed r = 0, b = 0;
    Angle a = 0;
    if (!airborne && (o->velocity.forward != 0 || o->velocity.side != 0)) {
        // The phase wraps: only its whole part as a 16-bit angle is used.
        viewBehaviours.bobPhase = static_cast<Fixed>(static_cast<std::uint32_t>(viewBehaviours.bobPhase) +
                                                     2u * static_cast<std::uint32_t>(ScaleToFrame(BOB_RATE)));
        a = static_cast<Angle>(viewBehaviours.bobPhase >> 16);
        r = o->velocity.forward != 0 ? SpeedShare(o->velocity.forward, o->maxSpeed.forward)
                                     : SpeedShare(o->velocity.side, o->maxSpeed.side);
        b = FixMul(r, FixSin(a)) >> 3;
    } else {
        viewBehaviours.bobPhase = 0;
    }
    view->eyeHeight = FixMul(o->height, EYE_SHARE - Abs(b));
    const Fixed c = FixMul(r, FixCos(a));
    const Fixed gx = static_cast<Fixed>(static_cast<std::uint32_t>(c) << 2);
    const Fixed gy = static_cast<Fixed>(static_cast<std::uint32_t>(c) << 3);
    return {static_cast<std::int16_t>(GUN_X + static_cast<std::int16_t>(gx >> 16)),
            static_cast<std::int16_t>(GUN_Y - static_cast<std::int16_t>(Abs(gy) >> 16))};
}

void StepDefaultView(View* view) {
    viewBehaviours.gun = BobView(view);
    AnimateTextureRef(&viewBehaviours.gunOverlay);
    if (viewBehaviours.showHelp) {
        if (!viewBehaviours.helpOverlay.texture) {
            BindTextureRef(&viewBehaviours.helpOverlay, "HELP");
            BindTextureRef(&viewBehaviours.logoOverlay, "ZAV");
        } else {
            AnimateTextureRef(&viewBehaviours.helpOverlay);
            AnimateTextureRef(&viewBehaviours.logoOverlay);
        }
    }
}

void StepViewsAtTick() {
    for (std::int32_t i = 0; i < world.views.count; ++i) {
        View* view = world.views.at<View>(i);
        if (view->handler && view->handler->function == BehaviourVDEF) StepDefaultView(view);
    }
}

std::int32_t BehaviourVDEF(void* entity, std::uint32_t message, void*) {
    auto* view = static_cast<View*>(entity);
    switch (message) {
        case MSG_INIT:
            if (view->object) view->eyeHeight = FixMul(view->object->height, EYE_SHARE);
            viewBehaviours.gun = {GUN_X, GUN_Y};  // at rest, until the first step
            BindTextureRef(&viewBehaviours.gunOverlay, "GUN");
            break;
        case MSG_DONE:
            // The zone's textures and pictures go with it: no word of these may point at them.
            viewBehaviours.gunOverlay = TextureRef{};
            viewBehaviours.helpOverlay = TextureRef{};
            viewBehaviours.logoOverlay = TextureRef{};
            break;
        case MSG_DRAW: {
            if (!viewBehaviours.stepsAtTick) StepDefaultView(view);
            DrawPictureRef(view, &viewBehaviours.gunOverlay, viewBehaviours.gun.x, viewBehaviours.gun.y, 0);
            if (viewBehaviours.showHelp && viewBehaviours.helpOverlay.texture) {
                DrawPictureRef(view, &viewBehaviours.helpOverlay, HELP_X, HELP_Y, 0);
                DrawPictureRef(view, &viewBehaviours.logoOverlay, LOGO_X, LOGO_Y, -1);  // translucent
            }
            break;
        }
        default: break;
    }
    return 0;
}

std::int32_t BehaviourVROT(void* entity, std::uint32_t message, void*) {
    auto* view = static_cast<View*>(entity);
    if (message != MSG_DRAW || !view->pixels || !view->rows) return 0;
    // The square that is mirrored across its diagonal; a view with fewer rows than
    // columns gives up its extra columns rather than its buffer's bounds.
    const std::int32_t n = std::min<std::int32_t>(view->width, view->height);
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t k = 0; k < i; ++k) std::swap(view->rows[i][k], view->pixels[k * view->width + i]);
    return 0;
}
