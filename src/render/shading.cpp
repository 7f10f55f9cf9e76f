/*
 * Picks a view's group of shading maps by its light level and stores it in the context for
 * ShadeMap; a null view counts as level 0.
 */
#include "render/shading.h"

#include <algorithm>

ViewShading ShadingOf(const View* view) {
    std::int32_t level = view ? view->lightLevel : 0;
    level = std::clamp<std::int32_t>(level, 0, std::clamp<std::int32_t>(world.lightLevels, 1, 32) - 1);
    return {world.levelMaps[level], std::max<std::int32_t>(world.shadesPerLevel, 1) - 1};
}

void SelectViewShading(RenderContext& rc) {
    const ViewShading shading = ShadingOf(rc.view);
    rc.shadeMaps = shading.maps;
    rc.shadeLimit = shading.limit;
}
