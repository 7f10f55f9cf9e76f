// Provisional storage for the draw list; the visibility code replaces this file.
#include "render/drawlist.h"

VDraw drawListHead;
VDraw drawListTail;
VDraw* vdrawPool;
ColumnDraw* wlineQueue;
std::int32_t vdrawCount;

void ResetDrawList() {
    drawListHead.prev = nullptr;
    drawListHead.next = &drawListTail;
    drawListTail.prev = &drawListHead;
    drawListTail.next = nullptr;
    vdrawCount = 0;
}
void VisitRegion(Region*) {}
void TransformPoint(Point*) {}
void ProjectWall(Wall*, Region*) {}
void ProjectObject(Object*) {}
VDraw* PickNearestNode() { return nullptr; }
VDraw* UnlinkNode(VDraw* node) { return node->next; }
Fixed NodeDepthAt(const VDraw& node, std::int32_t) { return node.startDepth; }
Fixed WallParameter(Fixed, Fixed) { return 0; }
