// The game's own behaviours, beside the seventeen: a pickup the player collects by
// touching it, a walker that answers a shot, an exit to another zone and a gate that opens
// when the zone's goal (every pickup collected) is met.
#include <cstdint>

#include "base/wrap.h"
#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/event_record.h"
#include "sim/movement.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/textures.h"
#include "world/world.h"
#include "world/zone.h"

namespace {

constexpr Fixed FLINCH_TIME = IntToFixed(50);  // TU a hit walker stands still
constexpr std::int32_t FLINCH_ACTION = 1;      // the texture's actions: flinching, down
constexpr std::int32_t DOWN_ACTION = 2;

bool Runs(const Handler* handler, HandlerFunction function) { return handler && handler->function == function; }

Object* Player() { return world.playerView ? world.playerView->object : nullptr; }

// Starts a texture action where the texture has it; one without keeps its picture.
void StartActionIfAny(TextureRef* ref, std::int32_t n) {
    if (ref->texture && ref->texture->actions[n]) StartTextureSequence(ref, n);
}

}  // namespace

// The pickups still in the zone (one collected this tick counts no more).
std::int32_t PickupsLeft() {
    std::int32_t left = 0;
    for (std::int32_t i = 0; i < world.objects.count; ++i) {
        const Object* o = world.objects.at<Object>(i);
        if (Runs(o->handler, BehaviourOPICK) && !(o->controls & CMD_REMOVE)) ++left;
    }
    return left;
}

bool ZoneGoalMet() { return world.pickupsFound > 0 && PickupsLeft() == 0; }

std::int32_t BehaviourOPICK(void* entity, std::uint32_t message, void* extra) {
    auto* o = static_cast<Object*>(entity);
    if (message == MSG_CONTACT) {
        if (o->controls & CMD_REMOVE) return 0;  // collected already this tick
        if (static_cast<Object*>(extra) != Player() || !Player()) return 0;
        o->controls = CMD_REMOVE;
        ++world.pickupsFound;
        RecordObjectEvent(EventKind::Pickup, o, world.pickupsFound);
    } else if (message == MSG_TICK) {
        if (o->controls & CMD_REMOVE) MoveObject(o);  // it goes
        else AnimateTextureRef(&o->texture);
    }
    return 0;
}

std::int32_t BehaviourOSWALK(void* entity, std::uint32_t message, void* extra) {
    auto* o = static_cast<Object*>(entity);
    ShotWalkerBlock block{*o};
    using Phase = ShotWalkerPhase;
    switch (message) {
        case MSG_INIT:
            block.SetHits(0);
            block.SetFlinchLeft(0);
            block.SetPhase(Phase::Walking);
            break;
        case MSG_TICK:
            if (block.Phase() == Phase::Down) break;  // it stays where it fell
            o->controls = 0;
            if (block.Phase() == Phase::Flinching) {
                block.SetFlinchLeft(block.FlinchLeft() - frameTime.tu);
                if (block.FlinchLeft() <= 0) {
                    block.SetPhase(Phase::Walking);
                    StartActionIfAny(&o->texture, 0);
                }
            } else {
                o->controls = CMD_FORWARD;
                if (block.Phase() == Phase::Bumped) {
                    o->controls |= block.TurnsLeft() ? CMD_TURN_LEFT : CMD_TURN_RIGHT;
                    block.SetPhase(Phase::Walking);
                }
            }
            MoveObject(o);
            break;
        case MSG_HIT_WALL:
            if (block.Phase() == Phase::Walking) block.SetPhase(Phase::Bumped);
            break;
        case MSG_CONTACT: {
            auto* other = static_cast<Object*>(extra);
            if (block.Phase() == Phase::Down) break;
            if (!other || !Runs(other->handler, BehaviourOPROJ)) {
                if (block.Phase() == Phase::Walking) block.SetPhase(Phase::Bumped);
                break;
            }
            if (block.Phase() == Phase::Flinching) break;  // one hit per flinch
            block.SetHits(block.Hits() + 1);
            RecordObjectEvent(EventKind::Hit, o, block.Hits());
            // It turns to face whoever shot.
            if (const Object* shooter = ObjectOfHandle(ProjectileBlock{*other}.Shooter()); shooter && shooter->position) {
                const Fixed dx = FixSub(shooter->position->x, o->position->x);
                const Fixed dy = FixSub(shooter->position->y, o->position->y);
                if (dx != 0 || dy != 0) o->angle = static_cast<Angle>(FixAtan2(dx, dy) >> 16);
            }
            o->velocity.forward = 0;
            o->velocity.side = 0;
            o->velocity.turn = 0;
            if (block.Hits() >= block.HitsToFall()) {
                block.SetPhase(Phase::Down);
                o->controls = 0;
                o->flags &= ~static_cast<std::uint32_t>(OBJ_SOLID);  // one walks over it
                RecordObjectEvent(EventKind::Explosion, o);
                StartActionIfAny(&o->texture, DOWN_ACTION);
            } else {
                block.SetPhase(Phase::Flinching);
                block.SetFlinchLeft(FLINCH_TIME);
                StartActionIfAny(&o->texture, FLINCH_ACTION);
            }
            break;
        }
        default: break;
    }
    return 0;
}

std::int32_t BehaviourREXIT(void* entity, std::uint32_t message, void*) {
    auto* r = static_cast<Region*>(entity);
    const ExitBlock exit{*r};
    if (message != MSG_TICK || world.zoneRequest != 0) return 0;
    const Object* player = Player();
    if (!player || player->region != r) return 0;
    if (!exit.Always() && !ZoneGoalMet()) return 0;
    world.zoneRequest = exit.Destination() == 0 ? FINISH_REQUEST : exit.Destination();
    return 0;
}

// A ceiling door (RTCDOR1's motion, which it runs) that opens once, when the goal is met.
std::int32_t BehaviourRGATE(void* entity, std::uint32_t message, void* extra) {
    auto* r = static_cast<Region*>(entity);
    RegionDoorBlock door{*r};
    if (message == MSG_TICK && door.Phase() == DoorPhase::Idle && r->ceilingHeight <= r->floorHeight &&
        ZoneGoalMet())
        BehaviourRTCDOR1(entity, MSG_TRIGGER, extra);
    if (message == MSG_TRIGGER) return 0;  // panels do not open it: the goal does
    return BehaviourRTCDOR1(entity, message, extra);
}
