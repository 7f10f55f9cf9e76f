#include "sim/movement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "base/wrap.h"
#include "sim/behaviour_blocks.h"
#include "sim/event_record.h"
#include "sim/tracks.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

constexpr Fixed SUBSTEP_LENGTH = IntToFixed(8);     // longest sub-step before the move is cut
constexpr Fixed SNAP_DISTANCE = IntToFixed(16);     // standing objects this close above are put on the floor
constexpr Fixed WALL_REACH = IntToFixed(16);        // added to the radius for the wall box test
constexpr Fixed WALL_CONTACT = IntToFixed(8);       // added to the radius: contact distance from a wall's line
constexpr Fixed STEP_UP = IntToFixed(32);           // how far below an opening's lower edge a base may be
constexpr Fixed OBJECTS_TOO_CLOSE = IntToFixed(1);  // centres this close do not push each other

std::int64_t Magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// The value `magnitude` with the sign of v (0 when v is 0).
Fixed WithSignOf(Fixed magnitude, Fixed v) { return v > 0 ? magnitude : v < 0 ? FixNeg(magnitude) : 0; }

bool HasFlag(std::uint32_t flags, std::uint32_t bit) { return (flags & bit) != 0; }

// An open floor or ceiling needs a region on its other side; without one it is closed.
bool OpenFloor(const Region* r) { return HasFlag(r->flags, REGION_OPEN_FLOOR) && r->below; }
bool OpenCeiling(const Region* r) { return HasFlag(r->flags, REGION_OPEN_CEILING) && r->above; }

void Relink(Object* o, Region* to) {
    UnlinkObject(o);
    LinkObject(o, to);
    RecordObjectEvent(EventKind::EnterRegion, o, static_cast<std::int32_t>(RegionHandle(to) - 1));
}

// An analog speed: the velocity brought toward the fraction of the top speed with the
// acceleration, so that once the friction `drag` (this tick's) is taken off it moves at
// that fraction of what a held key gives (top - drag): the target is f x (top - drag) + drag.
void AnalogSpeed(Fixed& v, Fixed fraction, Fixed top, Fixed accel, Fixed drag) {
    if (fraction == 0) return;
    const Fixed f = std::clamp<Fixed>(fraction, -FIX_ONE, FIX_ONE);
    const Fixed magnitude = static_cast<Fixed>(std::max<std::int64_t>(0, std::int64_t{top} - drag));
    const std::int64_t reach =
        ((static_cast<std::int64_t>(magnitude) * (f < 0 ? -f : f)) >> 16) + drag;
    const Fixed target = Wrap(f < 0 ? -reach : reach);
    if (f > 0 && v < target) v = std::min(Wrap(std::int64_t{v} + accel), target);
    if (f < 0 && v > target) v = std::max(Wrap(std::int64_t{v} - accel), target);
}

// Steps 5 to 10: velocity from the controls, decelerations and gravity, the turn, and
// the tick's displacement.
void PrepareMotion(Object* o, Region* R, const AnalogControls& analog, Fixed& dx, Fixed& dy, Fixed& dz) {
    MotionVector& v = o->velocity;
    const MotionVector& top = o->maxSpeed;
    const MotionVector& acc = o->accel;
    const std::uint32_t c = o->controls;
    const bool flying = HasFlag(o->flags, OBJ_FLYING);

    if (c & CMD_STRAFE_LEFT) v.side = std::min(Wrap(std::int64_t{v.side} + ScaleToFrame(acc.side)), top.side);
    if (c & CMD_TURN_LEFT) v.turn = std::min(Wrap(std::int64_t{v.turn} + ScaleToFrame(acc.turn)), top.turn);
    if (c & CMD_STRAFE_RIGHT)
        v.side = std::max(Wrap(std::int64_t{v.side} - ScaleToFrame(acc.side)), Wrap(-std::int64_t{top.side}));
    if (c & CMD_TURN_RIGHT)
        v.turn = std::max(Wrap(std::int64_t{v.turn} - ScaleToFrame(acc.turn)), Wrap(-std::int64_t{top.turn}));
    if (c & CMD_FORWARD) {
        const Fixed f = (c & CMD_UP) ? top.forward : Wrap(std::int64_t{v.forward} + ScaleToFrame(acc.forward));
        v.forward = std::min(f, top.forward);
    }
    if (c & CMD_BACKWARD)
        v.forward =
            std::max(Wrap(std::int64_t{v.forward} - ScaleToFrame(acc.forward)), Wrap(-std::int64_t{top.forward}));
    if (c & CMD_UP) {
        if (flying)
            v.vertical = std::min(Wrap(std::int64_t{v.vertical} + ScaleToFrame(acc.vertical)), top.vertical);
        else if (o->z == R->floorHeight)
            v.vertical = top.vertical;  // a jump
    }
    if ((c & CMD_DOWN) && flying)
        v.vertical =
            std::max(Wrap(std::int64_t{v.vertical} - ScaleToFrame(acc.vertical)), Wrap(-std::int64_t{top.vertical}));

    if (analog.forward != 0 || analog.side != 0) {
        const bool onFloor = o->z == R->floorHeight;
        const bool drags = !HasFlag(o->flags, OBJ_NO_FRICTION);
        const Fixed dragF = drags ? ScaleToFrame(onFloor ? world.zoneMotion.forward : world.zoneMotion.forward >> 1) : 0;
        const Fixed dragS = drags ? ScaleToFrame(onFloor ? world.zoneMotion.side : world.zoneMotion.side >> 1) : 0;
        AnalogSpeed(v.forward, analog.forward, top.forward, ScaleToFrame(acc.forward), dragF);
        AnalogSpeed(v.side, analog.side, top.side, ScaleToFrame(acc.side), dragS);
    }

    Fixed fF = 0, fS = 0, fV = 0, fT = 0;
    if (!HasFlag(o->flags, OBJ_NO_FRICTION)) {
        fF = WithSignOf(world.zoneMotion.forward, v.forward);
        fS = WithSignOf(world.zoneMotion.side, v.side);
        fT = WithSignOf(world.zoneMotion.turn, v.turn);
        if (flying)
            fV = WithSignOf(world.zoneMotion.vertical >> 1, v.vertical);
        else
            fV = v.vertical != 0 ? world.zoneMotion.vertical : 0;
    }

    // Start of a fall, or the snap onto a floor that is close enough.
    if (!flying && v.vertical == 0) {
        if (std::int64_t{o->z} - R->floorHeight > SNAP_DISTANCE || OpenFloor(R))
            v.vertical = FixNeg(world.zoneMotion.vertical);
        else
            o->z = R->floorHeight;
    }

    Fixed d = ScaleToFrame(fV);
    v.vertical = Wrap(std::int64_t{v.vertical} - d);
    dz = ScaleToFrame(v.vertical);
    if (flying && Magnitude(v.vertical) < Magnitude(d)) v.vertical = 0;

    d = ScaleToFrame(fT);
    v.turn = Wrap(std::int64_t{v.turn} - d);
    const Fixed t = ScaleToFrame(v.turn);
    o->angle = static_cast<Angle>(static_cast<std::uint16_t>(o->angle + (t >> 16)));
    if (analog.turn != 0)
        o->angle = static_cast<Angle>(static_cast<std::uint16_t>(o->angle + std::clamp(analog.turn, -1024, 1024)));
    if (Magnitude(v.turn) < Magnitude(d)) v.turn = 0;
    const std::int32_t facing = -static_cast<std::int32_t>(o->angle);
    const Fixed s = FixSin(facing);
    const Fixed co = FixCos(facing);

    const bool grounded = o->z == R->floorHeight;
    d = ScaleToFrame(grounded ? fF : fF >> 1);
    v.forward = Wrap(std::int64_t{v.forward} - d);
    Fixed m = ScaleToFrame(v.forward);
    if (Magnitude(v.forward) < Magnitude(d)) v.forward = 0;
    dx = FixMul(co, m);
    dy = FixMul(FixNeg(s), m);

    d = ScaleToFrame(grounded ? fS : fS >> 1);
    v.side = Wrap(std::int64_t{v.side} - d);
    m = ScaleToFrame(v.side);
    if (Magnitude(v.side) < Magnitude(d)) v.side = 0;
    dx = Wrap(std::int64_t{dx} + FixMul(s, m));
    dy = Wrap(std::int64_t{dy} + FixMul(co, m));
}

