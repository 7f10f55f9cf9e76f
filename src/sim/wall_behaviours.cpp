// Wall behaviours: scrolling, pulsing trigger walls, monitors, animation, length
// keeping and track doors.
#include "sim/wall_behaviours.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/event_record.h"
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

constexpr Fixed WALL_CONTACT = IntToFixed(8);  // as in movement: added to the radius

struct Spot {
    std::int64_t x, y;  // in 1/256 units
};

Spot SpotOf(Fixed x, Fixed y) { return {std::int64_t{x} >> 8, std::int64_t{y} >> 8}; }

// Squared distance from p to the segment a-b, as a fraction num / den (1/256 units squared).
void SegmentDistance2(Spot a, Spot b, Spot p, __int128& num, __int128& den) {
    const __int128 ex = b.x - a.x, ey = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    const __int128 len2 = ex * ex + ey * ey, dot = px * ex + py * ey;
    den = 1;
    if (len2 == 0 || dot <= 0) {
        num = px * px + py * py;
    } else if (dot >= len2) {
        const __int128 qx = p.x - b.x, qy = p.y - b.y;
        num = qx * qx + qy * qy;
    } else {
        const __int128 cross = ex * py - ey * px;
        num = cross * cross;
        den = len2;
    }
}

// Which side of the line a-b the point p lies on (-1, 0, 1), and whether its foot lies
// between the ends.
int SideOf(Spot a, Spot b, Spot p, bool& between) {
    const __int128 ex = b.x - a.x, ey = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    const __int128 dot = px * ex + py * ey;
    between = dot >= 0 && dot <= ex * ex + ey * ey;
    const __int128 cross = ex * py - ey * px;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Whether the track door's next step would move one of the walls on its points onto a
// solid object (not a projectile) in a region that wall bounds: nearer than the object's
// contact distance and nearer than before, or across it. The door then holds that step,
// so that it never pushes anyone into a wall.
bool DoorStepBlocked(Wall* door) {
    struct Moved {
        const Point* point;
        Fixed x, y;
    };
    static std::vector<Moved> kept;  // kept from tick to tick: no allocation once grown
    std::vector<Moved>& moved = kept;
    moved.clear();
    ForEachPointInGroup(door->start, [&](Point* p) {
        Fixed x, y;
        if (NextTrackPosition(p, x, y) && (x != p->x || y != p->y)) moved.push_back({p, x, y});
    });
    if (moved.empty()) return false;
    auto after = [&](const Point* p) {
        for (const Moved& m : moved)
            if (m.point == p) return SpotOf(m.x, m.y);
        return SpotOf(p->x, p->y);
    };
    auto moves = [&](const Point* p) {
        return std::any_of(moved.begin(), moved.end(), [p](const Moved& m) { return m.point == p; });
    };
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        const Wall* w = world.walls.at<Wall>(i);
        if (!w->start || !w->end || (!moves(w->start) && !moves(w->end))) continue;
        const Spot a0 = SpotOf(w->start->x, w->start->y), b0 = SpotOf(w->end->x, w->end->y);
        const Spot a1 = after(w->start), b1 = after(w->end);
        for (std::int32_t j = 0; j < world.objects.count; ++j) {
            const Object* o = world.objects.at<Object>(j);
            if (!(o->flags & OBJ_SOLID) || (o->flags & OBJ_STOP_ON_HIT) || !o->position) continue;
            if (!o->region || (o->region != w->front && o->region != w->back)) continue;
            const Spot c = SpotOf(o->position->x, o->position->y);
            const __int128 reach = (std::int64_t{o->radius} + WALL_CONTACT) >> 8;
            __int128 n0, d0, n1, d1;
            SegmentDistance2(a0, b0, c, n0, d0);
            SegmentDistance2(a1, b1, c, n1, d1);
            if (n1 < reach * reach * d1 && n1 * d0 < n0 * d1) return true;
            bool between0, between1;
            const int side0 = SideOf(a0, b0, c, between0), side1 = SideOf(a1, b1, c, between1);
            if (side0 != 0 && side1 != 0 && side0 != side1 && (between0 || between1)) return true;
        }
    }
    return false;
}

// A track door's direction: 1 out toward the far end of its start point's track, 0 back.
std::int32_t Outward(const Wall* door) { return door->start && door->start->trackStep >= 0 ? 1 : 0; }

}  // namespace

Picture* MakeMonitorPicture(Picture& monitor, BlockWord viewIndex, bool square) {
    if (viewIndex < 0 || viewIndex >= world.views.count) return nullptr;
    const View* v = world.views.at<View>(static_cast<std::int32_t>(viewIndex));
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
    ScrollBlock block{*w};
    if (message == MSG_INIT) {
        block.SetSpeedFromZone();
    } else if (message == MSG_TICK) {
        const std::uint32_t offset =
            static_cast<std::uint32_t>(w->textureOffsetY) + static_cast<std::uint32_t>(ScaleToFrame(block.Speed()));
        w->textureOffsetY = static_cast<Fixed>(offset & 0x00FFFFFFu);  // wraps every 256 texels
    }
    return 0;
}

