// Visibility: view-space points, projection of walls and objects into draw-list
// nodes, and the choice of the nearest node.
#include <algorithm>

#include "base/fatal.h"
#include "base/wrap.h"
#include "render/drawlist.h"
#include "render/views.h"
#include "world/fixmath.h"
#include "world/memory.h"
#include "world/textures.h"

VDraw drawListHead;
VDraw drawListTail;
VDraw* vdrawPool;
ColumnDraw* wlineQueue;

namespace {

template <typename T>
void AllocateZeroed(T*& buffer, std::int64_t entries) {
    MemFree(buffer);
    buffer = static_cast<T*>(MemAllocZeroed(entries * static_cast<std::int64_t>(sizeof(T))));
    if (!buffer) FatalError(ERR_NO_MEMORY);
}

}  // namespace

void InitRenderer() {
    AllocateZeroed(vdrawPool, VDRAW_LIMIT);
    AllocateZeroed(wlineQueue, WLINE_LIMIT);
}

void FreeRenderer() {
    MemFree(vdrawPool);
    vdrawPool = nullptr;
    MemFree(wlineQueue);
    wlineQueue = nullptr;
}
std::int32_t vdrawCount;

namespace {

void TransformIfStale(Point* point) {
    if (point->transformStamp < renderStamp) {
        point->transformStamp = renderStamp;
        TransformPoint(point);
    }
}

// The region on the other side of a wall from `fromRegion`.
Region* FarSide(const Wall* wall, const Region* fromRegion) {
    return wall->front == fromRegion ? wall->back : wall->front;
}

// An opening too close to project still leads on: the region behind it is visited at once.
void VisitThroughNearOpening(Wall* wall, Region* fromRegion, Fixed depth) {
    if (wall->back && depth > 0) VisitRegion(FarSide(wall, fromRegion));
}

// The view column (with fraction) of a point inside the field of view: its distance
// from the left edge over the offset step. Kept within [0, width] so that rounding never
// yields a column outside the view. So near the eye that the step rounds to nothing,
// the column is the distance's share of the field's width there.
Fixed ColumnOf(std::int64_t distance, Fixed step, const Point* point) {
    const Fixed limit = IntToFixed(currentView->width);
    std::int64_t t;
    if (step > 0) {
        t = (distance * 65536) / step;
    } else {
        const std::int64_t across = std::int64_t{point->viewRightTest} - point->viewLeftTest;
        t = across > 0 ? distance * limit / across : limit / 2;
    }
    return static_cast<Fixed>(std::clamp<std::int64_t>(t, 0, limit));
}

void InsertNode(VDraw* node) {
    VDraw* at = drawListHead.next;
    while (at->firstColumn < node->firstColumn) at = at->next;
    node->prev = at->prev;
    node->next = at;
    at->prev->next = node;
    at->prev = node;
    vdrawCount += 1;
    if (vdrawCount >= VDRAW_LIMIT) FatalError(ERR_OUT_OF, "VDraws");
}

// 2 x (the point's frustum half-width at its depth) / view width: the change per column
// of a sideways offset measured at that point's depth.
Fixed OffsetStep(const Point* point) {
    const std::int64_t halfWidth = std::int64_t{point->viewRightTest} - point->viewSide;
    return Wrap((2 * halfWidth * 65536) / (std::int64_t{currentView->width} << 16));
}

bool KeepsOpeningOpen(const VDraw& node) {
    return (node.flags & NODE_OBJECT) || (node.flags & (WALL_MASKED | WALL_TRANSLUCENT));
}

}  // namespace

void ResetDrawList() {
    drawListHead.firstColumn = drawListHead.endColumn = DRAW_LIST_HEAD_COLUMN;
    drawListTail.firstColumn = drawListTail.endColumn = DRAW_LIST_TAIL_COLUMN;
    drawListHead.prev = nullptr;
    drawListHead.next = &drawListTail;
    drawListTail.prev = &drawListHead;
    drawListTail.next = nullptr;
    vdrawCount = 0;
}

void TransformPoint(Point* point) {
    pointsTransformed += 1;
    // 32-bit fixed-point arithmetic that wraps, as the engine's arithmetic always has,
    // for points farther from the camera than the format can hold.
    Fixed dx = FixSub(point->x, cameraX);
    Fixed dy = FixSub(point->y, cameraY);
    point->viewDepth = FixSub(FixMul(dx, viewCos), FixMul(dy, viewSin));
    point->viewSide = FixAdd(FixMul(dx, viewSin), FixMul(dy, viewCos));
    Fixed m = FixMul(currentView->frustumSlope, point->viewDepth);
    point->viewLeftTest = FixSub(point->viewSide, m);
    point->viewRightTest = FixAdd(point->viewSide, m);
    point->viewAngle = FixAtan2(point->viewDepth, point->viewSide);
}