// The per-sub-step state of a move.
struct Mover {
    Object* o;
    Fixed X, Y;    // working position
    Fixed X0, Y0;  // working position at the start of the sub-step
    bool corner;   // a contact beyond a wall's ends was handled in this sub-step
};

// Whether `Lo <= z && z + height < Hi`, computed without overflow.
bool FitsBetween(const Object* o, std::int64_t lo, std::int64_t hi) {
    return o->z >= lo && std::int64_t{o->z} + o->height < hi;
}

// Whether this sub-step's path, from (X0, Y0) to the working position, crossed the wall
// from the side it is solid for (its front, or its back) to the other, between its ends.
bool CrossedWall(const Mover& mv, const Wall* W, Fixed nx, Fixed ny, Fixed D, bool fromFront) {
    const Fixed D0 = Wrap(std::int64_t{FixMul(Wrap(std::int64_t{W->start->x} - mv.X0), nx)} +
                          FixMul(Wrap(std::int64_t{W->start->y} - mv.Y0), ny));
    if (fromFront ? D0 <= 0 : D0 >= 0) return false;
    // The crossing point: (X0, Y0) + (X - X0, Y - Y0) * D0 / (D0 - D).
    const __int128 share = D0, whole = static_cast<__int128>(D0) - D;
    const std::int64_t cx = mv.X0 + static_cast<std::int64_t>((static_cast<__int128>(mv.X) - mv.X0) * share / whole);
    const std::int64_t cy = mv.Y0 + static_cast<std::int64_t>((static_cast<__int128>(mv.Y) - mv.Y0) * share / whole);
    return cx >= std::min(W->start->x, W->end->x) && cx <= std::max(W->start->x, W->end->x) &&
           cy >= std::min(W->start->y, W->end->y) && cy <= std::max(W->start->y, W->end->y);
}

enum class WallPassEnd { Done, Relinked, Stopped };

