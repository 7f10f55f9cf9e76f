// Region behaviours: animated flats, a ceiling monitor, the lift and two kinds of door.
#include <algorithm>
#include <cstdint>

#include "base/wrap.h"
#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/event_record.h"
#include "sim/wall_behaviours.h"
#include "world/frametime.h"
#include "world/textures.h"

namespace {

constexpr Fixed LIFT_HEADROOM = IntToFixed(64);  // least room a lift leaves under its ceiling

// The one picture every ceiling monitor shares (distinct from the walls' one).
Picture regionMonitor;

Fixed Speed(BlockWord param) { return static_cast<Fixed>(param); }
// The zone's speed in units per second, made Fixed.
BlockWord FixedSpeed(BlockWord param) { return static_cast<Fixed>(static_cast<std::uint32_t>(param) << 16); }
BlockWord Up(BlockWord param) { return param < 0 ? -param : param; }
BlockWord Down(BlockWord param) { return param < 0 ? param : -param; }

constexpr Fixed STEP_UP = IntToFixed(32);  // as in movement: how far below an opening's edge a base may pass

// Whether an object at height z fits the opening of a passable wall of `door`, with the
// door's floor and ceiling at the given heights (the movement's rule).
bool FitsDoorway(const Object* o, const Wall* w, const Region* door, Fixed z, Fixed floor, Fixed ceiling) {
    if ((w->flags & WALL_NO_PASSAGE) || !w->back || !w->front) return false;
    const Region* other = w->front == door ? w->back : w->front;
    std::int64_t lo = std::max<std::int64_t>(floor, other->floorHeight);
    const std::int64_t hi = std::min<std::int64_t>(ceiling, other->ceilingHeight);
    if (!(o->flags & OBJ_STOP_ON_HIT)) lo -= STEP_UP;
    return z >= lo && std::int64_t{z} + o->height < hi;
}

// Whether moving the door's floor and ceiling to the given heights would press a solid
// object standing in it (not a projectile), or leave it unable to walk out through an
// opening it fits now. A closing door holds its height while that is so.
bool DoorWouldTrap(const Region* door, Fixed floor, Fixed ceiling) {
    for (const Object* o = door->firstObject; o; o = o->nextInRegion) {
        if (!(o->flags & OBJ_SOLID) || (o->flags & OBJ_STOP_ON_HIT)) continue;
        const Fixed z = std::max(o->z, floor);  // a rising floor lifts it
        if (std::int64_t{z} + o->height >= ceiling) return true;
        for (std::int32_t i = 0; i < door->wallCount; ++i) {
            const Wall* w = door->walls[i];
            if (FitsDoorway(o, w, door, o->z, door->floorHeight, door->ceilingHeight) &&
                !FitsDoorway(o, w, door, z, floor, ceiling))
                return true;
        }
    }
    return false;
}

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
    LiftBlock lift{*r};
    if (message == MSG_INIT) {
        lift.SetSpeed(FixedSpeed(lift.Speed()));
        lift.SetLowestFloor(r->floorHeight);
    } else if (message == MSG_TICK) {
        r->floorHeight = Saturate(std::int64_t{r->floorHeight} + ScaleToFrame(Speed(lift.Speed())));
        const std::int64_t top = std::int64_t{r->ceilingHeight} - LIFT_HEADROOM;
        const BlockWord speed = lift.Speed();
        if (r->floorHeight >= top) {
            r->floorHeight = Saturate(top);
            lift.SetSpeed(Down(lift.Speed()));
        } else if (r->floorHeight <= lift.LowestFloor()) {
            r->floorHeight = lift.LowestFloor();
            lift.SetSpeed(Up(lift.Speed()));
        }
        if (lift.Speed() != speed) {  // it turned at an end
            RecordRegionEvent(EventKind::LiftStop, r);
            RecordRegionEvent(EventKind::LiftStart, r, lift.Speed() > 0 ? 1 : 0);
        }
    }
    return 0;
}

