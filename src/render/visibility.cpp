// Visibility: view-space points, projection of walls and objects into draw-list
// nodes, and the choice of the nearest node.
#include <algorithm>

#include "base/fatal.h"
#include "base/wrap.h"
#include "render/context.h"
#include "render/drawlist.h"
#include "render/views.h"
#include "world/fixmath.h"
#include "world/textures.h"

namespace {

// The point in the current pass's view space, transformed on its first use in the pass.
const ViewPoint* TransformIfStale(RenderContext& rc, const Point* point) {
    ViewPoint& v = rc.viewPoints[static_cast<std::size_t>(RecordId(point))];
    // Raising renderStamp makes every cached point stale at once, so nothing has to be cleared
    // between passes, and a corner shared by several walls is transformed once.
    if (v.transformStamp < rc.renderStamp) {
        v.transformStamp = rc.renderStamp;
        TransformPoint(rc, point, v);
    }
    return &v;
}

// The region on the other side of a wall from `fromRegion`.
Region* FarSide(const Wall* wall, const Region* fromRegion) {
    // Gives null for a one-sided wall seen from its front, so the caller checks wall->back first.
    return wall->front == fromRegion ? wall->back : wall->front;
}

// An opening too close to project still leads on: the region behind it is visited at once.
void VisitThroughNearOpening(RenderContext& rc, Wall* wall, Region* fromRegion, Fixed depth) {
    // This can recurse through VisitRegion into ProjectWall, which fills the same free pool slot
    // the caller was filling. The caller must therefore return straight afterwards and not touch
    // its node again.
    if (wall->back && depth > 0) VisitRegion(rc, FarSide(wall, fromRegion));
}

// The view column (with fraction) of a point inside the field of view: its distance
// from the left edge over the offset step. Kept within [0, width] so that rounding never
// yields a column outside the view. So near the eye that the step rounds to nothing,
// the column is the distance's share of the field's width there.
Fixed ColumnOf(const View& view, std::int64_t distance, Fixed step, const ViewPoint* point) {
    const Fixed limit = IntToFixed(view.width);
    std::int64_t t;
    const std::int64_t halfWidth = std::int64_t{point->viewRightTest} - point->viewSide;
    if (view.magnify > 1 && step > 0 && halfWidth > 0) {
        // On a larger screen the step holds few significant bits near the eye: the column
        // is divided out of the point's own half-width instead, with all its bits.
        t = (distance * (std::int64_t{view.width} << 16)) / (2 * halfWidth);
    } else if (step > 0) {
        t = (distance * 65536) / step;
    } else {
        // The step truncates to zero when twice the half-width, in raw units, is less than the
        // view's width: 200 / 320 gives 0. If even the field's width is not positive here, the
        // middle of the view is used.
        const std::int64_t across = std::int64_t{point->viewRightTest} - point->viewLeftTest;
        t = across > 0 ? distance * limit / across : limit / 2;
    }
    return static_cast<Fixed>(std::clamp<std::int64_t>(t, 0, limit));
}

// Keeps the list sorted by firstColumn, which PickNearestNode relies on to stop early. A new node
// goes before those with an equal column, and the tail's column must be high enough to end the
// search. Raising vdrawCount is what claims the pool slot.
void InsertNode(RenderContext& rc, VDraw* node) {
    VDraw* at = rc.head.next;
    while (at->firstColumn < node->firstColumn) at = at->next;
    node->prev = at->prev;
    node->next = at;
    at->prev->next = node;
    at->prev = node;
    rc.vdrawCount += 1;
    // The count has to stay below the limit because the next projection writes to pool[vdrawCount]
    // before it knows whether it will keep the node.
    if (rc.vdrawCount >= rc.vdrawLimit) FatalError(ERR_OUT_OF, "VDraws");
}

// 2 x (the point's frustum half-width at its depth) / view width: the change per column
// of a sideways offset measured at that point's depth.
Fixed OffsetStep(const View& view, const ViewPoint* point) {
    const std::int64_t halfWidth = std::int64_t{point->viewRightTest} - point->viewSide;
    return Wrap((2 * halfWidth * 65536) / (std::int64_t{view.width} << 16));
}

// Nodes that may let what is behind them show through, so PickNearestNode must not discard the
// nodes they cover.
bool KeepsOpeningOpen(const VDraw& node) {
    return (node.flags & NODE_OBJECT) || (node.flags & (WALL_MASKED | WALL_TRANSLUCENT));
}

}  // namespace

