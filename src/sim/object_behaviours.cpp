// Object behaviours: the player, projectiles and the two walkers.
#include "sim/object_behaviours.h"

#include <algorithm>
#include <cstdint>

#include "base/fatal.h"
#include "base/wrap.h"
#include "sim/behaviour_blocks.h"
#include "sim/behaviours.h"
#include "sim/event_record.h"
#include "sim/movement.h"
#include "sim/regionsearch.h"
#include "sim/view_behaviours.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

constexpr Fixed RELOAD_TIME = IntToFixed(40);  // TU between shots
constexpr Fixed FLASH_SCALE = 91750;           // 1.4: shade distance in the frame of a shot

constexpr std::uint32_t PROJECTILE_FLAGS =
    OBJ_FLYING | OBJ_NO_FRICTION | OBJ_STOP_ON_HIT | OBJ_HIT_WALLS | OBJ_SOLID | FLAG_FULL_BRIGHT;
constexpr Fixed PROJECTILE_RADIUS = IntToFixed(8);
constexpr Fixed PROJECTILE_HEIGHT = IntToFixed(16);
constexpr Fixed PROJECTILE_MASS = IntToFixed(250);
constexpr Fixed PROJECTILE_SPEED = IntToFixed(800);
constexpr Fixed SPAWN_AHEAD = IntToFixed(16);  // beyond the shooter's radius
constexpr Fixed LAUNCH_BASE = 45875;           // 0.7 of the shooter's height ...
constexpr Fixed LAUNCH_PER_PITCH = 13107;      // ... plus 0.2 per 128 of pitch

// Doubles a value, saturating at the ends of the 32-bit range instead of wrapping.
Fixed DoubleSaturated(Fixed v) {
    const std::int64_t d = std::int64_t{v} * 2;
    return static_cast<Fixed>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
}

// The run key: doubles the limits and accelerations of forward, side and turn, keeping
// the values held before so that releasing it restores them exactly.
void StartRunning(Object* o) {
    o->walkMaxSpeed = o->maxSpeed;
    o->walkAccel = o->accel;
    for (MotionVector* m : {&o->maxSpeed, &o->accel}) {
        m->forward = DoubleSaturated(m->forward);
        m->side = DoubleSaturated(m->side);
        m->turn = DoubleSaturated(m->turn);
    }
}

void StopRunning(Object* o) {
    o->maxSpeed.forward = o->walkMaxSpeed.forward;
    o->maxSpeed.side = o->walkMaxSpeed.side;
    o->maxSpeed.turn = o->walkMaxSpeed.turn;
    o->accel.forward = o->walkAccel.forward;
    o->accel.side = o->walkAccel.side;
    o->accel.turn = o->walkAccel.turn;
}

// Changes the light of a region and of all its walls by `delta` shade steps.
void AdjustRegionLight(Region* region, std::int32_t delta) {
    if (!region) return;
    region->lightAdjust = static_cast<std::int16_t>(region->lightAdjust + delta);
    std::int32_t index = 0;
    while (Wall* wall = NextRegionWall(region, index))
        wall->lightAdjust = static_cast<std::int16_t>(wall->lightAdjust + delta);
}

std::uint32_t TurnBit(Object* o) { return WalkerBlock{*o}.TurnsLeft() ? CMD_TURN_LEFT : CMD_TURN_RIGHT; }

}  // namespace

Object* SpawnProjectile(Object* shooter, Angle angleOffset, std::int16_t pitch) {
    const Fixed pitchShare = IntToFixed(pitch) >> 7;  // pitch / 128
    const Fixed k = FixMul(pitchShare, LAUNCH_PER_PITCH) + LAUNCH_BASE;
    const Fixed z = Saturate(std::int64_t{shooter->z} + FixMul(shooter->height, k));
    const Angle angle = static_cast<Angle>(static_cast<std::uint16_t>(shooter->angle + angleOffset));
    const Fixed d = Saturate(std::int64_t{shooter->radius} + SPAWN_AHEAD);
    const Fixed x = FixAdd(shooter->position->x, FixMul(FixCos(-angle), d));
    const Fixed y = FixSub(shooter->position->y, FixMul(FixSin(-angle), d));

    // A shot that finds no room in the tick list is lost, as is one whose spawn point lies
    // beyond a wall the projectile itself could not pass on its way out from the shooter's
    // centre (glass, bars, a closed door, the outer wall, an opening too low for it): a shot
    // fired point-blank at a wall. Over a ledge it clears, it flies.
    if (world.rteCount >= RTE_LIMIT) return nullptr;
    Object body{};
    body.flags = PROJECTILE_FLAGS;
    body.z = z;
    body.height = PROJECTILE_HEIGHT;
    body.radius = PROJECTILE_RADIUS;
    if (shooter->position && PathCrossesSolidWall(&body, shooter->position->x, shooter->position->y, x, y, z))
        return nullptr;

    // In the shooter's own region the projectile is placed there, whatever the ray search
    // (which gives up 1000 units from the point) would say; elsewhere the search decides.
    // Where the search finds nothing, a region the projectile flies into through an opening
    // next to the shooter's (a hall wider than the search) takes it; a spawn point in no
    // region at all is fatal ("Can't find Region").
    Region* region = shooter->region;
    if (!region || !RegionHoldsPoint(region, x, y) || z < region->floorHeight || z >= region->ceilingHeight) {
        try {
            region = FindRegionAt(x, y, z, 0);
        } catch (const FatalErrorException& e) {
            Region* reached = e.code() == ERR_NOT_FOUND ? NeighbourReached(&body, shooter->region, x, y) : nullptr;
            if (!reached) throw;
            region = reached;
        }
    }

    Object* p = NewObject();
    *p = Object{};
    p->flags = PROJECTILE_FLAGS;
    p->position = NewPoint();
    *p->position = Point{};
    ProjectileBlock block{*p};
    block.SetShooter(shooter);
    block.SetPhase(ProjectilePhase::Flying);
    p->z = z;
    p->angle = angle;
    p->radius = PROJECTILE_RADIUS;
    p->height = PROJECTILE_HEIGHT;
    p->position->x = x;
    p->position->y = y;
    BindTextureRef(&p->texture, "SHOOT");
    p->mass = PROJECTILE_MASS;
    p->velocity.forward = PROJECTILE_SPEED;
    p->velocity.turn = 0;
    p->velocity.side = 0;
    p->velocity.vertical = FixMul(PROJECTILE_SPEED, pitchShare);
    LinkObject(p, region);
    p->lightAdjust = 0;
    p->controls = 0;
    p->handler = BindHandler("OPROJ", p);
    return p;
}

