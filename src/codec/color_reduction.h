// Reduction of a 24-bit working image to 8-bit palette indices, in place.
//
// The working image holds |biHeight| rows bottom-up of biWidth pixels as (blue, green, red), each
// row padded to a multiple of 4 bytes. A method writes all 256 entries of `palette` and overwrites
// the image from its start with 8-bit rows, each padded to a multiple of 4 bytes; the padding
// bytes are neither read nor written. Only biWidth and biHeight of the header are read.
#pragma once
#include <cstdint>
#include <span>

#include "platform/dib_headers.h"
#include "platform/types.h"

namespace fw {

enum class ReductionMethod : std::uint8_t {
    Popularity = 0,  // the most frequent colours, the others mapped to the nearest of them
    GrayLevels = 5,  // 256 grays, pixels by weighted luminance
};

struct ChannelMasks {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
};

// Keeps the `wanted` (at most 256) most frequent colours; when the picture has more distinct
// colours than the histogram holds, low bits are dropped from the channel masks until it fits.
// Palette entries beyond the chosen colours are (128, 128, 128).
void ReduceByPopularity(const BITMAPINFOHEADER& header, std::span<std::uint8_t> image,
                        std::span<RGBQuad, 256> palette, int wanted = 256, ChannelMasks masks = {});

// Palette entry i is (i, i, i); a pixel becomes (77 red + 150 green + 29 blue) >> 8.
void ReduceToGrayLevels(const BITMAPINFOHEADER& header, std::span<std::uint8_t> image,
                        std::span<RGBQuad, 256> palette);

// Runs `method` as ConvertBitmapDepth does: popularity with 256 colours and full masks.
void ReduceColors(ReductionMethod method, const BITMAPINFOHEADER& header,
                  std::span<std::uint8_t> image, std::span<RGBQuad, 256> palette);

}  // namespace fw