WallPassEnd WallPass(Mover& mv) {
    Object* o = mv.o;
    Region* R = o->region;
    const std::int64_t T = std::int64_t{o->radius} + WALL_CONTACT;
    const std::int64_t H = std::int64_t{o->radius} + WALL_REACH;
    const bool ignoreMovable = HasFlag(o->flags, OBJ_IGNORE_MOVABLE);
    const bool stopOnHit = HasFlag(o->flags, OBJ_STOP_ON_HIT);

    for (std::int32_t i = 0; i < R->wallCount; ++i) {
        Wall* W = R->walls[i];
        const Point* a = W->start;
        const Point* b = W->end;
        if (mv.X < std::int64_t{std::min(a->x, b->x)} - H || mv.X > std::int64_t{std::max(a->x, b->x)} + H) continue;
        if (mv.Y < std::int64_t{std::min(a->y, b->y)} - H || mv.Y > std::int64_t{std::max(a->y, b->y)} + H) continue;
        if (ignoreMovable && HasFlag(W->flags, WALL_MOVABLE)) continue;
        // A wall of no length has no line to be pushed off; it is not touched.
        if (W->length <= 0) continue;

        const Fixed x1 = Wrap(std::int64_t{a->x} - mv.X), y1 = Wrap(std::int64_t{a->y} - mv.Y);
        const Fixed x2 = Wrap(std::int64_t{b->x} - mv.X), y2 = Wrap(std::int64_t{b->y} - mv.Y);
        const Fixed nx = FixDiv(Wrap(std::int64_t{y1} - y2), W->length);
        const Fixed ny = FixDiv(Wrap(std::int64_t{x2} - x1), W->length);
        const Fixed D = Wrap(std::int64_t{FixMul(x1, nx)} + FixMul(y1, ny));
        if (Magnitude(D) > T) continue;

        const Fixed fx = FixMul(nx, D), fy = FixMul(ny, D);
        const bool outside =
            fx < std::min(x1, x2) || fx > std::max(x1, x2) || fy < std::min(y1, y2) || fy > std::max(y1, y2);

        // Openings. A wall with no region behind it is solid whatever its flags say.
        bool opening = false;
        if (!HasFlag(W->flags, WALL_NO_PASSAGE) && !ignoreMovable && W->back) {
            std::int64_t lo = std::max(W->front->floorHeight, W->back->floorHeight);
            const std::int64_t hi = std::min(W->front->ceilingHeight, W->back->ceilingHeight);
            if (!stopOnHit) lo -= STEP_UP;
            opening = FitsBetween(o, lo, hi);
        }
        // An object behind a solid wall's line is not pushed, unless this sub-step took it
        // across the wall between its ends: a region change or a push can leave it closer
        // to a wall than the contact distance, and the next sub-step must not pass it.
        const bool fromFront = R == W->front;
        if (!fromFront && R != W->back) continue;
        const bool behind = fromFront ? D <= 0 : D >= 0;
        const bool crossed = !opening && behind && CrossedWall(mv, W, nx, ny, D, fromFront);

        if (mv.corner && outside && !crossed) continue;
        mv.corner = mv.corner || (outside && !crossed);

        if (opening) {
            if (outside) continue;
            Region* side = D < 0 ? W->back : W->front;
            if (side == R) continue;
            Relink(o, side);
            return WallPassEnd::Relinked;
        }

        // Solid for this object (no passage, movable walls ignored, or it does not fit).
        if (behind && !crossed) continue;
        const std::int64_t p = fromFront ? T - D : -T - D;
        Fixed px = FixMul(nx, Wrap(p)), py = FixMul(ny, Wrap(p));

        if (HasFlag(W->flags, WALL_MOVABLE)) {
            // Masses that add up to nothing cannot share the push: the wall stands firm
            // and the object takes all of it.
            const std::int64_t M = std::int64_t{W->mass} + o->mass;
            if (M != 0 && M == Wrap(M)) {
                const Fixed qx = FixDiv(px, Wrap(M)), qy = FixDiv(py, Wrap(M));
                px = FixMul(qx, o->mass);
                py = FixMul(qy, o->mass);
                const WallPushed pushed = PushWallPoints(W->start, W->end, Wrap(std::int64_t{mv.X} + fx),
                                                         Wrap(std::int64_t{mv.Y} + fy), px, py);
                if (pushed != WallPushed::Still) RecordWallEvent(EventKind::WallStart, W);
                if (pushed == WallPushed::Stopped) RecordWallEvent(EventKind::WallStop, W);
                px = Wrap(std::int64_t{px} + FixMul(qx, W->mass));
                py = Wrap(std::int64_t{py} + FixMul(qy, W->mass));
            }
        }

        SendMessage(o->handler, o, MSG_HIT_WALL, W);
        SendMessage(W->handler, W, MSG_CONTACT, o);
        if (stopOnHit) return WallPassEnd::Stopped;
        mv.X = Wrap(std::int64_t{mv.X} - px);
        mv.Y = Wrap(std::int64_t{mv.Y} - py);
    }
    return WallPassEnd::Done;
}

Region* NeighbourHolding(const Object* o, Region* R, Fixed X, Fixed Y);

// Whether the object has a behaviour that moves it each tick (and so finds its region at
// its next move).
bool MovesItself(const Object* o) { return o->handler && (o->handler->mask & MSG_TICK); }

void ObjectPass(Mover& mv) {
    Object* o = mv.o;
    Object* after = nullptr;  // the one after an object the pass moved to another region
    for (Object* O = o->nextInRegion; O; O = after ? std::exchange(after, nullptr) : O->nextInRegion) {
        if (!HasFlag(O->flags, OBJ_SOLID)) continue;
        if (std::int64_t{o->z} + o->height < O->z || std::int64_t{O->z} + O->height < o->z) continue;
        const std::int64_t E = std::int64_t{o->radius} + O->radius;
        const std::int64_t ex = std::int64_t{O->position->x} - mv.X;
        const std::int64_t ey = std::int64_t{O->position->y} - mv.Y;
        if (Magnitude(ex) > E || Magnitude(ey) > E) continue;
        if ((o->flags ^ O->flags) & OBJ_IGNORE_MOVABLE) continue;

        const std::int64_t wx = static_cast<std::int16_t>(ex >> 16);
        const std::int64_t wy = static_cast<std::int16_t>(ey >> 16);
        const std::int64_t sum = std::min<std::int64_t>(wx * wx + wy * wy, std::numeric_limits<std::int32_t>::max());
        const std::int64_t d = std::int64_t{ISqrt(static_cast<std::int32_t>(sum))} << 16;
        if (!(d > OBJECTS_TOO_CLOSE && d < E)) continue;
        // Masses that add up to nothing cannot share a push: no contact.
        const std::int64_t M = std::int64_t{o->mass} + O->mass;
        if (M == 0 || M != Wrap(M)) continue;

        const Fixed e = Wrap(E - d);
        Fixed ux = FixMul(e, FixDiv(Wrap(ex), Wrap(d)));
        Fixed uy = FixMul(e, FixDiv(Wrap(ey), Wrap(d)));
        ux = FixDiv(ux, Wrap(M));
        uy = FixDiv(uy, Wrap(M));
        const Fixed ox = FixMul(ux, o->mass), oy = FixMul(uy, o->mass);
        const Fixed toX = Wrap(std::int64_t{O->position->x} + ox), toY = Wrap(std::int64_t{O->position->y} + oy);
        if (!O->position->track && O->region && !RegionHoldsPoint(O->region, toX, toY) &&
            !NeighbourHolding(O, O->region, toX, toY)) {
            // The other object cannot be pushed out of its region through a wall it could
            // not pass: this one takes the whole push. Through an opening it fits, the push
            // carries it, and its next move finds it in the region it was pushed into.
            mv.X = Wrap(std::int64_t{mv.X} - ox - FixMul(ux, O->mass));
            mv.Y = Wrap(std::int64_t{mv.Y} - oy - FixMul(uy, O->mass));
        } else {
            mv.X = Wrap(std::int64_t{mv.X} - FixMul(ux, O->mass));
            mv.Y = Wrap(std::int64_t{mv.Y} - FixMul(uy, O->mass));
            MovePoint(O->position, ox, oy);
            // An object that does not move itself would stay in the old region's list: it
            // goes to the region it was pushed into now.
            if (!O->position->track && O->region && !MovesItself(O) &&
                !RegionHoldsPoint(O->region, O->position->x, O->position->y)) {
                if (Region* into = NeighbourHolding(O, O->region, O->position->x, O->position->y)) {
                    after = O->nextInRegion;
                    Relink(O, into);
                }
            }
        }
        SendMessage(o->handler, o, MSG_CONTACT, O);
        SendMessage(O->handler, O, MSG_CONTACT, o);
    }
}

