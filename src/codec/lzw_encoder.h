// LZW coding of one GIF frame's pixels (variable-length codes, 12 bits at most).
#pragma once
#include <cstdint>
#include <span>

#include "platform/dib_headers.h"
#include "platform/streams.h"
#include "platform/types.h"

namespace fw {

// Appends to `stream`, at its current position: the minimum code size byte, the code stream in
// data sub-blocks (255 bytes each but the last), and the zero block terminator.
//
// `pixels` holds |biHeight| rows bottom-up, each padded to a whole number of 32-bit words; only
// biWidth, biHeight and biBitCount of `header` are read. 8 and 4 bits per pixel are coded as such;
// any other bit count is read as 1 bit per pixel (minimum code size 2). Rows are coded top to
// bottom, never interlaced.
//
// `progress`, when set, gets Starting, one Running per row, and Ending: (100, "") normally, or
// (0, message) when an exception passes once coding has begun.
//
// Throws std::invalid_argument when `pixels` is shorter than the rows the header describes.
void LzwEncode(TStream& stream, const BITMAPINFOHEADER& header,
               std::span<const std::uint8_t> pixels, const ProgressCallback& progress);

// What happens when the string table is full.
enum class LzwTablePolicy {
    ClearWhenFull,  // a clear code at once, as LzwEncode does
    // Codes go on from the full table (a deferred clear, which GIF decoders follow), with a clear
    // code once a window of 2048 pixels codes in more bits a pixel than the table's run before it
    // filled: smaller for large pictures that repeat themselves, larger for others.
    KeepWhileItServes,
};

// The same coding for one palette index per byte, rows top-down and unpadded, with the given
// minimum code size (2..8; every index must be below 2^minCodeSize): a small table codes with
// short codes. No progress is reported. Throws std::invalid_argument for a buffer shorter than
// width * height or a code size outside 2..8.
void LzwEncodeIndexes(TStream& stream, std::span<const std::uint8_t> indexes, std::uint32_t width,
                      std::uint32_t height, unsigned minCodeSize,
                      LzwTablePolicy policy = LzwTablePolicy::ClearWhenFull);

}  // namespace fw
