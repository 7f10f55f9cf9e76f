// Provisional; the wall drawers replace this file.
#include "render/walls.h"

WallLines SetUpWallLines(const VDraw&, const Wall&, const Region&, const Region*) { return {}; }
std::int32_t WallShadeStep(Fixed) { return 0; }
void DrawSolidWall(VDraw*) {}
void DrawTwoSidedWall(VDraw*) {}
void DrawSkyColumn(std::int32_t, std::int32_t, std::int32_t) {}