// Sub-step start: the floor and ceiling tests. Returns false when the move ends here.
bool FloorAndCeiling(Object* o) {
    Region* R = o->region;
    const Fixed Fl = R->floorHeight;
    const Fixed Ce = R->ceilingHeight;
    const bool stopOnHit = HasFlag(o->flags, OBJ_STOP_ON_HIT);
    MotionVector& v = o->velocity;

    bool fellThrough = false;
    if (o->z < Fl) {
        if (OpenFloor(R)) {
            Relink(o, R->below);
            R = R->below;
            fellThrough = true;
        } else {
            o->z = Fl;
            if (HasFlag(o->flags, OBJ_FLYING)) {
                v.vertical = Wrap(Magnitude(v.vertical));  // a bounce
            } else {
                if (v.vertical < 0 && world.playerView && world.playerView->object == o)
                    RecordObjectEvent(EventKind::Land, o, Wrap(-std::int64_t{v.vertical}));
                v.vertical = 0;
            }
            SendMessage(o->handler, o, MSG_HIT_FLOOR, R);
            SendMessage(R->handler, R, MSG_CONTACT, o);
            if (stopOnHit) return false;
        }
    }
    if (std::int64_t{o->z} + o->height >= Ce) {
        if (OpenCeiling(R)) {
            if (o->z > Ce) Relink(o, R->above);
        } else {
            // Pressed down by the ceiling, but never below a closed floor.
            const std::int64_t pressed = std::int64_t{Ce} - o->height;
            o->z = Wrap(!fellThrough && !OpenFloor(R) && pressed < Fl ? Fl : pressed);
            if (v.vertical > 0) v.vertical = -v.vertical;
            SendMessage(o->handler, o, MSG_HIT_CEILING, R);
            SendMessage(R->handler, R, MSG_CONTACT, o);
            if (stopOnHit) return false;
        }
    }
    return true;
}

// Squared distance, in 1/256 units, between two points given in Fixed.
std::int64_t Square256(std::int64_t x, std::int64_t y) {
    x >>= 8;
    y >>= 8;
    return x * x + y * y;
}

// Reduces a push component by what the wall already moved, never past zero.
Fixed ReducePush(Fixed push, std::int64_t moved) {
    const std::int64_t left = std::int64_t{push} - moved;
    if (push > 0) return Wrap(std::max<std::int64_t>(left, 0));
    if (push < 0) return Wrap(std::min<std::int64_t>(left, 0));
    return 0;
}

std::int64_t TrackExtent(const Track& t) {
    const std::int32_t last = std::clamp<std::int32_t>(t.stepCount, 1, TRACK_MAX_STEPS) - 1;
    return Magnitude(std::int64_t{t.stepDx[last]} - t.stepDx[0]) +
           Magnitude(std::int64_t{t.stepDy[last]} - t.stepDy[0]);
}

// Whether the object fits the opening of a passable wall (as in the wall pass).
bool FitsOpening(const Object* o, const Wall* W) {
    if (HasFlag(W->flags, WALL_NO_PASSAGE) || !W->back) return false;
    std::int64_t lo = std::max(W->front->floorHeight, W->back->floorHeight);
    const std::int64_t hi = std::min(W->front->ceilingHeight, W->back->ceilingHeight);
    if (!HasFlag(o->flags, OBJ_STOP_ON_HIT)) lo -= STEP_UP;
    return FitsBetween(o, lo, hi);
}

// A region that holds (X, Y) and that the object may pass into from R through openings
// it fits: a neighbour of R, or a neighbour's neighbour (past a corner where openings meet).
Region* NeighbourHolding(const Object* o, Region* R, Fixed X, Fixed Y) {
    if (HasFlag(o->flags, OBJ_IGNORE_MOVABLE)) return nullptr;  // it never crosses a wall
    for (int depth = 0; depth < 2; ++depth) {
        for (std::int32_t i = 0; i < R->wallCount; ++i) {
            const Wall* W = R->walls[i];
            if (!FitsOpening(o, W)) continue;
            Region* next = W->front == R ? W->back : W->front;
            if (next == R) continue;
            if (depth == 0) {
                if (RegionHoldsPoint(next, X, Y)) return next;
                continue;
            }
            for (std::int32_t j = 0; j < next->wallCount; ++j) {
                const Wall* V = next->walls[j];
                if (!FitsOpening(o, V)) continue;
                Region* beyond = V->front == next ? V->back : V->front;
                if (beyond != R && beyond != next && RegionHoldsPoint(beyond, X, Y)) return beyond;
            }
        }
    }
    return nullptr;
}

