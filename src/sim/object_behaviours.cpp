// Object behaviours: the player, projectiles and the two walkers.
#include "sim/object_behaviours.h"

#include "base/wrap.h"
#include "base/fatal.h"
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

// Doubles or halves the limits and accelerations of forward, side and turn.
void ScaleRunAxes(Object* o, bool doubling) {
    std::int32_t* values[6] = {&o->maxSpeed.forward, &o->maxSpeed.side, &o->maxSpeed.turn,
                               &o->accel.forward,    &o->accel.side,    &o->accel.turn};
    for (std::int32_t* v : values)
        *v = doubling ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*v) << 1) : (*v >> 1);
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

    // The spawn point can lie beyond the line of a wall the shooter stands against; if
    // it lies in no region at all, the shot makes no projectile.
    Region* region = nullptr;
    try {
        region = FindRegionAt(x, y, z, 0);
    } catch (const FatalErrorException& e) {
        if (e.code() != ERR_NOT_FOUND) throw;
        return nullptr;
    }
    // Past a closed door, the search answers with a region beyond it that does not hold
    // the point; a projectile there would never meet a wall. Such a shot is lost too.
    if (!RegionHoldsPoint(region, x, y)) return nullptr;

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
        View* view = playerView;
        if (o->handlerParam > 0) {
            if (view) view->shadeDistance = static_cast<Fixed>(o->handlerState0);  // the flash is over
            o->handlerParam -= tu;
        }
        if ((o->controls & CMD_FIRE) && o->handlerParam <= 0) {
            StartTextureSequence(&gunOverlay, 1);
            SpawnProjectile(o, view ? view->angleOffset : Angle{0}, view ? view->pitch : std::int16_t{0});
            o->handlerParam = RELOAD_TIME;
            if (view) {
                o->handlerState0 = view->shadeDistance;
                view->shadeDistance = FixMul(view->shadeDistance, FLASH_SCALE);
            }
        }
        if ((o->controls & CMD_RUN) && o->handlerState2 == 0) {
            ScaleRunAxes(o, true);
            o->handlerState2 = 1;
        } else if (!(o->controls & CMD_RUN) && o->handlerState2 == 1) {
            ScaleRunAxes(o, false);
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
    default:
        break;
    }
    return 0;
}

std::int32_t BehaviourOWALK(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    switch (message) {
    case MSG_INIT:
        o->handlerState2 = 0;
        break;
    case MSG_TICK:
        o->controls = CMD_FORWARD;
        if (o->handlerState2 != 0) {
            o->controls |= TurnBit(o);
            o->handlerState2 = 0;
        }
        MoveObject(o);
        break;
    case MSG_HIT_WALL:
    case MSG_CONTACT:
        o->handlerState2 = 1;
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t BehaviourOTWALK(void* entity, std::uint32_t message, void*) {
    auto* o = static_cast<Object*>(entity);
    switch (message) {
    case MSG_INIT:
        o->handlerState2 = 0;  // stopped
        break;
    case MSG_TRIGGER:
        o->handlerState2 = o->handlerState2 == 0 ? 1 : 0;
        break;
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
    default:
        break;
    }
    return 0;
}
