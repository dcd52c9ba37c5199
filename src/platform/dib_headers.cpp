/*
 * Converts the BMP file header, the info header and colour tables between byte spans and their
 * structs, reading and writing each field at its fixed little-endian offset. Each function checks
 * the span size before touching any byte and raises EInvalidGraphic when it is too short, so a
 * failed call leaves the output span unchanged.
 */
#include "platform/dib_headers.h"

#include "platform/exceptions.h"

namespace fw {
namespace {

// Only a lower bound: longer spans are accepted, and the bytes past the header are ignored.
void Require(size_t have, size_t need) {
    if (have < need) throw EInvalidGraphic("Bitmap header buffer too small");
}

}  // namespace

BITMAPFILEHEADER ReadFileHeader(std::span<const uint8_t> bytes) {
    Require(bytes.size(), BITMAPFILEHEADER::kSize);
    const uint8_t* p = bytes.data();
    BITMAPFILEHEADER h;
    h.bfType = GetLE16(p);
    // Offsets follow the packed 14-byte layout: the 4-byte size starts at byte 2, right after the
    // signature, with no padding.
    h.bfSize = GetLE32(p + 2);
    h.bfReserved1 = GetLE16(p + 6);
    h.bfReserved2 = GetLE16(p + 8);
    h.bfOffBits = GetLE32(p + 10);
    return h;
}

void WriteFileHeader(std::span<uint8_t> bytes, const BITMAPFILEHEADER& h) {
    Require(bytes.size(), BITMAPFILEHEADER::kSize);
    uint8_t* p = bytes.data();
    PutLE16(p, h.bfType);
    PutLE32(p + 2, h.bfSize);
    PutLE16(p + 6, h.bfReserved1);
    PutLE16(p + 8, h.bfReserved2);
    PutLE32(p + 10, h.bfOffBits);
}

BITMAPINFOHEADER ReadInfoHeader(std::span<const uint8_t> bytes) {
    Require(bytes.size(), BITMAPINFOHEADER::kSize);
    const uint8_t* p = bytes.data();
    BITMAPINFOHEADER h;
    h.biSize = GetLE32(p);
    // Width, height and resolutions are signed, and the cast keeps the bit pattern, so a stored
    // 0xFFFFFF9C reads as height -100, a top-down image.
    h.biWidth = static_cast<int32_t>(GetLE32(p + 4));
    h.biHeight = static_cast<int32_t>(GetLE32(p + 8));
    h.biPlanes = GetLE16(p + 12);
    h.biBitCount = GetLE16(p + 14);
    h.biCompression = GetLE32(p + 16);
    h.biSizeImage = GetLE32(p + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(GetLE32(p + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(GetLE32(p + 28));
    h.biClrUsed = GetLE32(p + 32);
    h.biClrImportant = GetLE32(p + 36);
    return h;
}

void WriteInfoHeader(std::span<uint8_t> bytes, const BITMAPINFOHEADER& h) {
    Require(bytes.size(), BITMAPINFOHEADER::kSize);
    uint8_t* p = bytes.data();
    PutLE32(p, h.biSize);
    PutLE32(p + 4, static_cast<uint32_t>(h.biWidth));
    PutLE32(p + 8, static_cast<uint32_t>(h.biHeight));
    PutLE16(p + 12, h.biPlanes);
    PutLE16(p + 14, h.biBitCount);
    PutLE32(p + 16, h.biCompression);
    PutLE32(p + 20, h.biSizeImage);
    PutLE32(p + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    PutLE32(p + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    PutLE32(p + 32, h.biClrUsed);
    PutLE32(p + 36, h.biClrImportant);
}

void ReadColorTable(std::span<const uint8_t> bytes, std::span<RGBQuad> entries) {
    // The need is four bytes per entry, so with no entries nothing is required or read. Bytes come
    // in RGBQuad's own field order: blue, green, red, reserved.
    Require(bytes.size(), entries.size() * 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i] = RGBQuad{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    }
}

void WriteColorTable(std::span<uint8_t> bytes, std::span<const RGBQuad> entries) {
    Require(bytes.size(), entries.size() * 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        bytes[4 * i] = entries[i].blue;
        bytes[4 * i + 1] = entries[i].green;
        bytes[4 * i + 2] = entries[i].red;
        bytes[4 * i + 3] = entries[i].reserved;
    }
}

}  // namespace fw
