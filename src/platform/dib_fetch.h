#pragma once
// Describing a bitmap and fetching its pixels as a device-independent bitmap (DIB): the stand-ins
// for the graphics interface's GetObject and GetDIBits.
//
// Bitmaps at Bits1, Bits4, Bits8, Bits24 and Bits32 count as DIB sections and carry their own
// 40-byte info header; Device, Bits15 and Bits16 bitmaps do not.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/dib_headers.h"

namespace fw {

class TBitmap;

struct BitmapObject {
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;  // stored row length
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 0;
    bool isDibSection = false;
    // The section's own header when isDibSection (biSize 40; biHeight negative for a bitmap read from
    // a top-down file; resolution and colour counts as read); all zero otherwise.
    BITMAPINFOHEADER dsBmih{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// The description of a bitmap; nothing for a bitmap without an image (no handle).
std::optional<BitmapObject> GetBitmapObject(const TBitmap& bitmap);

// Fetches pixels as a DIB.
//   info: the BITMAPINFO block: a BITMAPINFOHEADER (read for biSize, biWidth, biHeight,
//         biBitCount, biCompression) followed, at offset biSize, by room for 2^biBitCount colour
//         table entries when biBitCount is 8 or less; the colour table is written there.
//   bits: room for scanLines rows of DibRowBytes(biWidth, biBitCount, 32) bytes.
// Rows are delivered bottom-up for a positive biHeight (row 0 is the bottom row of the picture),
// top-down for a negative one; startScan and scanLines select rows in that order. biWidth and
// |biHeight| must equal the bitmap's size; biBitCount must be 1, 4, 8 or 24; biCompression 0.
// Colour table: a palettised bitmap fetched at its own depth, or a deeper one, keeps its palette and
// its indexes (the rest of the table zero); otherwise the fixed palette of the requested depth
// (halftone, 16-colour, black and white) with each pixel mapped to its nearest entry. 24 bits give
// blue, green, red. Returns the number of rows delivered; 0 when the bitmap has no image or the
// request does not fit (the buffers are then left as they were).
int32_t GetDIBits(const TBitmap& bitmap, uint32_t startScan, uint32_t scanLines,
                  std::span<uint8_t> bits, std::span<uint8_t> info);

}  // namespace fw
