#pragma once
// A frame bitmap as a QImage ready to be laid over a picture.

#include "platform/bitmap.h"
#include "platform/colors.h"

#include <QImage>

namespace fw {

// The bitmap's pixels as ARGB32, opaque except where the pixel's colour equals keyColor (resolved
// first), which becomes fully transparent. clNone keeps every pixel. An empty bitmap gives a null
// image.
QImage FrameToImage(const TBitmap& bitmap, TColor keyColor);

}  // namespace fw
