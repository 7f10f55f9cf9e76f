// Provisional; the floor and ceiling handlers replace this file.
#include "render/flats.h"

void EdgeSpans(std::int32_t, std::int32_t, std::int32_t, EdgeState&, const Picture*, Region*) {}
void EdgeSky(std::int32_t, std::int32_t, std::int32_t, EdgeState&, const Picture*, Region*) {}
void EdgeCeilingLink(std::int32_t, std::int32_t, std::int32_t, EdgeState&, const Picture*, Region*) {}
void EdgeFloorLink(std::int32_t, std::int32_t, std::int32_t, EdgeState&, const Picture*, Region*) {}
SurfaceEdge ChooseCeilingEdge(const Region&) { return EdgeSky; }
SurfaceEdge ChooseFloorEdge(const Region&) { return EdgeSky; }
void ForgetLinkLevels() {}
Fixed FlatRowDepth(std::int32_t, Fixed) { return 0; }
