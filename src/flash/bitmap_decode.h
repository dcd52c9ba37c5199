#pragma once
// Turns SWF bitmap characters into QImages for painting. A bitmap that cannot be decoded gives a
// null QImage: fills using it draw nothing, playback goes on.

#include <QImage>

#include "flash/swf/bitmap.h"

namespace fw {

// Premultiplied ARGB32 (or RGB32 for opaque data) image of the bitmap.
QImage DecodeBitmap(const swf::Bitmap& bitmap);

// Applies an alpha plane (one byte per pixel) to a decoded JPEG. Its colours are taken as already
// multiplied by alpha and clamped to it. A plane of the wrong size leaves the image opaque.
QImage ApplyAlphaPlane(const QImage& image, const std::vector<std::uint8_t>& alpha);

}  // namespace fw
