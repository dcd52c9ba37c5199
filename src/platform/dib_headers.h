#pragma once
// The two headers of a BMP file, as plain values, with explicit little-endian reading and writing
// (no reliance on struct layout or packing).

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace fw {

struct BITMAPFILEHEADER {
    static constexpr size_t kSize = 14;
    uint16_t bfType = 0x4D42;  // "BM"
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;
};

struct BITMAPINFOHEADER {
    static constexpr size_t kSize = 40;
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

constexpr uint16_t kBmpSignature = 0x4D42;
constexpr uint32_t BI_RGB = 0;

inline uint16_t GetLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Each function checks that the span holds at least the header's size and raises
// EInvalidGraphic otherwise.
BITMAPFILEHEADER ReadFileHeader(std::span<const uint8_t> bytes);
void WriteFileHeader(std::span<uint8_t> bytes, const BITMAPFILEHEADER& header);
BITMAPINFOHEADER ReadInfoHeader(std::span<const uint8_t> bytes);
void WriteInfoHeader(std::span<uint8_t> bytes, const BITMAPINFOHEADER& header);

// Colour table entries, 4 bytes each (blue, green, red, reserved).
void ReadColorTable(std::span<const uint8_t> bytes, std::span<RGBQuad> entries);
void WriteColorTable(std::span<uint8_t> bytes, std::span<const RGBQuad> entries);

}  // namespace fw
