// Provisional storage for the draw list; the visibility code grows this file.
#include "render/drawlist.h"

VDraw drawListHead;
VDraw drawListTail;
VDraw* vdrawPool;
ColumnDraw* wlineQueue;
