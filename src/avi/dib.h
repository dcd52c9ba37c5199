#pragma once
// A bitmap as a device-independent bitmap (DIB) at a requested depth: the BITMAPINFO block (the
// 40-byte header and, for 8 bits or fewer, a full colour table of 2^bits entries) and the pixel
// rows, bottom-up for a positive height, each padded to whole 32-bit words.
//
// Depths Bits1, Bits4, Bits8 and Bits24 are accepted. A bitmap with more colours than the depth
// holds is mapped onto the depth's fixed palette (the halftone palette at 8 bits), so every frame
// converted at one depth carries the same colour table.
#include <cstdint>
#include <span>

#include "platform/bitmap.h"
#include "platform/dib_headers.h"
#include "platform/types.h"

namespace fw {

struct DibSizes {
    std::uint32_t InfoSize = 0;   // header and colour table
    std::uint32_t ImageSize = 0;  // pixel rows
};

// Describes bitmap at depth. Raises EAviError "Invalid bitmap" for a bitmap without an image and
// "Invalid pixel foramt" for a depth other than the four accepted.
void FillDibHeader(const TBitmap& bitmap, BITMAPINFOHEADER& header, PixelDepth depth);
DibSizes MeasureDib(const TBitmap& bitmap, PixelDepth depth);
// Fills info (at least InfoSize bytes) and bits (at least ImageSize bytes) as MeasureDib sized
// them; false when the pixels could not be delivered.
bool ExtractDib(const TBitmap& bitmap, std::span<std::uint8_t> info, std::span<std::uint8_t> bits,
                PixelDepth depth);

}  // namespace fw