// Links the two sentinels to each other. Old nodes are not cleared: with the count at zero their
// slots are simply overwritten, so node pointers from before the reset no longer hold.
void ResetDrawList(RenderContext& rc) {
    rc.head.firstColumn = rc.head.endColumn = DRAW_LIST_HEAD_COLUMN;
    rc.tail.firstColumn = rc.tail.endColumn = DRAW_LIST_TAIL_COLUMN;
    rc.head.prev = nullptr;
    rc.head.next = &rc.tail;
    rc.tail.prev = &rc.head;
    rc.tail.next = nullptr;
    rc.vdrawCount = 0;
}

void TransformPoint(RenderContext& rc, const Point* point, ViewPoint& v) {
    rc.pointsTransformed += 1;
    // 32-bit fixed-point arithmetic that wraps, as the engine's arithmetic always has,
    // for points farther from the camera than the format can hold.
    Fixed dx = FixSub(point->x, rc.cameraX);
    Fixed dy = FixSub(point->y, rc.cameraY);
    v.viewDepth = FixSub(FixMul(dx, rc.viewCos), FixMul(dy, rc.viewSin));
    v.viewSide = FixAdd(FixMul(dx, rc.viewSin), FixMul(dy, rc.viewCos));
    // Positive viewSide is to the left. A left test above zero is beyond the left edge, a right
    // test below zero beyond the right one. With slope 1, depth 100 and side 40 the tests are -60
    // and 140; in a view 320 wide the step is 200 / 320 = 0.625 and the column 60 / 0.625 = 96.
    Fixed m = FixMul(rc.view->frustumSlope, v.viewDepth);
    v.viewLeftTest = FixSub(v.viewSide, m);
    v.viewRightTest = FixAdd(v.viewSide, m);
    v.viewAngle = FixAtan2(v.viewDepth, v.viewSide);
}

void VisitRegion(RenderContext& rc, Region* region) {
    if (!region) return;
    Stamp& regionVisit = rc.regionVisits[static_cast<std::size_t>(RecordId(region))];
    if (regionVisit >= rc.renderStamp) return;
    // Tested before stamping, so the region can still be visited later in the pass if the level's
    // excludedRegion has changed by then.
    if (region == rc.currentLevel->excludedRegion) return;
    rc.regionsVisited += 1;
    // Stamped before the walls are walked, since a near opening can lead back here and would
    // otherwise recurse without end.
    regionVisit = rc.renderStamp;
    for (std::int32_t i = 0; i < region->wallCount; ++i) {
        Wall* wall = region->walls[i];
        Stamp& wallVisit = rc.wallVisits[static_cast<std::size_t>(RecordId(wall))];
        // A wall listed by two regions is projected once per pass, from whichever region reaches
        // it first.
        if (wallVisit < rc.renderStamp) {
            wallVisit = rc.renderStamp;
            ProjectWall(rc, wall, region);
            rc.wallsVisited += 1;
        }
    }
    for (Object* object = region->firstObject; object; object = object->nextInRegion) ProjectObject(rc, object);
}