// The first of the region's walls that the path from (x0, y0) to (x1, y1) crosses between
// its ends, or null.
Wall* FirstCrossedWall(const Region* R, Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
    Wall* first = nullptr;
    __int128 bestShare = 0, bestWhole = 1;  // the crossing's place along the path: share / whole
    for (std::int32_t i = 0; i < R->wallCount; ++i) {
        Wall* W = R->walls[i];
        const std::int64_t ex = std::int64_t{W->end->x} - W->start->x, ey = std::int64_t{W->end->y} - W->start->y;
        // Side of the wall's line, as cross products (no division by the length).
        const __int128 s0 = static_cast<__int128>(ex) * (std::int64_t{y0} - W->start->y) -
                            static_cast<__int128>(ey) * (std::int64_t{x0} - W->start->x);
        const __int128 s1 = static_cast<__int128>(ex) * (std::int64_t{y1} - W->start->y) -
                            static_cast<__int128>(ey) * (std::int64_t{x1} - W->start->x);
        if ((s0 > 0) == (s1 > 0) && (s0 < 0) == (s1 < 0)) continue;
        if (s0 == s1) continue;
        const __int128 whole = s0 - s1;
        const std::int64_t cx = x0 + static_cast<std::int64_t>((static_cast<__int128>(x1) - x0) * s0 / whole);
        const std::int64_t cy = y0 + static_cast<std::int64_t>((static_cast<__int128>(y1) - y0) * s0 / whole);
        if (cx < std::min(W->start->x, W->end->x) || cx > std::max(W->start->x, W->end->x) ||
            cy < std::min(W->start->y, W->end->y) || cy > std::max(W->start->y, W->end->y))
            continue;
        const __int128 share = whole > 0 ? s0 : -s0, positive = whole > 0 ? whole : -whole;
        if (!first || share * bestWhole < bestShare * positive) {
            first = W;
            bestShare = share;
            bestWhole = positive;
        }
    }
    return first;
}

// The region's wall whose line lies nearest to (x, y), or null.
Wall* NearestWall(const Region* R, Fixed x, Fixed y) {
    Wall* nearest = nullptr;
    std::int64_t best = 0;
    for (std::int32_t i = 0; i < R->wallCount; ++i) {
        Wall* W = R->walls[i];
        if (W->length <= 0) continue;
        const Fixed x1 = Wrap(std::int64_t{W->start->x} - x), y1 = Wrap(std::int64_t{W->start->y} - y);
        const Fixed x2 = Wrap(std::int64_t{W->end->x} - x), y2 = Wrap(std::int64_t{W->end->y} - y);
        const Fixed nx = FixDiv(Wrap(std::int64_t{y1} - y2), W->length);
        const Fixed ny = FixDiv(Wrap(std::int64_t{x2} - x1), W->length);
        const std::int64_t d = Magnitude(std::int64_t{FixMul(x1, nx)} + FixMul(y1, ny));
        if (!nearest || d < best) {
            nearest = W;
            best = d;
        }
    }
    return nearest;
}

// Whether the region's outline is known to hold the point (a region without walls holds
// everything: it has no outline to test).
bool Holds(const Region* R, Fixed x, Fixed y) { return R->wallCount == 0 || RegionHoldsPoint(R, x, y); }

// An object that a moving wall, floor or door has left outside its region's outline goes
// to the neighbouring region that holds it, if there is one it fits.
void ReplaceInRegion(Object* o) {
    Region* R = o->region;
    if (Holds(R, o->position->x, o->position->y)) return;
    if (Region* next = NeighbourHolding(o, R, o->position->x, o->position->y)) Relink(o, next);
}

// The end of a move must leave the object inside its region. Crossing a corner where two
// openings meet, or a push in one sub-step, can carry it past walls that its region's
// wall pass never examines; it then passes into the neighbouring region that holds it,
// or, if none does, stays where the tick began, as if stopped by the first wall crossed.
void KeepInsideRegion(Object* o, Region* startRegion, bool startHeld, Fixed startX, Fixed startY, Fixed& X, Fixed& Y) {
    Region* R = o->region;
    if (Holds(R, X, Y)) return;
    if (Region* next = NeighbourHolding(o, R, X, Y)) {
        Relink(o, next);
        return;
    }
    // An object that began outside its region's outline (a door closed on it, or walls
    // that do not enclose it) moves on as before; only a projectile is stopped there, so
    // that it cannot fly on forever past every wall.
    if (!startHeld && !HasFlag(o->flags, OBJ_STOP_ON_HIT)) return;
    Wall* hit = FirstCrossedWall(startRegion, startX, startY, X, Y);
    if (!hit) hit = NearestWall(startRegion, startX, startY);
    X = startX;
    Y = startY;
    if (o->region != startRegion) Relink(o, startRegion);
    if (hit) {
        SendMessage(o->handler, o, MSG_HIT_WALL, hit);
        SendMessage(hit->handler, hit, MSG_CONTACT, o);
    }
}

