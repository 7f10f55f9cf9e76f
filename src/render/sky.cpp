#include "render/sky.h"

#include <array>

#include "render/context.h"
#include "render/fill.h"
#include "render/texels.h"
#include "world/textures.h"
#include "world/zone.h"

namespace {

const std::array<std::uint8_t, 256>& IdentityMap() {
    static const std::array<std::uint8_t, 256> map = [] {
        std::array<std::uint8_t, 256> m{};
        for (int i = 0; i < 256; ++i) m[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        return m;
    }();
    return map;
}

}  // namespace

const Picture* SkyPicture() {
    if (!world.skyTexture.texture || world.skyPeriod <= 0) return nullptr;
    const Picture* picture = world.skyTexture.picture;
    return PictureDrawable(picture) ? picture : nullptr;
}

void DrawSkyColumn(RenderContext& rc, std::int32_t column, std::int32_t top, std::int32_t bottom) {
    if (bottom - top <= 0) return;
    // Rows a queued column without holes will paint over need nothing: the running sky
    // column is exact modulo the picture's width (every step is a whole multiple of
    // skyStep), so the next column drawn finds its place whichever columns were passed.
    if (RowsHidden(rc, column, top, bottom)) return;
    const View& view = *rc.view;
    MarkTextureDrawn(&world.skyTexture);
    const Picture* sky = SkyPicture();
    if (!sky || !rc.skyDraw.shade) {
        ColumnDraw black{};
        black.source = &rc.skyBlack;
        black.shade = IdentityMap().data();
        black.dest = view.rows[top] + column;
        black.stride = static_cast<std::uint16_t>(view.width);
        black.count = static_cast<std::uint16_t>(bottom - top);
        DrawRun(rc, black, column);
        return;
    }
    Fixed skyColumn = rc.skyColumn;
    if (column != rc.lastSkyColumn)
        skyColumn = FixAdd(skyColumn, FixMul(IntToFixed(column - rc.lastSkyColumn), view.skyStep));
    // Every column is brought into the picture, however far the running column has moved.
    const std::int64_t span = static_cast<std::int64_t>(sky->width) << 16;
    std::int64_t wrapped = skyColumn;
    if (wrapped >= span)
        wrapped = wrapped < 2 * span ? wrapped - span : wrapped % span;
    else if (wrapped < 0)
        wrapped = wrapped >= -span ? wrapped + span : (wrapped % span + span) % span;
    skyColumn = static_cast<Fixed>(wrapped);

    ColumnDraw& draw = rc.skyDraw;
    draw.source = sky->pixels + static_cast<std::int64_t>(skyColumn >> 16) * sky->height;
    draw.v = FixMul(FixSub(IntToFixed(top + 1), IntToFixed(view.horizonRow - view.height)), view.skyRowStep);
    draw.dest = view.rows[top] + column;
    draw.count = static_cast<std::uint16_t>(bottom - top);
    DrawRun(rc, draw, column);
    rc.skyColumn = FixAdd(skyColumn, view.skyStep);
    rc.lastSkyColumn = column + 1;
}
