// Decoding of one GIF frame's LZW image data into a bottom-up DIB pixel area.
#pragma once
#include <cstdint>
#include <span>

#include "platform/dib_headers.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/types.h"

namespace fw {

// Reads, from the stream's current position, the minimum code size byte, the data sub-blocks and
// the terminator, and writes the pixels into `pixels`: |biHeight| rows bottom-up of biWidth pixels
// at biBitCount (1, 4 or 8) bits, each row padded to whole 32-bit words. The area is expected to be
// zero on entry. Every pixel value is masked to `tableBits` bits.
//
// Damage the decoder may tolerate (a minimum code size outside 2..9, a prefix chain that loops)
// sets `damaged` when `acceptDamaged` is true, and decoding stops quietly with the pixels so far;
// otherwise it raises EInvalidGraphicOperation. Data that ends before the end-of-information code
// raises the stream's read error. `progress` is told as LzwEncode tells it, once per code.
//
// Throws std::invalid_argument for a bit count other than 1, 4 or 8 or a pixel area smaller than
// the header describes.
void LzwDecode(TStream& stream, const BITMAPINFOHEADER& header, const ProgressCallback& progress,
               bool& damaged, std::span<std::uint8_t> pixels, int tableBits, bool acceptDamaged);

}  // namespace fw
