#include "render/texels.h"

#include <algorithm>

std::int32_t WrapShift(const Picture& picture) {
    std::int32_t k = std::clamp<std::int32_t>(picture.heightShift, 0, 8);
    while (k > 0 && (1 << k) > picture.height) --k;
    return k;
}

std::int32_t FlatShift(const Picture& picture) {
    std::int32_t k = std::clamp<std::int32_t>(picture.heightShift, 0, 8);
    const std::int64_t size = static_cast<std::int64_t>(picture.width) * picture.height;
    while (k > 0 && (std::int64_t{1} << (2 * k)) > size) --k;
    return k;
}

void KeepColumnInPicture(ColumnDraw& draw, const Picture& picture, std::int32_t column) {
    if (draw.count == 0) return;
    // Rows of this column and of the columns after it that can be read without leaving the pixels.
    const std::int64_t available = static_cast<std::int64_t>(picture.width - column) * picture.height;
    std::uint32_t mask = draw.mask & 0xFFu;
    if (mask < available) return;
    // Row i of the run reads ((v + i * vStep) >> 16) & mask; when the rows neither wrap
    // nor run backwards, cut the run where it leaves the picture.
    const std::int64_t first = static_cast<std::int64_t>(draw.v) >> 16;
    const std::int64_t last =
        (static_cast<std::int64_t>(draw.v) + static_cast<std::int64_t>(draw.count - 1) * draw.vStep) >> 16;
    if (draw.vStep >= 0 && first >= 0 && last <= static_cast<std::int64_t>(mask)) {
        if (last < available) return;
        if (first >= available) {
            draw.count = 0;
            return;
        }
        // Pixels i with v + i * vStep < available << 16.
        const std::int64_t limit = (available << 16) - draw.v;
        const std::int64_t n = draw.vStep == 0 ? draw.count : (limit + draw.vStep - 1) / draw.vStep;
        draw.count = static_cast<std::uint16_t>(std::clamp<std::int64_t>(n, 0, draw.count));
        return;
    }
    while (mask > 0 && mask >= available) mask >>= 1;
    draw.mask = static_cast<std::uint16_t>(mask);
}
