/*
 * Builds the fixed 256-grey palette and maps every pixel of the 24-bit working image to its
 * luminance index through WorkingImage's input and output rows. ReduceColors dispatches to either
 * reduction by method.
 */
#include "codec/color_reduction.h"
#include "codec/working_image.h"

namespace fw {

void ReduceToGrayLevels(const BITMAPINFOHEADER& header, std::span<std::uint8_t> image,
                        std::span<RGBQuad, 256> palette) {
    WorkingImage work(header, image);
    for (std::uint32_t i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        palette[i] = RGBQuad{level, level, level, 0};
    }
    for (std::uint32_t y = 0; y < work.height; ++y) {
        const std::uint8_t* in = work.InputRow(y);
        std::uint8_t* out = work.OutputRow(y);
        // The input pointer steps 3 bytes per pixel stored as blue, green, red, so in[2] is red
        // and in[0] is blue.
        for (std::uint32_t x = 0; x < work.width; ++x, in += 3) {
            // The weights sum to 256: white stays 255; the result is truncated.
            out[x] = static_cast<std::uint8_t>((77u * in[2] + 150u * in[1] + 29u * in[0]) >> 8);
        }
    }
}

void ReduceColors(ReductionMethod method, const BITMAPINFOHEADER& header,
                  std::span<std::uint8_t> image, std::span<RGBQuad, 256> palette) {
    switch (method) {
    case ReductionMethod::Popularity:
        ReduceByPopularity(header, image, palette);
        return;
    case ReductionMethod::GrayLevels:
        ReduceToGrayLevels(header, image, palette);
        return;
    }
    // Only a value outside the two enumerators reaches this point.
    throw std::invalid_argument("unknown reduction method");
}

}  // namespace fw
