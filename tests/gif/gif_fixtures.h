#pragma once
// Small builders shared by the GIF tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/colors.h"

namespace fw::test {

// A device-depth bitmap whose pixel (x, y) is colorAt(x, y).
template <class F>
std::shared_ptr<TBitmap> PaintedBitmap(int32_t width, int32_t height, F colorAt) {
    auto bitmap = std::make_shared<TBitmap>(width, height, PixelDepth::Device);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) bitmap->SetPixel(x, y, colorAt(x, y));
    }
    return bitmap;
}

// A bitmap of one colour.
std::shared_ptr<TBitmap> SolidBitmap(int32_t width, int32_t height, TColor color,
                                     PixelDepth depth = PixelDepth::Device);

// The 2 x 2 one-bit bitmap with palette black, white and pixels black, white / white, black.
std::shared_ptr<TBitmap> Checker2x2();

// The whole GIF file the image writes.
std::vector<uint8_t> SaveToBytes(const TGIFImage& image);

// The bytes between offset and offset + count, for comparing with expected runs.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t count);

// Position of the first occurrence of needle at or after from; npos when absent.
size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& needle, size_t from = 0);

// Every pixel of the bitmap as a colour, rows top-down.
std::vector<TColor> PixelColors(const TBitmap& bitmap);

}  // namespace fw::test