// Whether the segments a-b and c-d meet (touching counts), in 1/256 units.
bool SegmentsMeet(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx, std::int64_t cy,
                  std::int64_t dx, std::int64_t dy) {
    auto side = [](std::int64_t px, std::int64_t py, std::int64_t qx, std::int64_t qy, std::int64_t rx,
                   std::int64_t ry) {
        const __int128 c = static_cast<__int128>(qx - px) * (ry - py) - static_cast<__int128>(qy - py) * (rx - px);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    const int s1 = side(ax, ay, bx, by, cx, cy), s2 = side(ax, ay, bx, by, dx, dy);
    const int s3 = side(cx, cy, dx, dy, ax, ay), s4 = side(cx, cy, dx, dy, bx, by);
    if (s1 != s2 && s3 != s4 && s1 * s2 <= 0 && s3 * s4 <= 0) {
        if (s1 != 0 || s2 != 0) return true;
    }
    if (s1 == 0 && s2 == 0) {  // on one line: whether their extents overlap
        const bool alongX = ax != bx || cx != dx;
        const std::int64_t a0 = alongX ? std::min(ax, bx) : std::min(ay, by),
                           a1 = alongX ? std::max(ax, bx) : std::max(ay, by);
        const std::int64_t c0 = alongX ? std::min(cx, dx) : std::min(cy, dy),
                           c1 = alongX ? std::max(cx, dx) : std::max(cy, dy);
        return a0 <= c1 && c0 <= a1;
    }
    auto on = [](std::int64_t px, std::int64_t py, std::int64_t qx, std::int64_t qy, std::int64_t rx, std::int64_t ry) {
        return rx >= std::min(px, qx) && rx <= std::max(px, qx) && ry >= std::min(py, qy) && ry <= std::max(py, qy);
    };
    return (s1 == 0 && on(ax, ay, bx, by, cx, cy)) || (s2 == 0 && on(ax, ay, bx, by, dx, dy)) ||
           (s3 == 0 && on(cx, cy, dx, dy, ax, ay)) || (s4 == 0 && on(cx, cy, dx, dy, bx, by));
}

// Where a point of a free group goes when the group is moved by (dx, dy) (MovePoint's
// rule), in 1/256 units.
void MovedPosition(const Point* p, bool moves, Fixed dx, Fixed dy, std::int64_t& x, std::int64_t& y) {
    const bool alone = p->nextLinked == nullptr;
    x = std::int64_t{moves && (alone || HasFlag(p->flags, POINT_FREE_X)) ? Wrap(std::int64_t{p->x} + dx) : p->x} >> 8;
    y = std::int64_t{moves && (alone || HasFlag(p->flags, POINT_FREE_Y)) ? Wrap(std::int64_t{p->y} + dy) : p->y} >> 8;
}

// A free group's walls (those with a point in the group) and the walls they must stay
// clear of: every other wall that shares no point with them. Those apart from the group's
// walls as they stand must stay apart; those that touch them (a crate flush with a wall)
// may stay in touch, as the group moves along them or away, but not be crossed.
struct GroupWalls {
    std::vector<Point*> points;
    std::vector<const Wall*> own;
    std::vector<std::pair<const Wall*, const Wall*>> pairs;     // (own, other) to keep apart
    std::vector<std::pair<const Wall*, const Wall*>> touching;  // (own, other) not to cross
    bool Moves(const Point* p) const { return std::find(points.begin(), points.end(), p) != points.end(); }
};

struct Spot {
    std::int64_t x, y;  // in 1/256 units
    bool operator==(const Spot&) const = default;
};

Spot SpotOf(const Point* p) { return {std::int64_t{p->x} >> 8, std::int64_t{p->y} >> 8}; }

// Which side of the line a-b the point p lies on: 1, -1, or 0 on the line.
int SideOf(Spot a, Spot b, Spot p) {
    const __int128 c = static_cast<__int128>(b.x - a.x) * (p.y - a.y) - static_cast<__int128>(b.y - a.y) * (p.x - a.x);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// Whether the segments cross properly: each one's ends strictly on either side of the other.
bool CrossProperly(Spot a, Spot b, Spot c, Spot d) {
    return SideOf(a, b, c) * SideOf(a, b, d) < 0 && SideOf(c, d, a) * SideOf(c, d, b) < 0;
}

// Where a wall of the group stands (a0, b0) and where the move takes it (a1, b1).
struct Sweep {
    Spot a0, b0, a1, b1;
};

Sweep SweepOf(const GroupWalls& g, const Wall* own, Fixed dx, Fixed dy) {
    Sweep s{SpotOf(own->start), SpotOf(own->end), {}, {}};
    MovedPosition(own->start, g.Moves(own->start), dx, dy, s.a1.x, s.a1.y);
    MovedPosition(own->end, g.Moves(own->end), dx, dy, s.b1.x, s.b1.y);
    return s;
}

// Whether p lies strictly inside the area the wall passes over on its way (the
// quadrilateral a0, b0, b1, a1; a parallelogram when the whole group moves alike, a
// triangle when one end stays): the wall would pass over it.
bool InsideSweep(const Sweep& s, Spot p) {
    const Spot corner[4] = {s.a0, s.b0, s.b1, s.a1};
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Spot u = corner[i], v = corner[(i + 1) % 4];
        if (u == v) continue;
        const int side = SideOf(u, v, p);
        if (side == 0 || (sign != 0 && side != sign)) return false;
        sign = side;
    }
    return sign != 0;
}

// Whether the wall's move passes over an end of the other wall.
bool SweepsOverAnEnd(const Sweep& s, const Wall* other) {
    return InsideSweep(s, SpotOf(other->start)) || InsideSweep(s, SpotOf(other->end));
}

bool PairMeets(const GroupWalls& g, const Wall* own, const Wall* other, Fixed dx, Fixed dy) {
    std::int64_t ax, ay, bx, by;
    MovedPosition(own->start, g.Moves(own->start), dx, dy, ax, ay);
    MovedPosition(own->end, g.Moves(own->end), dx, dy, bx, by);
    return SegmentsMeet(ax, ay, bx, by, std::int64_t{other->start->x} >> 8, std::int64_t{other->start->y} >> 8,
                        std::int64_t{other->end->x} >> 8, std::int64_t{other->end->y} >> 8);
}

// Whether the heights the two walls' regions span do not meet (one lies above the other).
bool HeightsApart(const Wall* a, const Wall* b) {
    auto span = [](const Wall* w, std::int64_t& lo, std::int64_t& hi) {
        lo = INT64_MAX;
        hi = INT64_MIN;
        for (const Region* r : {w->front, w->back}) {
            if (!r) continue;
            lo = std::min<std::int64_t>(lo, r->floorHeight);
            hi = std::max<std::int64_t>(hi, r->ceilingHeight);
        }
    };
    std::int64_t alo, ahi, blo, bhi;
    span(a, alo, ahi);
    span(b, blo, bhi);
    if (alo > ahi || blo > bhi) return false;  // no region: treat as in the way
    return ahi <= blo || bhi <= alo;
}

void CollectGroupWalls(Point* group, GroupWalls& g) {
    g.points.clear();
    g.own.clear();
    g.pairs.clear();
    g.touching.clear();
    ForEachPointInGroup(group, [&g](Point* p) { g.points.push_back(p); });
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        const Wall* w = world.walls.at<Wall>(i);
        if (w->start && w->end && (g.Moves(w->start) || g.Moves(w->end))) g.own.push_back(w);
    }
    for (std::int32_t j = 0; j < world.walls.count; ++j) {
        const Wall* other = world.walls.at<Wall>(j);
        if (!other->start || !other->end || g.Moves(other->start) || g.Moves(other->end)) continue;
        for (const Wall* own : g.own) {
            if (other->start == own->start || other->start == own->end || other->end == own->start ||
                other->end == own->end)
                continue;
            if (HeightsApart(own, other)) continue;  // a wall of a region above or below
            if (!PairMeets(g, own, other, 0, 0))
                g.pairs.emplace_back(own, other);
            else if (!CrossProperly(SpotOf(own->start), SpotOf(own->end), SpotOf(other->start), SpotOf(other->end)))
                g.touching.emplace_back(own, other);
        }
    }
}

