// Shading: a view's group of shading maps, the map of a shade step, and the shade step
// of a depth or of a wall column's light.
#pragma once
#include <cstdint>

#include "render/context.h"
#include "world/palette.h"
#include "world/records.h"

// A view's group of shading maps (its light level's, clamped to the palette) and its last
// map number.
struct ViewShading {
    const std::uint8_t* maps;
    std::int32_t limit;
};
ViewShading ShadingOf(const View* view);
// Chooses the group of shading maps of the context's view (its light level's).
void SelectViewShading(RenderContext& rc);
// The shading map of shade step `step` (clamped to the palette) in the view's level.
inline const std::uint8_t* ShadeMap(const RenderContext& rc, std::int32_t step) {
    return rc.shadeMaps + 256 * (step < 0 ? 0 : step > rc.shadeLimit ? rc.shadeLimit : step);
}
// depth / shadeDistance of a view (0 when the view has no shade distance).
inline Fixed DepthShade(const View& view, Fixed depth) {
    if (view.shadeDistance <= 0) return 0;
    return FixDiv(depth, view.shadeDistance);
}

// The shade step of a wall column for the given light, clamped to the palette.
inline std::int32_t WallShadeStep(Fixed light) {
    const std::int32_t last = (world.shadesPerLevel > 1 ? world.shadesPerLevel : 1) - 1;
    const std::int32_t step = light >> 16;
    return step < 0 ? 0 : step > last ? last : step;
}