std::int32_t BehaviourWTAGLI(void* entity, std::uint32_t message, void* extra) {
    auto* w = static_cast<Wall*>(entity);
    PanelBlock block{*w};
    switch (message) {
        case MSG_INIT: block.Reset(); break;
        case MSG_TICK:
            // A toucher that made no contact since the last tick has left: the next contact
            // triggers again.
            if (!block.Touched()) block.SetToucher(NO_RECORD);
            block.SetTouched(false);
            AnimateWallTextures(w);
            if (block.Switch() != PanelSwitch::Pulsing) break;  // stopped
            if (block.PulseTimer() > 0) {
                block.SetPulseTimer(block.PulseTimer() - frameTime.tu);
            } else {
                block.SetPulseTimer(PULSE_TIME);
                w->lightAdjust = static_cast<std::int16_t>(w->lightAdjust + block.PulseStep());
                if (w->lightAdjust >= world.shadesPerLevel - 1)
                    block.SetPulseStep(-1);
                else if (w->lightAdjust <= 0)
                    block.SetPulseStep(1);
            }
            break;
        case MSG_CONTACT: {
            // One contact triggers once: while its toucher stays in contact (the push-back
            // leaves it exactly at the contact distance, touching on every move), nothing more.
            const bool touching = block.Toucher() != NO_RECORD;
            block.SetTouched(true);
            if (touching) break;
            const RecordHandle toucher = ObjectHandle(static_cast<const Object*>(extra));
            block.SetToucher(!extra || toucher != NO_RECORD ? toucher : PanelBlock::TOUCHER_GONE);
            RecordWallEvent(EventKind::PanelTrigger, w, w->tag);
            TriggerTag(w->tag);
            block.SetSwitch(block.Switch() == PanelSwitch::Pulsing ? PanelSwitch::Stopped : PanelSwitch::Pulsing);
            w->lightAdjust = 0;
            break;
        }
        default: break;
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
    LengthBlock block{*w};
    const std::int64_t ax = Span(w->start->x, w->end->x);
    const std::int64_t ay = Span(w->start->y, w->end->y);
    if (message == MSG_INIT) {
        block.SetEndTexel(std::int64_t{w->textureOffsetX} + w->length);
        block.SetSpans(ax, ay);
    } else if (message == MSG_TICK) {
        if (ax == block.SpanX() && ay == block.SpanY()) return 0;
        block.SetSpans(ax, ay);
        const std::int64_t wx = static_cast<std::int16_t>(ax >> 16);
        const std::int64_t wy = static_cast<std::int16_t>(ay >> 16);
        const std::int64_t sum = std::min<std::int64_t>(wx * wx + wy * wy, std::numeric_limits<std::int32_t>::max());
        const Fixed length = IntToFixed(ISqrt(static_cast<std::int32_t>(sum)));
        // Ends that meet leave no line to collide with: the last length stays.
        if (length == 0) return 0;
        w->length = length;
        if (block.KeepsEnd()) w->textureOffsetX = static_cast<Fixed>(block.EndTexel() - length);
    }
    return 0;
}

std::int32_t BehaviourWTDOR2(void* entity, std::uint32_t message, void*) {
    auto* w = static_cast<Wall*>(entity);
    TrackDoorBlock block{*w};
    switch (message) {
        case MSG_INIT:
            block.SetPhase(DoorPhase::Idle);
            block.SetHold(DoorHold::Free);
            break;
        case MSG_TRIGGER:
            if (block.Phase() == DoorPhase::Idle) {
                StartPointTracks(w->start, 0);
                block.SetPhase(DoorPhase::Moving);
                RecordWallEvent(EventKind::DoorStart, w, Outward(w));
            } else if (block.Hold() == DoorHold::Held) {
                // Held by something in its way, the door answers by going back.
                block.SetHold(DoorHold::Free);
                if (ReversePointTracks(w->start)) {
                    RecordWallEvent(EventKind::DoorStart, w, Outward(w));
                } else {
                    block.SetPhase(DoorPhase::Idle);
                    RecordWallEvent(EventKind::DoorStop, w, w->start->trackStep != 0 ? 1 : 0);
                }
            }
            break;
        case MSG_TICK:
            if (block.Phase() == DoorPhase::Idle) break;
            if (DoorStepBlocked(w)) {  // held while the step would push someone
                block.SetHold(DoorHold::Held);
                break;
            }
            block.SetHold(DoorHold::Free);
            if (const std::int32_t arrived = StepPointTracks(w->start); arrived != 0) {
                block.SetPhase(DoorPhase::Idle);
                RecordWallEvent(EventKind::DoorStop, w, arrived == 2 ? 1 : 0);  // 1: at the far end
            }
            break;
        default: break;
    }
    return 0;
}
