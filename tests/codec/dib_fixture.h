// Pixel fixtures for the codec tests: bottom-up padded DIB rows from top-down pixel values and
// back, and pictures of the kinds the coder must handle.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dib_headers.h"

namespace fw::test {

struct Picture {
    int width = 0;
    int height = 0;
    int bits = 8;                      // 1, 4 or 8
    std::vector<std::uint8_t> pixels;  // top-down, one value per pixel

    BITMAPINFOHEADER Header() const;
    std::vector<std::uint8_t> ToDib() const;  // bottom-up rows padded to 32-bit words
};

std::vector<std::uint8_t> DibToPixels(const std::vector<std::uint8_t>& dib, int width, int height,
                                      int bits);

Picture RandomPicture(int width, int height, int bits, unsigned seed);
Picture FlatPicture(int width, int height, int bits, std::uint8_t value);

}  // namespace fw::test
