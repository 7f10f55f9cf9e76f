// Object behaviours: the player, projectiles and the two walkers.
#include "sim/object_behaviours.h"

#include <algorithm>
#include <cstdint>

#include "base/fatal.h"
#include "base/wrap.h"
#include "sim/behaviours.h"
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

std::uint32_t TurnBit(const Object* o) { return o->handlerParam != 0 ? CMD_TURN_LEFT : CMD_TURN_RIGHT; }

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
    // beyond a wall the shooter could not pass (glass, bars, a closed door, the outer wall).
    if (world.rteCount >= RTE_LIMIT) return nullptr;
    if (shooter->position && PathCrossesSolidWall(shooter, shooter->position->x, shooter->position->y, x, y, z))
        return nullptr;

    // In the shooter's own region the projectile is placed there, whatever the ray search
    // (which gives up 1000 units from the point) would say; elsewhere the search decides.
    Region* region = shooter->region;
    if (!region || !RegionHoldsPoint(region, x, y) || z < region->floorHeight || z >= region->ceilingHeight) {
        try {
            region = FindRegionAt(x, y, z, 0);
        } catch (const FatalErrorException& e) {
            if (e.code() != ERR_NOT_FOUND) throw;
            return nullptr;  // the spawn point lies in no region at all
        }
        // Past a closed door, the search answers with a region beyond it that does not hold
        // the point; a projectile there would never meet a wall. Such a shot is lost too.
        if (!RegionHoldsPoint(region, x, y)) return nullptr;
    }

    Object* p = NewObject();
    *p = Object{};
    p->flags = PROJECTILE_FLAGS;
    p->position = NewPoint();
    *p->position = Point{};
    p->position->transformStamp = -1;
    p->handlerParam = reinterpret_cast<BlockWord>(shooter);
    p->handlerState2 = 0;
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
    if (message == MSG_INIT) {
        o->handlerState2 = 0;
        o->handlerState0 = 0;
        o->handlerParam = 0;
    } else if (message == MSG_TICK) {
        View* view = world.playerView;
        if (o->handlerParam > 0) {
            if (view) view->shadeDistance = static_cast<Fixed>(o->handlerState0);  // the flash is over
            o->handlerParam -= frameTime.tu;
        }
        if ((o->controls & CMD_FIRE) && o->handlerParam <= 0) {
            StartTextureSequence(&viewBehaviours.gunOverlay, 1);
            SpawnProjectile(o, view ? view->angleOffset : Angle{0}, view ? view->pitch : std::int16_t{0});
            o->handlerParam = RELOAD_TIME;
            if (view) {
                o->handlerState0 = view->shadeDistance;
                view->shadeDistance = FixMul(view->shadeDistance, FLASH_SCALE);
            }
        }
        if ((o->controls & CMD_RUN) && o->handlerState2 == 0) {
            StartRunning(o);
            o->handlerState2 = 1;
        } else if (!(o->controls & CMD_RUN) && o->handlerState2 == 1) {
            StopRunning(o);
            o->handlerState2 = 0;
        }
        MoveObject(o);
    }
    return 0;
}

std::int32_t BehaviourOPROJ(void* entity, std::uint32_t message, void* extra) {
    auto* o = static_cast<Object*>(entity);
    switch (message) {
        case MSG_TICK: {
            TextureRef& t = o->texture;
            if (o->handlerState2 != 0 && t.texture && t.step) {
                const bool lastStep = t.step->next == t.step;
                if (t.timer <= 0 && !lastStep) AdjustRegionLight(reinterpret_cast<Region*>(o->handlerState0), 1);
                if (lastStep) o->controls = CMD_REMOVE;
            }
            MoveObject(o);
            break;
        }
        case MSG_CONTACT:
            if (reinterpret_cast<BlockWord>(extra) == o->handlerParam) break;  // its own shooter
            [[fallthrough]];
        case MSG_HIT_WALL:
        case MSG_HIT_FLOOR:
        case MSG_HIT_CEILING:
            if (o->handlerState2 == 0) {
                Region* r = o->region;
                o->handlerState0 = reinterpret_cast<BlockWord>(r);
                AdjustRegionLight(r, -2);
                o->velocity.vertical = 0;
                o->velocity.forward = 0;
                o->handlerState2 = 1;
                StartTextureSequence(&o->texture, 1);
            }
            break;
        default: break;
    }
    return 0;
}

std::int32_t BehaviourOWALK(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    switch (message) {
        case MSG_INIT: o->handlerState2 = 0; break;
        case MSG_TICK:
            o->controls = CMD_FORWARD;
            if (o->handlerState2 != 0) {
                o->controls |= TurnBit(o);
                o->handlerState2 = 0;
            }
            MoveObject(o);
            break;
        case MSG_HIT_WALL:
        case MSG_CONTACT: o->handlerState2 = 1; break;
        default: break;
    }
    return 0;
}

std::int32_t BehaviourOTWALK(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    switch (message) {
        case MSG_INIT:
            o->handlerState2 = 0;  // stopped
            break;
        case MSG_TRIGGER: o->handlerState2 = o->handlerState2 == 0 ? 1 : 0; break;
        case MSG_TICK:
            if (o->handlerState2 == 0) break;
            o->controls = CMD_FORWARD;
            if (o->handlerState2 == 2) {
                o->controls |= TurnBit(o);
                o->handlerState2 = 1;
            }
            MoveObject(o);
            break;
        case MSG_HIT_WALL:
        case MSG_CONTACT:
            if (o->handlerState2 != 0) o->handlerState2 = 2;
            break;
        default: break;
    }
    return 0;
}