std::int32_t BehaviourRTCDOR1(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    RegionDoorBlock door{*r};
    switch (message) {
        case MSG_INIT:
            door.SetSpeed(FixedSpeed(door.Speed()));
            door.SetOpenHeight(r->ceilingHeight);
            door.SetPhase(DoorPhase::Idle);
            door.SetHold(DoorHold::Free);
            r->ceilingHeight = r->floorHeight;  // closed
            break;
        case MSG_TRIGGER:
            if (door.Phase() == DoorPhase::Idle) {
                door.SetPhase(DoorPhase::Moving);
                RecordRegionEvent(EventKind::DoorStart, r, door.Speed() > 0 ? 1 : 0);
            } else if (door.Hold() == DoorHold::Held) {
                door.SetHold(DoorHold::Free);
                door.SetSpeed(Up(door.Speed()));  // held closing: it opens again
                RecordRegionEvent(EventKind::DoorStart, r, 1);
            }
            break;
        case MSG_TICK:
            if (door.Phase() == DoorPhase::Idle) break;
            {
                const Fixed step = ScaleToFrame(Speed(door.Speed()));
                if (step < 0 && DoorWouldTrap(r, r->floorHeight, Saturate(std::int64_t{r->ceilingHeight} + step))) {
                    door.SetHold(DoorHold::Held);
                    break;
                }
                door.SetHold(DoorHold::Free);
                r->ceilingHeight = Saturate(std::int64_t{r->ceilingHeight} + step);
            }
            if (r->ceilingHeight >= door.OpenHeight()) {
                r->ceilingHeight = door.OpenHeight();
                door.SetSpeed(Down(door.Speed()));
                door.SetPhase(DoorPhase::Idle);  // open
                RecordRegionEvent(EventKind::DoorStop, r, 1);
            } else if (r->ceilingHeight <= r->floorHeight) {
                r->ceilingHeight = r->floorHeight;
                door.SetSpeed(Up(door.Speed()));
                door.SetPhase(DoorPhase::Idle);  // closed
                RecordRegionEvent(EventKind::DoorStop, r, 0);
            }
            break;
        default: break;
    }
    return 0;
}

std::int32_t BehaviourRTDOR2(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    RegionDoorBlock door{*r};
    switch (message) {
        case MSG_INIT: {
            door.SetSpeed(-FixedSpeed(door.Speed()));
            door.SetOpenHeight(r->floorHeight);
            door.SetPhase(DoorPhase::Idle);
            door.SetHold(DoorHold::Free);
            const Fixed middle = static_cast<Fixed>((std::int64_t{r->floorHeight} + r->ceilingHeight) >> 1);
            r->floorHeight = r->ceilingHeight = middle;  // closed
            break;
        }
        case MSG_TRIGGER:
            if (door.Phase() == DoorPhase::Idle) {
                door.SetPhase(DoorPhase::Moving);
                RecordRegionEvent(EventKind::DoorStart, r, door.Speed() < 0 ? 1 : 0);
            } else if (door.Hold() == DoorHold::Held) {
                door.SetHold(DoorHold::Free);
                door.SetSpeed(Down(door.Speed()));  // held closing: the floor goes down again, it opens
                RecordRegionEvent(EventKind::DoorStart, r, 1);
            }
            break;
        case MSG_TICK: {
            if (door.Phase() == DoorPhase::Idle) break;
            const Fixed step = ScaleToFrame(Speed(door.Speed()));
            if (step > 0 && DoorWouldTrap(r, Saturate(std::int64_t{r->floorHeight} + step),
                                          Saturate(std::int64_t{r->ceilingHeight} - step))) {
                door.SetHold(DoorHold::Held);
                break;
            }
            door.SetHold(DoorHold::Free);
            r->floorHeight = Saturate(std::int64_t{r->floorHeight} + step);
            r->ceilingHeight = Saturate(std::int64_t{r->ceilingHeight} - step);
            if (r->floorHeight <= door.OpenHeight()) {
                r->floorHeight = door.OpenHeight();
                door.SetSpeed(Up(door.Speed()));
                door.SetPhase(DoorPhase::Idle);  // open
                RecordRegionEvent(EventKind::DoorStop, r, 1);
            } else if (r->floorHeight >= r->ceilingHeight) {
                r->floorHeight = r->ceilingHeight;
                door.SetSpeed(Down(door.Speed()));
                door.SetPhase(DoorPhase::Idle);  // closed
                RecordRegionEvent(EventKind::DoorStop, r, 0);
            }
            break;
        }
        default: break;
    }
    return 0;
}
