/*
 * Builds test DIB pixel data for indexed pictures and decodes it back. Picture holds one index per
 * pixel in top-down, row-major order; ToDib packs these into bottom-up rows padded to 4 bytes, and
 * DibToPixels unpacks them. Depths of 8 and 4 bits are handled, and any other depth is treated as
 * 1 bit per pixel.
 */
#include "tests/codec/dib_fixture.h"

#include <random>

namespace fw::test {
namespace {

std::size_t Stride(int width, int bits) {
    // Rounds the row's bit length up to a whole 32-bit word: 5 pixels at 4 bits are 20 bits, which
    // gives 4 bytes.
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

}  // namespace

BITMAPINFOHEADER Picture::Header() const {
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<std::uint16_t>(bits);
    h.biSizeImage = static_cast<std::uint32_t>(Stride(width, bits) * height);
    return h;
}

std::vector<std::uint8_t> Picture::ToDib() const {
    const std::size_t stride = Stride(width, bits);
    // Fill the padding so that a coder that reads it shows up as a mismatch.
    std::vector<std::uint8_t> dib(stride * height, 0xA5);
    for (int y = 0; y < height; ++y) {
        // Picture row y goes to DIB row height - 1 - y, because DIB rows run from the bottom up.
        std::uint8_t* row = dib.data() + (height - 1 - y) * stride;
        const int used = (width * bits + 7) / 8;
        // Only the bytes that hold pixels are cleared before the bits are ORed in; the padding
        // after them keeps 0xA5.
        std::fill(row, row + used, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = pixels[static_cast<std::size_t>(y) * width + x];
            if (bits == 8) {
                row[x] = v;
            } else if (bits == 4) {
                // Even x goes into the high nibble, so pixels 0 and 1 with values 3 and 5 pack to
                // 0x35.
                row[x / 2] |= static_cast<std::uint8_t>((x % 2) ? v : v << 4);
            } else {
                // Pixel 0 takes bit 7 of its byte.
                row[x / 8] |= static_cast<std::uint8_t>(v << (7 - x % 8));
            }
        }
    }
    return dib;
}

std::vector<std::uint8_t> DibToPixels(const std::vector<std::uint8_t>& dib, int width, int height,
                                      int bits) {
    const std::size_t stride = Stride(width, bits);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Reads rows in the same bottom-up order that ToDib writes them, so DibToPixels(p.ToDib(),
        // ...) gives back p.pixels.
        const std::uint8_t* row = dib.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint8_t v;
            if (bits == 8) {
                v = row[x];
            } else if (bits == 4) {
                v = (x % 2) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
            } else {
                v = (row[x / 8] >> (7 - x % 8)) & 1;
            }
            pixels[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
    return pixels;
}

Picture RandomPicture(int width, int height, int bits, unsigned seed) {
    Picture p{width, height, bits,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    std::mt19937 random(seed);
    // Values cover the full index range of the depth, 0 to 15 at 4 bits; the same seed always
    // gives the same picture.
    std::uniform_int_distribution<int> value(0, (1 << bits) - 1);
    for (auto& v : p.pixels) {
        v = static_cast<std::uint8_t>(value(random));
    }
    return p;
}

Picture FlatPicture(int width, int height, int bits, std::uint8_t value) {
    return Picture{width, height, bits,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, value)};
}

}  // namespace fw::test
