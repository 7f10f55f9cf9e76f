// The sky: the zone's sky picture where it can be drawn, and a view column of sky (or of
// black, in a zone without one).
#pragma once
#include <cstdint>

#include "world/records.h"

struct RenderContext;

// The sky picture of the zone when it can be drawn (pixels loaded), else null.
const Picture* SkyPicture();
// Sky (or black without a sky) in rows [top, bottom) of a view column.
void DrawSkyColumn(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom);