void VisitRegion(Region* region) {
    if (!region) return;
    if (region->visitStamp >= renderStamp) return;
    if (region == currentLevel->excludedRegion) return;
    regionsVisited += 1;
    region->visitStamp = renderStamp;
    for (std::int32_t i = 0; i < region->wallCount; ++i) {
        Wall* wall = region->walls[i];
        if (wall->visitStamp < renderStamp) {
            wall->visitStamp = renderStamp;
            ProjectWall(wall, region);
            wallsVisited += 1;
        }
    }
    for (Object* object = region->firstObject; object; object = object->nextInRegion) ProjectObject(object);
}

void ProjectWall(Wall* wall, Region* fromRegion) {
    Point* p = wall->start;
    Point* q = wall->end;
    TransformIfStale(p);
    TransformIfStale(q);
    VDraw* n = &vdrawPool[vdrawCount];
    // The wall's own flags, without the bits that say what kind of node it is.
    n->flags = wall->flags & ~NODE_KINDS;
    n->item = wall;

    if (p->viewLeftTest > 0 && q->viewLeftTest > 0) return;
    if (p->viewRightTest < 0 && q->viewRightTest < 0) return;

    if (p->viewDepth < NEAR_DISTANCE && q->viewDepth < NEAR_DISTANCE) {
        VisitThroughNearOpening(wall, fromRegion, std::max(p->viewDepth, q->viewDepth));
        return;
    }

    Fixed d = FixSub(p->viewAngle, q->viewAngle);
    if (d < 0) d += FIXED_ANGLE_TURN;
    Point* f = p;
    Point* s = q;
    if (d > FIXED_ANGLE_TURN - d) {
        if (!wall->back) return;
        n->flags |= NODE_REVERSED;
        f = q;
        s = p;
    }

    if (f->viewDepth > 0 ? !(f->viewRightTest > 0) : !(f->viewLeftTest > 0)) return;
    if (s->viewDepth > 0 ? !(s->viewLeftTest < 0) : !(s->viewRightTest < 0)) return;

    const Fixed c = FixSub(s->viewDepth, f->viewDepth);
    n->firstOffsetStep = OffsetStep(f);
    n->secondOffsetStep = OffsetStep(s);
    n->leftDepth = f->viewDepth;
    n->rightDepth = s->viewDepth;

    if (f->viewLeftTest > 0) {
        const Fixed share = FixDivWide(f->viewLeftTest, std::int64_t{f->viewLeftTest} - s->viewLeftTest);
        n->leftDepth = FixAdd(f->viewDepth, FixMul(share, c));
        if (n->leftDepth < NEAR_DISTANCE) {
            VisitThroughNearOpening(wall, fromRegion, n->leftDepth);
            return;
        }
        n->firstColumn = 0;
        n->firstOffset = f->viewLeftTest;
        n->secondOffset = s->viewLeftTest;
    } else {
        Fixed t = ColumnOf(-std::int64_t{f->viewLeftTest}, n->firstOffsetStep, f);
        n->firstColumn = static_cast<std::int16_t>(t >> 16);
        Fixed whole = t & ~0xFFFF;
        n->secondOffset = FixAdd(s->viewLeftTest, FixMul(whole, n->secondOffsetStep));
        n->firstOffset = FixAdd(f->viewLeftTest, FixMul(whole, n->firstOffsetStep));
    }

    if (s->viewRightTest < 0) {
        const Fixed share = FixDivWide(f->viewRightTest, std::int64_t{f->viewRightTest} - s->viewRightTest);
        n->rightDepth = FixAdd(f->viewDepth, FixMul(share, c));
        if (n->rightDepth < NEAR_DISTANCE) {
            VisitThroughNearOpening(wall, fromRegion, n->rightDepth);
            return;
        }
        n->endColumn = currentView->width;
    } else {
        n->endColumn = static_cast<std::int16_t>(ColumnOf(-std::int64_t{s->viewLeftTest}, n->secondOffsetStep, s) >> 16);
    }

    if (n->firstColumn >= n->endColumn) return;
    n->startDepth = f->viewDepth;
    n->depthChange = c;
    if (wall->back) n->flags |= NODE_TWO_SIDED;
    InsertNode(n);
}

