#pragma once
// Captured pictures into platform bitmaps and back, for the frames the converter records.

#include "platform/bitmap.h"

#include <QImage>

#include <memory>

namespace fw::cli {

// A Device bitmap holding the picture (made opaque RGB32 first).
std::unique_ptr<TBitmap> PictureToBitmap(const QImage& picture);
// The bitmap's picture as an RGB32 image, whatever its depth.
QImage BitmapToPicture(const TBitmap& bitmap);

}  // namespace fw::cli
