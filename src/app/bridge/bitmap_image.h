#pragma once
// The Qt side of a TBitmap. TBitmap itself knows no Qt; the window, the recorder and the preview
// draw bitmaps through these conversions.

#include "platform/bitmap.h"

#include <QImage>

#include <memory>

namespace fw {

// A QImage with the bitmap's picture, for drawing: Device and Bits32 as RGB32 (the same bytes),
// Bits24 as BGR888, Bits16 as RGB16, Bits15 as RGB555, Bits8 and Bits4 as Indexed8 (4-bit rows are
// expanded), Bits1 as Mono, palettes as colour tables. The image owns its pixels. An empty bitmap
// gives a null image.
QImage BitmapToImage(const TBitmap& bitmap);

// A QImage that paints straight into the pixels of a Device or Bits32 bitmap (the bitmap's buffer
// is made private first). Valid until the bitmap is resized, converted or destroyed. Any other
// depth, or an empty bitmap, gives a null image.
QImage BitmapPaintTarget(TBitmap& bitmap);

// A new Device bitmap with the image's picture (alpha dropped, made opaque). A null image gives an
// empty bitmap.
std::unique_ptr<TBitmap> ImageToBitmap(const QImage& image);

}  // namespace fw