void ProjectObject(Object* object) {
    TextureRef& ref = object->texture;
    if (!ref.texture) return;
    Point* point = object->position;
    TransformIfStale(point);
    if (point->viewDepth < NEAR_DISTANCE) return;

    const Object* camera = currentView->object;
    std::int32_t e = -static_cast<std::int32_t>(camera->angle) - currentView->angleOffset + object->angle + 1024 -
                     (point->viewAngle >> 16);
    std::int32_t direction = ((e + 64) >> 7) & 15;
    if (ref.step && ref.step->frameSet) {
        ref.picture = ref.step->frameSet->pictures[direction];
        ref.mirrored = ref.step->frameSet->mirrored[direction];
    }
    const Picture* picture = ref.picture;
    if (!picture || picture->width <= 0 || picture->height <= 0) return;

    const Fixed ox = picture->originX;
    const Fixed w = picture->width;
    std::int64_t left = std::int64_t{ox} << 16;
    std::int64_t right = std::int64_t{w - ox} << 16;
    if (ref.mirrored) std::swap(left, right);
    const std::int64_t leftTest = point->viewLeftTest;
    const std::int64_t rightTest = point->viewRightTest;

    if (leftTest - right >= 0) return;
    if (rightTest + left <= 0) return;

    VDraw* n = &vdrawPool[vdrawCount];
    n->firstOffsetStep = OffsetStep(point);
    if (leftTest + left >= 0) {
        n->firstColumn = 0;
        n->firstOffset = Wrap(leftTest + left);
    } else {
        n->firstColumn = static_cast<std::int16_t>(ColumnOf(-(leftTest + left), n->firstOffsetStep, point) >> 16);
        n->firstOffset = 0;
    }
    if (rightTest - right <= 0)
        n->endColumn = currentView->width;
    else
        n->endColumn = static_cast<std::int16_t>(ColumnOf(-(leftTest - right), n->firstOffsetStep, point) >> 16);

    if (n->firstColumn >= n->endColumn || n->firstColumn >= currentView->width || n->endColumn <= 0) return;
    n->item = object;
    n->flags = (object->flags & ~NODE_KINDS) | NODE_OBJECT;
    n->leftDepth = n->rightDepth = n->startDepth = point->viewDepth;
    n->depthChange = 0;
    InsertNode(n);
}

Fixed NodeDepthAt(const VDraw& node, std::int32_t column) {
    if (node.flags & NODE_OBJECT) return node.startDepth;
    Fixed k = IntToFixed(column - node.firstColumn);
    Fixed a = FixAdd(node.firstOffset, FixMul(k, node.firstOffsetStep));
    Fixed b = FixAdd(node.secondOffset, FixMul(k, node.secondOffsetStep));
    return FixAdd(node.startDepth, FixMul(WallParameter(a, b), node.depthChange));
}

VDraw* UnlinkNode(VDraw* node) {
    VDraw* next = node->next;
    node->prev->next = next;
    next->prev = node->prev;
    return next;
}

VDraw* PickNearestNode() {
    VDraw* best = drawListHead.next;
    if (best == &drawListTail) return nullptr;
    Fixed lo = std::min(best->leftDepth, best->rightDepth);
    Fixed hi = std::max(best->leftDepth, best->rightDepth);
    VDraw* cur = best->next;
    while (cur->firstColumn < best->endColumn) {
        Fixed db;
        Fixed dc;
        if (cur->firstColumn == best->firstColumn) {
            std::int32_t k = std::min(best->endColumn, cur->endColumn);
            db = NodeDepthAt(*best, k);
            dc = NodeDepthAt(*cur, k);
        } else {
            dc = cur->leftDepth;
            db = dc >= hi ? hi : dc < lo ? lo : NodeDepthAt(*best, cur->firstColumn);
        }
        if (db > dc) {
            best = cur;
            lo = std::min(best->leftDepth, best->rightDepth);
            hi = std::max(best->leftDepth, best->rightDepth);
            cur = best->next;
        } else if (KeepsOpeningOpen(*best) || cur->firstColumn < best->firstColumn || cur->endColumn > best->endColumn) {
            cur = cur->next;
        } else {
            cur = UnlinkNode(cur);
        }
    }
    UnlinkNode(best);
    return best;
}
