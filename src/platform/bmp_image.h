#pragma once
// BMP file images: the byte form in which bitmaps travel through memory streams.

#include <cstdint>

namespace fw {

class TBitmap;
class TStream;

// Largest width or height accepted from a BMP file.
constexpr int32_t kMaxBmpDimension = 32767;

// Writes the bitmap as a complete BMP file at the stream's position: a 14-byte file header, a
// 40-byte info header (positive height), for 1, 4 and 8 bits exactly 2^bits colour table entries,
// then the rows bottom-up, each padded to a multiple of 4 bytes. Device and Bits32 bitmaps are
// written with 32 bits (the fourth byte 0), Bits24, Bits16 and Bits15 with 24. An empty bitmap
// writes nothing.
void WriteBmpImage(const TBitmap& bitmap, TStream& stream);

// Reads a BMP file from the stream's position into the bitmap and leaves the stream behind the
// pixel data. Uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32 bits; bottom-up or top-down rows; info
// headers of 40 bytes or more. Every size and offset is checked against the data: damaged or
// unsupported data raises EInvalidGraphic and leaves the bitmap unchanged. No data at all (the
// stream at its end) gives an empty bitmap.
void ReadBmpImage(TBitmap& bitmap, TStream& stream);

}  // namespace fw