void ProjectWall(RenderContext& rc, Wall* wall, Region* fromRegion) {
    const View& view = *rc.view;
    const ViewPoint* p = TransformIfStale(rc, wall->start);
    const ViewPoint* q = TransformIfStale(rc, wall->end);
    // The slot is only borrowed until InsertNode claims it; each early return leaves it free for
    // the next projection.
    VDraw* n = &rc.pool[rc.vdrawCount];
    // The wall's own flags, without the bits that say what kind of node it is.
    n->flags = wall->flags & ~NODE_KINDS;
    n->item = wall;

    if (p->viewLeftTest > 0 && q->viewLeftTest > 0) return;
    if (p->viewRightTest < 0 && q->viewRightTest < 0) return;

    // The greater depth is passed on, so a wall wholly level with or behind the eye does not lead
    // to its far region.
    if (p->viewDepth < NEAR_DISTANCE && q->viewDepth < NEAR_DISTANCE) {
        VisitThroughNearOpening(rc, wall, fromRegion, std::max(p->viewDepth, q->viewDepth));
        return;
    }

    // The turn from the end point to the start point tells which side is seen. Start at 30 degrees
    // and end at 350 gives -320, wrapped to 40: the front. Swapped, it gives 320, more than half a
    // turn: the back, which a one-sided wall does not show. From here on f is the left end and s
    // the right.
    Fixed d = FixSub(p->viewAngle, q->viewAngle);
    if (d < 0) d += FIXED_ANGLE_TURN;
    const ViewPoint* f = p;
    const ViewPoint* s = q;
    if (d > FIXED_ANGLE_TURN - d) {
        if (!wall->back) return;
        n->flags |= NODE_REVERSED;
        f = q;
        s = p;
    }

    // An end that is not in front of the eye is kept only if it lies beyond its own edge of the
    // view, where the clipping below replaces its depth. ColumnOf is thus given only wall ends
    // with positive depth.
    if (f->viewDepth > 0 ? !(f->viewRightTest > 0) : !(f->viewLeftTest > 0)) return;
    if (s->viewDepth > 0 ? !(s->viewLeftTest < 0) : !(s->viewRightTest < 0)) return;

    const Fixed c = FixSub(s->viewDepth, f->viewDepth);
    n->firstOffsetStep = OffsetStep(view, f);
    n->secondOffsetStep = OffsetStep(view, s);
    n->leftDepth = f->viewDepth;
    n->rightDepth = s->viewDepth;

    if (f->viewLeftTest > 0) {
        // The share of the wall cut off by the left edge. Left tests of 30 and -90 give 30 / 120 =
        // 0.25, so depths of 100 and 200 make the depth at the edge 125.
        const Fixed share = FixDivWide(f->viewLeftTest, std::int64_t{f->viewLeftTest} - s->viewLeftTest);
        n->leftDepth = FixAdd(f->viewDepth, FixMul(share, c));
        if (n->leftDepth < NEAR_DISTANCE) {
            VisitThroughNearOpening(rc, wall, fromRegion, n->leftDepth);
            return;
        }
        n->firstColumn = 0;
        n->firstOffset = f->viewLeftTest;
        n->secondOffset = s->viewLeftTest;
    } else {
        Fixed t = ColumnOf(view, -std::int64_t{f->viewLeftTest}, n->firstOffsetStep, f);
        n->firstColumn = static_cast<std::int16_t>(t >> 16);
        // Both offsets are taken at the column's whole-numbered edge, not at the end point itself.
        // With a left test of -60.5 and a step of 0.625 the column is 96.8, and firstOffset
        // becomes -60.5 + 96 x 0.625 = -0.5.
        Fixed whole = t & ~0xFFFF;
        n->secondOffset = FixAdd(s->viewLeftTest, FixMul(whole, n->secondOffsetStep));
        n->firstOffset = FixAdd(f->viewLeftTest, FixMul(whole, n->firstOffsetStep));
    }

    if (s->viewRightTest < 0) {
        // Measured from f's original position even if the left side was clipped, because c spans
        // the whole wall.
        const Fixed share = FixDivWide(f->viewRightTest, std::int64_t{f->viewRightTest} - s->viewRightTest);
        n->rightDepth = FixAdd(f->viewDepth, FixMul(share, c));
        if (n->rightDepth < NEAR_DISTANCE) {
            VisitThroughNearOpening(rc, wall, fromRegion, n->rightDepth);
            return;
        }
        n->endColumn = view.width;
    } else {
        // The end column is exclusive. A neighbouring wall that starts at the same point computes
        // the same column, so the two meet without gap or overlap.
        n->endColumn =
            static_cast<std::int16_t>(ColumnOf(view, -std::int64_t{s->viewLeftTest}, n->secondOffsetStep, s) >> 16);
    }

    if (n->firstColumn >= n->endColumn) return;
    // The unclipped depth, unlike leftDepth: NodeDepthAt interpolates over the whole wall.
    n->startDepth = f->viewDepth;
    n->depthChange = c;
    if (wall->back) n->flags |= NODE_TWO_SIDED;
    InsertNode(rc, n);
}

