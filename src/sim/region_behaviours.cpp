// Region behaviours: animated flats, a ceiling monitor, the lift and two kinds of door.
#include <cstdint>

#include "base/wrap.h"
#include "base/wrap.h"
#include "sim/behaviours.h"
#include "sim/wall_behaviours.h"
#include "world/frametime.h"
#include "world/textures.h"

namespace {

constexpr Fixed LIFT_HEADROOM = IntToFixed(64);  // least room a lift leaves under its ceiling

// The one picture every ceiling monitor shares (distinct from the walls' one).
Picture regionMonitor;

Fixed Speed(BlockWord param) { return static_cast<Fixed>(param); }
BlockWord Up(BlockWord param) { return param < 0 ? -param : param; }
BlockWord Down(BlockWord param) { return param < 0 ? param : -param; }

}  // namespace

std::int32_t BehaviourRANIM(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    if (message == MSG_TICK) {
        AnimateTextureRef(&r->floorTexture);
        AnimateTextureRef(&r->ceilingTexture);
    }
    return 0;
}

std::int32_t BehaviourRCTXV(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    if (message == MSG_INIT) {
        if (Picture* p = MakeMonitorPicture(regionMonitor, r->handlerParam, true)) r->ceilingTexture.picture = p;
    }
    return 0;
}

std::int32_t BehaviourRFUP1(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    if (message == MSG_INIT) {
        r->handlerParam = static_cast<Fixed>(static_cast<std::uint32_t>(r->handlerParam) << 16);
        r->handlerState1 = r->floorHeight;
    } else if (message == MSG_TICK) {
        r->floorHeight = Saturate(std::int64_t{r->floorHeight} + ScaleToFrame(Speed(r->handlerParam)));
        const std::int64_t top = std::int64_t{r->ceilingHeight} - LIFT_HEADROOM;
        if (r->floorHeight >= top) {
            r->floorHeight = Saturate(top);
            r->handlerParam = Down(r->handlerParam);
        } else if (r->floorHeight <= r->handlerState1) {
            r->floorHeight = static_cast<Fixed>(r->handlerState1);
            r->handlerParam = Up(r->handlerParam);
        }
    }
    return 0;
}

std::int32_t BehaviourRTCDOR1(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    switch (message) {
    case MSG_INIT:
        r->handlerParam = static_cast<Fixed>(static_cast<std::uint32_t>(r->handlerParam) << 16);
        r->handlerState1 = r->ceilingHeight;
        r->handlerState2 = 0;
        r->ceilingHeight = r->floorHeight;  // closed
        break;
    case MSG_TRIGGER:
        if (r->handlerState2 == 0) r->handlerState2 = 1;
        break;
    case MSG_TICK:
        if (r->handlerState2 == 0) break;
        r->ceilingHeight = Saturate(std::int64_t{r->ceilingHeight} + ScaleToFrame(Speed(r->handlerParam)));
        if (r->ceilingHeight >= r->handlerState1) {
            r->ceilingHeight = static_cast<Fixed>(r->handlerState1);
            r->handlerParam = Down(r->handlerParam);
            r->handlerState2 = 0;  // open
        } else if (r->ceilingHeight <= r->floorHeight) {
            r->ceilingHeight = r->floorHeight;
            r->handlerParam = Up(r->handlerParam);
            r->handlerState2 = 0;  // closed
        }
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t BehaviourRTDOR2(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    switch (message) {
    case MSG_INIT: {
        r->handlerParam = -static_cast<BlockWord>(static_cast<Fixed>(static_cast<std::uint32_t>(r->handlerParam) << 16));
        r->handlerState1 = r->floorHeight;
        r->handlerState2 = 0;
        const Fixed middle = static_cast<Fixed>((std::int64_t{r->floorHeight} + r->ceilingHeight) >> 1);
        r->floorHeight = r->ceilingHeight = middle;  // closed
        break;
    }
    case MSG_TRIGGER:
        if (r->handlerState2 == 0) r->handlerState2 = 1;
        break;
    case MSG_TICK: {
        if (r->handlerState2 == 0) break;
        const Fixed step = ScaleToFrame(Speed(r->handlerParam));
        r->floorHeight = Saturate(std::int64_t{r->floorHeight} + step);
        r->ceilingHeight = Saturate(std::int64_t{r->ceilingHeight} - step);
        if (r->floorHeight <= r->handlerState1) {
            r->floorHeight = static_cast<Fixed>(r->handlerState1);
            r->handlerParam = Up(r->handlerParam);
            r->handlerState2 = 0;  // open
        } else if (r->floorHeight >= r->ceilingHeight) {
            r->floorHeight = r->ceilingHeight;
            r->handlerParam = Down(r->handlerParam);
            r->handlerState2 = 0;  // closed
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