std::int32_t BehaviourOPLAY(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    PlayerBlock block{*o};
    if (message == MSG_INIT) {
        block.Reset();
    } else if (message == MSG_TICK) {
        View* view = world.playerView;
        if (block.Reload() > 0) {
            if (view) view->shadeDistance = block.ShadeBeforeFlash();  // the flash is over
            block.SetReload(block.Reload() - frameTime.tu);
        }
        if ((o->controls & CMD_FIRE) && block.Reload() <= 0) {
            StartTextureSequence(&viewBehaviours.gunOverlay, 1);
            const Object* shot =
                SpawnProjectile(o, view ? view->angleOffset : Angle{0}, view ? view->pitch : std::int16_t{0});
            RecordObjectEvent(EventKind::Shot, o, shot ? 1 : 0);  // 0: the shot was lost against a wall
            block.SetReload(RELOAD_TIME);
            if (view) {
                block.SetShadeBeforeFlash(view->shadeDistance);
                view->shadeDistance = FixMul(view->shadeDistance, FLASH_SCALE);
            }
        }
        if ((o->controls & CMD_RUN) && block.Run() == RunPhase::Walking) {
            StartRunning(o);
            block.SetRun(RunPhase::Running);
        } else if (!(o->controls & CMD_RUN) && block.Run() == RunPhase::Running) {
            StopRunning(o);
            block.SetRun(RunPhase::Walking);
        }
        MoveObject(o, view && view->object == o ? playerAnalog : AnalogControls{});
    }
    return 0;
}

std::int32_t BehaviourOPROJ(void* entity, std::uint32_t message, void* extra) {
    auto* o = static_cast<Object*>(entity);
    ProjectileBlock block{*o};
    switch (message) {
        case MSG_TICK: {
            TextureRef& t = o->texture;
            if (block.Phase() != ProjectilePhase::Flying && t.texture && t.step) {
                const bool lastStep = t.step->next == t.step;
                if (t.timer <= 0 && !lastStep) AdjustRegionLight(block.LitRegion(), 1);
                if (lastStep) o->controls = CMD_REMOVE;
            }
            MoveObject(o);
            break;
        }
        case MSG_CONTACT:
            if (static_cast<Object*>(extra) == ObjectOfHandle(block.Shooter())) break;  // its own shooter
            [[fallthrough]];
        case MSG_HIT_WALL:
        case MSG_HIT_FLOOR:
        case MSG_HIT_CEILING:
            if (block.Phase() == ProjectilePhase::Flying) {
                RecordObjectEvent(EventKind::Hit, o, static_cast<std::int32_t>(message));
                RecordObjectEvent(EventKind::Explosion, o);
                Region* r = o->region;
                block.SetLitRegion(r);
                AdjustRegionLight(r, -2);
                o->velocity.vertical = 0;
                o->velocity.forward = 0;
                block.SetPhase(ProjectilePhase::Exploding);
                StartTextureSequence(&o->texture, 1);
            }
            break;
        default: break;
    }
    return 0;
}

std::int32_t BehaviourOWALK(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    WalkerBlock block{*o};
    switch (message) {
        case MSG_INIT: block.SetPhase(WalkerPhase::Straight); break;
        case MSG_TICK:
            o->controls = CMD_FORWARD;
            if (block.Phase() != WalkerPhase::Straight) {
                o->controls |= TurnBit(o);
                block.SetPhase(WalkerPhase::Straight);
            }
            MoveObject(o);
            break;
        case MSG_HIT_WALL:
        case MSG_CONTACT: block.SetPhase(WalkerPhase::Bumped); break;
        default: break;
    }
    return 0;
}

std::int32_t BehaviourOTWALK(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    WalkerBlock block{*o};
    using Phase = SwitchedWalkerPhase;
    switch (message) {
        case MSG_INIT: block.SetSwitchedPhase(Phase::Stopped); break;
        case MSG_TRIGGER:
            block.SetSwitchedPhase(block.SwitchedPhase() == Phase::Stopped ? Phase::Walking : Phase::Stopped);
            break;
        case MSG_TICK:
            if (block.SwitchedPhase() == Phase::Stopped) break;
            o->controls = CMD_FORWARD;
            if (block.SwitchedPhase() == Phase::Bumped) {
                o->controls |= TurnBit(o);
                block.SetSwitchedPhase(Phase::Walking);
            }
            MoveObject(o);
            break;
        case MSG_HIT_WALL:
        case MSG_CONTACT:
            if (block.SwitchedPhase() != Phase::Stopped) block.SetSwitchedPhase(Phase::Bumped);
            break;
        default: break;
    }
    return 0;
}
