#pragma once
// Reading and writing rows of pixels in each stored format. Internal to the platform module.
//
// Stored formats (rows top-down, each padded to a multiple of 4 bytes):
//   Device, Bits32  4 bytes per pixel: blue, green, red, 0xFF
//   Bits24          3 bytes: blue, green, red
//   Bits16          16-bit little-endian word, 5-6-5 bits red, green, blue
//   Bits15          16-bit little-endian word, 5-5-5 bits red, green, blue (top bit 0)
//   Bits8           one palette index per byte
//   Bits4           two indexes per byte, the left pixel in the high nibble
//   Bits1           eight indexes per byte, the left pixel in the top bit

#include <cstdint>
#include <span>

#include "platform/palettes.h"
#include "platform/types.h"

namespace fw::pixel_rows {

inline uint32_t GetIndex(const uint8_t* row, int x, int bits) {
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default:
        return row[x];
    }
}

inline void SetIndex(uint8_t* row, int x, int bits, uint32_t index) {
    switch (bits) {
    case 1: {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] =
            static_cast<uint8_t>((index & 1u) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
        break;
    }
    case 4:
        if (x & 1) {
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (index & 0x0Fu));
        } else {
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | ((index & 0x0Fu) << 4));
        }
        break;
    default:
        row[x] = static_cast<uint8_t>(index);
        break;
    }
}

// Reads width pixels of a row of the given depth as blue, green, red, 0xFF quadruples into out
// (4 * width bytes). Palette indexes beyond the palette read as black.
void ToBgrx(PixelDepth depth, const uint8_t* row, int width, std::span<const RGBQuad> palette,
            uint8_t* out);

// Writes width pixels given as blue, green, red, x quadruples into a row of the given depth.
// Palettised depths map each colour through map.
void FromBgrx(PixelDepth depth, const uint8_t* in, int width, uint8_t* row,
              const NearestColorMap* map);

// One colour (0x00BBGGRR, already resolved) encoded for a direct depth as the stored bytes,
// little-endian in the result; for palettised depths the caller picks an index instead.
uint32_t EncodeDirect(PixelDepth depth, uint8_t red, uint8_t green, uint8_t blue);
// The colour (0x00BBGGRR) of one pixel of a row.
uint32_t DecodePixel(PixelDepth depth, const uint8_t* row, int x, std::span<const RGBQuad> palette);
// Stores one encoded value (EncodeDirect's result, or an index for palettised depths).
void StorePixel(PixelDepth depth, uint8_t* row, int x, uint32_t value);

}  // namespace fw::pixel_rows
