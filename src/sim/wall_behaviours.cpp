// Wall behaviours: scrolling, pulsing trigger walls, monitors, animation, length
// keeping and track doors.
#include "sim/wall_behaviours.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "sim/behaviours.h"
#include "sim/tracks.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/textures.h"

namespace {

constexpr Fixed PULSE_TIME = IntToFixed(10);  // TU per shade step of a pulsing wall

// The one picture every wall monitor shares; its pixels are the view's buffer.
Picture wallMonitor;

void AnimateWallTextures(Wall* w) {
    AnimateTextureRef(&w->upperTexture);
    AnimateTextureRef(&w->middleTexture);
    AnimateTextureRef(&w->lowerTexture);
}

std::int64_t Span(Fixed a, Fixed b) {
    const std::int64_t d = std::int64_t{b} - a;
    return d < 0 ? -d : d;
}

}  // namespace

Picture* MakeMonitorPicture(Picture& monitor, BlockWord viewIndex, bool square) {
    if (viewIndex < 0 || viewIndex >= views.count) return nullptr;
    const View* v = views.at<View>(static_cast<std::int32_t>(viewIndex));
    if (v->screenX != -1 && v->screenY != -1) return nullptr;
    if (v->width != 64 && v->width != 128 && v->width != 256) return nullptr;
    if (!v->pixels || (square && v->height < v->width)) return nullptr;
    monitor.height = v->width;
    monitor.width = v->height;
    monitor.originY = 0;
    monitor.originX = 0;
    monitor.heightShift = v->width <= 64 ? 6 : v->width <= 128 ? 7 : 8;
    monitor.pixels = v->pixels;
    return &monitor;
}

std::int32_t BehaviourWTXVER(void* entity, std::uint32_t message, void*) {
    auto* w = static_cast<Wall*>(entity);
    if (message == MSG_INIT) {
        w->handlerParam = (w->handlerParam & 255) << 16;
    } else if (message == MSG_TICK) {
        const std::uint32_t offset = static_cast<std::uint32_t>(w->textureOffsetY) +
                                     static_cast<std::uint32_t>(ScaleToFrame(static_cast<Fixed>(w->handlerParam)));
        w->textureOffsetY = static_cast<Fixed>(offset & 0x00FFFFFFu);  // wraps every 256 texels
    }
    return 0;
}

std::int32_t BehaviourWTAGLI(void* entity, std::uint32_t message, void*) {
    auto* w = static_cast<Wall*>(entity);
    switch (message) {
    case MSG_INIT:
        w->handlerParam = 0;
        w->handlerState2 = 0;
        break;
    case MSG_TICK:
        AnimateWallTextures(w);
        if (w->handlerState2 != 0) break;  // stopped
        if (w->handlerParam > 0) {
            w->handlerParam -= tu;
        } else {
            w->handlerParam = PULSE_TIME;
            w->lightAdjust = static_cast<std::int16_t>(w->lightAdjust + static_cast<std::int16_t>(w->handlerState0));
            if (w->lightAdjust >= shadesPerLevel - 1)
                w->handlerState0 = -1;
            else if (w->lightAdjust <= 0)
                w->handlerState0 = 1;
        }
        break;
    case MSG_CONTACT: {
        TriggerTag(w->tag);
        const BlockWord low = (w->handlerState2 & 0xFF) == 0 ? 1 : 0;
        w->handlerState2 = (w->handlerState2 & ~BlockWord{0xFF}) | low;
        w->lightAdjust = 0;
        break;
    }
    default:
        break;
    }
    return 0;
}

std::int32_t BehaviourWMTXV(void* entity, std::uint32_t message, void*) {
    auto* w = static_cast<Wall*>(entity);
    if (message == MSG_INIT) {
        if (Picture* p = MakeMonitorPicture(wallMonitor, w->handlerParam, false)) w->middleTexture.picture = p;
    }
    return 0;
}

std::int32_t BehaviourWANIM(void* entity, std::uint32_t message, void*) {
    if (message == MSG_TICK) AnimateWallTextures(static_cast<Wall*>(entity));
    return 0;
}

std::int32_t BehaviourWLEN(void* entity, std::uint32_t message, void*) {
    auto* w = static_cast<Wall*>(entity);
    const std::int64_t ax = Span(w->start->x, w->end->x);
    const std::int64_t ay = Span(w->start->y, w->end->y);
    if (message == MSG_INIT) {
        w->handlerState0 = std::int64_t{w->textureOffsetX} + w->length;
        w->handlerState1 = ax;
        w->handlerState2 = ay;
    } else if (message == MSG_TICK) {
        if (ax == w->handlerState1 && ay == w->handlerState2) return 0;
        w->handlerState1 = ax;
        w->handlerState2 = ay;
        const std::int64_t wx = static_cast<std::int16_t>(ax >> 16);
        const std::int64_t wy = static_cast<std::int16_t>(ay >> 16);
        const std::int64_t sum = std::min<std::int64_t>(wx * wx + wy * wy, std::numeric_limits<std::int32_t>::max());
        const Fixed length = IntToFixed(ISqrt(static_cast<std::int32_t>(sum)));
        // Ends that meet leave no line to collide with: the last length stays.
        if (length == 0) return 0;
        w->length = length;
        if (w->handlerParam != 0) w->textureOffsetX = static_cast<Fixed>(w->handlerState0 - length);
    }
    return 0;
}

std::int32_t BehaviourWTDOR2(void* entity, std::uint32_t message, void*) {
    auto* w = static_cast<Wall*>(entity);
    switch (message) {
    case MSG_INIT:
        w->handlerState2 = 0;
        break;
    case MSG_TRIGGER:
        if (w->handlerState2 == 0) {
            StartPointTracks(w->start, 0);
            w->handlerState2 = 1;
        }
        break;
    case MSG_TICK:
        if (w->handlerState2 != 0 && StepPointTracks(w->start) != 0) w->handlerState2 = 0;
        break;
    default:
        break;
    }
    return 0;
}