void ProjectObject(RenderContext& rc, Object* object) {
    const View& view = *rc.view;
    const TextureRef& ref = object->texture;
    if (!ref.texture) return;
    const ViewPoint* point = TransformIfStale(rc, object->position);
    if (point->viewDepth < NEAR_DISTANCE) return;

    const Object* camera = view.object;
    std::int32_t e =
        -static_cast<std::int32_t>(camera->angle) - view.angleOffset + object->angle + 1024 - (point->viewAngle >> 16);
    // Rounds to the nearest of sixteen directions, 128 angle units each. The mask wraps negative
    // angles too: -70 gives -6 >> 7 = -1, which becomes 15.
    std::int32_t direction = ((e + 64) >> 7) & 15;
    const Picture* picture = ref.picture;
    bool mirrored = false;
    if (ref.step && ref.step->frameSet) {
        picture = ref.step->frameSet->pictures[direction];
        mirrored = ref.step->frameSet->mirrored[direction] != 0;
    }
    if (!picture || picture->width <= 0 || picture->height <= 0) return;

    const Fixed ox = picture->originX;
    const Fixed w = picture->width;
    // How far the picture reaches to each side of the object's point, one unit per texel. Width 64
    // with origin 20 gives 20 and 44, and mirroring swaps them.
    std::int64_t left = std::int64_t{ox} << 16;
    std::int64_t right = std::int64_t{w - ox} << 16;
    if (mirrored) std::swap(left, right);
    const std::int64_t leftTest = point->viewLeftTest;
    const std::int64_t rightTest = point->viewRightTest;

    if (leftTest - right >= 0) return;
    if (rightTest + left <= 0) return;

    VDraw* n = &rc.pool[rc.vdrawCount];
    n->firstOffsetStep = OffsetStep(view, point);
    // The left edge is cut off by the view: firstOffset records how much of the picture is lost. A
    // left test of -10 with a reach of 20 loses 10 units.
    if (leftTest + left >= 0) {
        n->firstColumn = 0;
        n->firstOffset = Wrap(leftTest + left);
    } else {
        n->firstColumn = static_cast<std::int16_t>(ColumnOf(view, -(leftTest + left), n->firstOffsetStep, point) >> 16);
        n->firstOffset = 0;
    }
    if (rightTest - right <= 0)
        n->endColumn = view.width;
    else
        n->endColumn = static_cast<std::int16_t>(ColumnOf(view, -(leftTest - right), n->firstOffsetStep, point) >> 16);

    if (n->firstColumn >= n->endColumn || n->firstColumn >= view.width || n->endColumn <= 0) return;
    n->item = object;
    n->picture = picture;
    n->mirrored = mirrored;
    // NODE_OBJECT tells readers that item is an Object and not a Wall, so the object's own flags
    // must not supply kind bits.
    n->flags = (object->flags & ~NODE_KINDS) | NODE_OBJECT;
    n->leftDepth = n->rightDepth = n->startDepth = point->viewDepth;
    n->depthChange = 0;
    InsertNode(rc, n);
}

// Depth does not change evenly from column to column, so the two offsets are stepped to the column
// and turned into a fraction of the wall's length, which then scales the depth change.
Fixed NodeDepthAt(const VDraw& node, std::int32_t column) {
    if (node.flags & NODE_OBJECT) return node.startDepth;
    Fixed k = IntToFixed(column - node.firstColumn);
    Fixed a = FixAdd(node.firstOffset, FixMul(k, node.firstOffsetStep));
    Fixed b = FixAdd(node.secondOffset, FixMul(k, node.secondOffsetStep));
    return FixAdd(node.startDepth, FixMul(WallParameter(a, b), node.depthChange));
}

// The sentinels guarantee both neighbours exist, so neither sentinel may be passed in. The pool
// slot is not given back.
VDraw* UnlinkNode(VDraw* node) {
    VDraw* next = node->next;
    node->prev->next = next;
    next->prev = node->prev;
    return next;
}

// Starts from the leftmost node and compares it with those that begin before its end column,
// switching to a nearer one when found. The result is unlinked but stays readable in the pool;
// null means the list is empty.
VDraw* PickNearestNode(RenderContext& rc) {
    VDraw* best = rc.head.next;
    if (best == &rc.tail) return nullptr;
    Fixed lo = std::min(best->leftDepth, best->rightDepth);
    Fixed hi = std::max(best->leftDepth, best->rightDepth);
    VDraw* cur = best->next;
    while (cur->firstColumn < best->endColumn) {
        Fixed db;
        Fixed dc;
        if (cur->firstColumn == best->firstColumn) {
            // Walls that share a corner are equally deep where they start, so they are compared
            // where the shorter one ends.
            std::int32_t k = std::min(best->endColumn, cur->endColumn);
            db = NodeDepthAt(*best, k);
            dc = NodeDepthAt(*cur, k);
        } else {
            dc = cur->leftDepth;
            // Interpolation is needed only when dc falls within best's depth range. With a range
            // of 100 to 200, a dc of 250 keeps best and a dc of 80 replaces it, whatever the exact
            // depth.
            db = dc >= hi ? hi : dc < lo ? lo : NodeDepthAt(*best, cur->firstColumn);
        }
        if (db > dc) {
            best = cur;
            lo = std::min(best->leftDepth, best->rightDepth);
            hi = std::max(best->leftDepth, best->rightDepth);
            cur = best->next;
        } else if (KeepsOpeningOpen(*best) || cur->firstColumn < best->firstColumn ||
                   cur->endColumn > best->endColumn) {
            cur = cur->next;
        } else {
            // Behind best and within its columns, with nothing showing through: the node is
            // dropped without being drawn.
            cur = UnlinkNode(cur);
        }
    }
    UnlinkNode(best);
    return best;
}
