// A platform bitmap as a BMP file image: fetched at a given depth, or reduced to 8 bits with a
// 256-entry palette.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "codec/color_reduction.h"
#include "platform/bitmap.h"
#include "platform/streams.h"
#include "platform/types.h"

namespace fw {

// A complete BMP file image of the bitmap at `depth` (Bits1, Bits4, Bits8 or Bits24): file
// header, 40-byte info header (positive height: rows bottom-up), for 8 bits or fewer a colour
// table of 2^bits entries, then rows padded to 32-bit words. A bitmap that is a DIB section lends
// its own header's resolution and colour-count fields. Raises EInvalidGraphic "Bitmap image is
// not valid" for a bitmap without an image, std::invalid_argument for another depth. Pixels the
// platform does not deliver stay zero.
std::vector<std::uint8_t> BitmapToDibImage(const TBitmap& bitmap, PixelDepth depth);

// A new memory stream, at position 0, holding a BMP file image of the bitmap at 8 bits per pixel
// with a 256-entry palette made by `method`. Raises EInvalidGraphic "Bitmap image is not valid"
// for a bitmap without an image; when the pixels cannot be fetched at 24 bits, shows the
// conversion notice "Функция не реализована" and raises EAbort. Only `Bits8` is a valid target
// (std::invalid_argument otherwise).
std::unique_ptr<TMemoryStream> ConvertBitmapDepth(const TBitmap& bitmap, PixelDepth target,
                                                  ReductionMethod method);

}  // namespace fw
