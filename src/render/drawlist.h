// Visibility and the draw list: view-space transformation of points, projection of
// the walls and objects of visited regions into nodes sorted by first column, and
// the choice of the nearest node to draw next.
#pragma once
#include <cstdint>

#include "base/wrap.h"
#include "world/records.h"

enum : std::uint32_t {
    NODE_OBJECT = 0x10000000,
    NODE_TWO_SIDED = 0x20000000,
    NODE_REVERSED = 0x40000000,
    NODE_KINDS = NODE_OBJECT | NODE_TWO_SIDED | NODE_REVERSED,
};

constexpr int VDRAW_LIMIT = 400;
constexpr int WLINE_LIMIT = 1280;
constexpr int WLINES_PER_COLUMN = 4;  // WLINE_LIMIT over a 320-column screen
constexpr std::int16_t DRAW_LIST_HEAD_COLUMN = -10000;
constexpr std::int16_t DRAW_LIST_TAIL_COLUMN = 10000;

struct VDraw {
    std::uint32_t flags;
    void* item;  // the Wall or Object
    VDraw* prev;
    VDraw* next;
    std::int16_t firstColumn;
    std::int16_t endColumn;
    Fixed firstOffset;
    Fixed secondOffset;
    Fixed firstOffsetStep;
    Fixed secondOffsetStep;
    Fixed startDepth;
    Fixed depthChange;
    Fixed leftDepth;
    Fixed rightDepth;
    // An object's node: the picture chosen for the direction it is seen from, and whether
    // it is drawn mirrored (the renderer's choice; the object's own texture stays as is).
    const Picture* picture;
    bool mirrored;
};

struct RenderContext;
struct ViewPoint;

// Empties the draw list (sentinels linked to each other, count 0).
void ResetDrawList(RenderContext& rc);
void VisitRegion(RenderContext& rc, Region* region);
void TransformPoint(RenderContext& rc, const Point* point, ViewPoint& v);
void ProjectWall(RenderContext& rc, Wall* wall, Region* fromRegion);
void ProjectObject(RenderContext& rc, Object* object);
// Removes and returns the next node to draw, or null when the list is empty.
VDraw* PickNearestNode(RenderContext& rc);
// Removes a node from the list and returns its successor.
VDraw* UnlinkNode(VDraw* node);
// Depth of a wall node at view column k (an object node's depth at every column).
Fixed NodeDepthAt(const VDraw& node, std::int32_t column);
// The wall parameter from the two offsets: 0 at the first end, 1.0 at the second. Inline:
// the wall loops take it for every column.
inline Fixed WallParameter(Fixed a, Fixed b) {
    // Where both offsets agree the parameter is undefined; the first end stands for it.
    return a == b ? 0 : FixDivWide(a, std::int64_t{a} - b);
}
