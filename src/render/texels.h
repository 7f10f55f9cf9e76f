// Safe access to picture texels for the drawing loops: which pictures can be drawn,
// and the row masks and flat sizes that keep every read inside a picture's pixels
// even when its stored size does not fit its use.
#pragma once
#include <cstdint>

#include "render/spans.h"
#include "world/records.h"

// A picture with pixels and a positive size.
inline bool PictureDrawable(const Picture* picture) {
    return picture && picture->pixels && picture->width > 0 && picture->height > 0;
}

// The row shift for a picture that wraps vertically (walls, the sky): its heightShift,
// limited to 0..8 and to the largest power of two not above its height.
std::int32_t WrapShift(const Picture& picture);

// The side shift k of a square flat: its heightShift, limited to 0..8 and so that the
// 2^k x 2^k texels lie inside the picture.
std::int32_t FlatShift(const Picture& picture);

// Byte offset of picture column `column` (taken modulo the width, as walls repeat).
inline std::int32_t WrappedColumnOffset(const Picture& picture, std::int32_t column) {
    return (column & (picture.width - 1)) * picture.height;
}

// For a column run that may read below the last row of picture column `column` (pictures
// whose height is not a power of two): shortens the run, or narrows its mask, so that no
// row outside the picture's pixels is read. Runs inside the picture are left unchanged.
void KeepColumnInPicture(ColumnDraw& draw, const Picture& picture, std::int32_t column);