// Clear: no wall of the group meets another wall where it ends up, no point of the group
// crosses one on its way there, and no wall of the group passes over another's end (a thin
// post between where it stands and where it would end up). A wall it touches as it stands
// is not crossed: the group may slide along it or leave it, but no wall of the group ends
// up across it, no point of the group passes from one side of it to the other, and no
// wall of the group passes over its ends.
bool GroupMoveIsClear(const GroupWalls& g, Fixed dx, Fixed dy) {
    for (const auto& [own, other] : g.touching) {
        const Sweep s = SweepOf(g, own, dx, dy);
        const Spot c = SpotOf(other->start), d = SpotOf(other->end);
        if (CrossProperly(s.a1, s.b1, c, d) || SweepsOverAnEnd(s, other)) return false;
        for (const auto& [p0, p1] : {std::pair{s.a0, s.a1}, std::pair{s.b0, s.b1}}) {
            if (SideOf(c, d, p0) * SideOf(c, d, p1) >= 0) continue;
            if (SegmentsMeet(p0.x, p0.y, p1.x, p1.y, c.x, c.y, d.x, d.y)) return false;
        }
    }
    for (const auto& [own, other] : g.pairs) {
        if (PairMeets(g, own, other, dx, dy)) return false;
        if (SweepsOverAnEnd(SweepOf(g, own, dx, dy), other)) return false;
        const std::int64_t ox0 = std::int64_t{other->start->x} >> 8, oy0 = std::int64_t{other->start->y} >> 8;
        const std::int64_t ox1 = std::int64_t{other->end->x} >> 8, oy1 = std::int64_t{other->end->y} >> 8;
        for (const Point* p : {own->start, own->end}) {
            if (!g.Moves(p)) continue;
            std::int64_t x, y;
            MovedPosition(p, true, dx, dy, x, y);
            if (SegmentsMeet(std::int64_t{p->x} >> 8, std::int64_t{p->y} >> 8, x, y, ox0, oy0, ox1, oy1)) return false;
        }
    }
    return true;
}

