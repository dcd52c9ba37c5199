#pragma once
// Small value types shared by every module.

#include <cstdint>
#include <functional>
#include <string>

namespace fw {

// Pixel format of a bitmap. Device is the display's own format: 32 bits per pixel, blue, green,
// red and one unused byte (0xFF), the same bytes as QImage::Format_RGB32.
enum class PixelDepth : uint8_t {
    Device,
    Bits1,
    Bits4,
    Bits8,
    Bits15,
    Bits16,
    Bits24,
    Bits32,
    Custom
};

// Bits per pixel of the stored form of a depth; 0 for Custom.
int PixelDepthBits(PixelDepth depth);
// True for Bits1, Bits4 and Bits8.
bool IsPalettised(PixelDepth depth);

// Palette entry, in the byte order of a DIB colour table.
struct RGBQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};
static_assert(sizeof(RGBQuad) == 4);
using RGBQUAD = RGBQuad;

// In-memory GIF colour table: Count entries in use (0 = no table), then 256 entries of red, green,
// blue. Entries at and beyond Count are zero.
struct RgbTable {
    int32_t Count = 0;
    uint8_t Entries[256][3] = {};
};
static_assert(sizeof(RgbTable) == 772);

enum class ProgressStage : uint8_t { Starting = 0, Running = 1, Ending = 2 };
// Stage, percent done (0..100), message.
using ProgressCallback = std::function<void(ProgressStage, uint8_t, const std::string&)>;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Rectangle with exclusive right and bottom edges.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return TRect{left, top, right, bottom};
}

// Length in bytes of one DIB row: pixels * bits rounded up to a multiple of `alignment` bits.
// With alignment 32 every row is a whole number of 32-bit words.
inline uint32_t DibRowBytes(int32_t pixels, int32_t bits, int32_t alignment) {
    const uint32_t total = static_cast<uint32_t>(pixels) * static_cast<uint32_t>(bits) +
                           static_cast<uint32_t>(alignment) - 1u;
    return (total & ~(static_cast<uint32_t>(alignment) - 1u)) >> 3;
}

}  // namespace fw