// The share (0 to 1.0) of the push (dx, dy) a free group can take and keep its walls
// clear of the others: the whole push when that is clear, otherwise found by halving.
Fixed ClearShareOfPush(Point* group, Fixed dx, Fixed dy) {
    static GroupWalls kept;  // no allocation once grown
    GroupWalls& g = kept;
    CollectGroupWalls(group, g);
    if (GroupMoveIsClear(g, dx, dy)) return FIX_ONE;
    Fixed lo = 0, hi = FIX_ONE;
    for (int i = 0; i < 12; ++i) {
        const Fixed mid = (lo + hi) >> 1;
        if (GroupMoveIsClear(g, FixMul(dx, mid), FixMul(dy, mid)))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

Region* NeighbourReached(const Object* o, Region* from, Fixed x, Fixed y) {
    return from ? NeighbourHolding(o, from, x, y) : nullptr;
}

bool PathCrossesSolidWall(const Object* o, Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed z) {
    auto spans = [z](const Region* r) { return r && r->floorHeight <= z && z < r->ceilingHeight; };
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        const Wall* W = world.walls.at<Wall>(i);
        if (!W->start || !W->end || !W->front) continue;
        // Walls of regions above or below the path's height (a gallery over a cellar) are not
        // in its way; a closed door's wall is, through the region in front of it.
        if (!spans(W->front) && !spans(W->back)) continue;
        if (HasFlag(o->flags, OBJ_IGNORE_MOVABLE) && HasFlag(W->flags, WALL_MOVABLE)) continue;
        if (FitsOpening(o, W) && !HasFlag(o->flags, OBJ_IGNORE_MOVABLE)) continue;  // it could pass
        const std::int64_t ex = std::int64_t{W->end->x} - W->start->x, ey = std::int64_t{W->end->y} - W->start->y;
        const __int128 s0 = static_cast<__int128>(ex) * (std::int64_t{y0} - W->start->y) -
                            static_cast<__int128>(ey) * (std::int64_t{x0} - W->start->x);
        const __int128 s1 = static_cast<__int128>(ex) * (std::int64_t{y1} - W->start->y) -
                            static_cast<__int128>(ey) * (std::int64_t{x1} - W->start->x);
        if ((s0 > 0 && s1 > 0) || (s0 < 0 && s1 < 0) || s0 == s1) continue;
        // The wall's ends on either side of the path's line (or on it).
        const std::int64_t px = std::int64_t{x1} - x0, py = std::int64_t{y1} - y0;
        const __int128 t0 = static_cast<__int128>(px) * (std::int64_t{W->start->y} - y0) -
                            static_cast<__int128>(py) * (std::int64_t{W->start->x} - x0);
        const __int128 t1 = static_cast<__int128>(px) * (std::int64_t{W->end->y} - y0) -
                            static_cast<__int128>(py) * (std::int64_t{W->end->x} - x0);
        if ((t0 > 0 && t1 > 0) || (t0 < 0 && t1 < 0)) continue;
        return true;
    }
    return false;
}

bool RegionHoldsPoint(const Region* region, Fixed x, Fixed y) {
    // As the region search decides, within this region's walls: the nearest wall that a
    // ray toward growing x crosses tells, by the side it turns to the point, whether the
    // point is in this region.
    const Wall* nearest = nullptr;
    __int128 bestNum = 0, bestDen = 1;
    bool facingFront = false;
    for (std::int32_t i = 0; i < region->wallCount; ++i) {
        const Wall* w = region->walls[i];
        const std::int64_t ax = std::int64_t{w->start->x} - x, ay = std::int64_t{w->start->y} - y;
        const std::int64_t bx = std::int64_t{w->end->x} - x, by = std::int64_t{w->end->y} - y;
        const bool downward = ay >= 0 && by < 0;  // runs toward smaller y: the front faces the point
        const bool upward = ay < 0 && by >= 0;
        if (!downward && !upward) continue;
        // Crossing distance c = (bx * ay - ax * by) / (ay - by); only c > 0 counts.
        __int128 num = static_cast<__int128>(bx) * ay - static_cast<__int128>(ax) * by;
        __int128 den = static_cast<__int128>(ay) - by;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        if (num <= 0) continue;
        if (!nearest || num * bestDen < bestNum * den) {
            nearest = w;
            bestNum = num;
            bestDen = den;
            facingFront = downward;
        }
    }
    if (!nearest) return false;
    return (facingFront ? nearest->front : nearest->back) == region;
}

AnalogControls playerAnalog;

void MoveObject(Object* o, const AnalogControls& analog) {
    if (o->controls & CMD_REMOVE) {
        const RecordHandle handle = ObjectHandle(o);
        const std::int32_t last = world.objects.count - 1;
        DeletePoint(o->position);
        DeleteObject(o);
        if (handle != NO_RECORD) ObjectTableRemoved(static_cast<std::int32_t>(handle - 1), last);
        return;
    }
    Point* P = o->position;
    AnimateTextureRef(&o->texture);
    if (!o->region) return;  // an object outside every region has nothing to move through
    ReplaceInRegion(o);

    Fixed dx = 0, dy = 0, dz = 0;
    if (!HasFlag(o->flags, OBJ_NO_MOTION)) PrepareMotion(o, o->region, analog, dx, dy, dz);

    // Sub-steps of at most about 8 units.
    const std::int64_t B = std::max(Magnitude(dx), Magnitude(dy));
    std::int32_t n = 1;
    Fixed sx = dx, sy = dy, sz = dz;
    if (B > SUBSTEP_LENGTH) {
        n = static_cast<std::int32_t>(B >> 19) + 1;
        const Fixed k = 65536 / n;
        sx = FixMul(dx, k);
        sy = FixMul(dy, k);
        sz = FixMul(dz, k);
    }

    Region* const startRegion = o->region;
    const bool startHeld = Holds(startRegion, P->x, P->y);
    Mover mv{o, P->x, P->y, P->x, P->y, false};
    const bool hitsWalls = HasFlag(o->flags, OBJ_HIT_WALLS);
    const bool solid = HasFlag(o->flags, OBJ_SOLID);
    for (std::int32_t i = 0; i < n; ++i) {
        mv.corner = false;
        mv.X0 = mv.X;
        mv.Y0 = mv.Y;
        mv.X = Wrap(std::int64_t{mv.X} + sx);
        mv.Y = Wrap(std::int64_t{mv.Y} + sy);
        o->z = Wrap(std::int64_t{o->z} + sz);
        if (!FloorAndCeiling(o)) break;
        bool last = false;
        if (hitsWalls) {
            last = WallPass(mv) == WallPassEnd::Stopped;
            if (!solid) {
                if (last) break;
                continue;
            }
        }
        ObjectPass(mv);
        if (last) break;
    }
    KeepInsideRegion(o, startRegion, startHeld, P->x, P->y, mv.X, mv.Y);
    MovePoint(P, Wrap(std::int64_t{mv.X} - P->x), Wrap(std::int64_t{mv.Y} - P->y));
}

void MovePoint(Point* point, Fixed dx, Fixed dy) {
    if (!point) return;
    if (point->track) {
        PushPointTracks(point, dx, dy);
        return;
    }
    ForEachPointInGroup(point, [dx, dy](Point* p) {
        const bool alone = p->nextLinked == nullptr;
        if (alone || HasFlag(p->flags, POINT_FREE_X)) p->x = Wrap(std::int64_t{p->x} + dx);
        if (alone || HasFlag(p->flags, POINT_FREE_Y)) p->y = Wrap(std::int64_t{p->y} + dy);
    });
}

WallPushed PushWallPoints(Point* start, Point* end, Fixed contactX, Fixed contactY, Fixed& pushX, Fixed& pushY) {
    if (!start->track) {
        // A free group moves only as far as its walls stay clear of every other wall; the
        // part of the push it cannot take goes back to the pusher.
        const Fixed fraction = ClearShareOfPush(start, pushX, pushY);
        const Fixed dx = FixMul(pushX, fraction), dy = FixMul(pushY, fraction);
        MovePoint(start, dx, dy);
        pushX = Wrap(std::int64_t{pushX} - dx);
        pushY = Wrap(std::int64_t{pushY} - dy);
        if (dx == 0 && dy == 0) return WallPushed::Still;
        return fraction < FIX_ONE ? WallPushed::Stopped : WallPushed::Moved;
    }
    // The end point whose track reaches farther takes the step (the end point on a tie).
    Point* mover = end;
    if (!end->track || TrackExtent(*start->track) > TrackExtent(*end->track)) mover = start;

    const Fixed sx = start->x, sy = start->y, ex = end->x, ey = end->y;
    if (!PushPointTracks(mover, pushX, pushY)) return WallPushed::Still;

    // How far the wall moved at the contact point: the two ends' moves, weighted by
    // where along the wall the contact lies (0 at the start, 256 at the end).
    const std::int64_t msx = std::int64_t{start->x} - sx, msy = std::int64_t{start->y} - sy;
    const std::int64_t mex = std::int64_t{end->x} - ex, mey = std::int64_t{end->y} - ey;
    const std::int64_t wallSq = Square256(std::int64_t{ex} - sx, std::int64_t{ey} - sy);
    std::int64_t weight = 128;
    if (wallSq > 0) {
        const std::int64_t along = ((std::int64_t{contactX} - sx) >> 8) * ((std::int64_t{ex} - sx) >> 8) +
                                   ((std::int64_t{contactY} - sy) >> 8) * ((std::int64_t{ey} - sy) >> 8);
        weight = std::clamp<std::int64_t>(along * 256 / wallSq, 0, 256);
    }
    const std::int64_t movedX = msx + (mex - msx) * weight / 256;
    const std::int64_t movedY = msy + (mey - msy) * weight / 256;
    pushX = ReducePush(pushX, movedX);
    pushY = ReducePush(pushY, movedY);
    return WallPushed::Moved;
}
