#pragma once
// The box blur of bitmap filters: each pass a horizontal box of width blurX then a vertical one
// of width blurY, with outside pixels transparent and 8-bit truncation after each step, which is
// how the reference player's fixed-point code rounds.
#include <cstddef>
#include <cstdint>

namespace fw {

// Blur parameters in device pixels.
struct BlurSize {
    double x = 0, y = 0;
    int passes = 0;
};

// Pixels a blur reaches past the source on each side, horizontally and vertically.
int BlurReach(double width, int passes);

// Blurs `channels` interleaved 8-bit channels (1 for an alpha plane, 4 for ARGB32 pixels) of a
// width × height plane whose rows are `stride` bytes apart; other channel counts are left alone.
void BoxBlur(std::uint8_t* data, int width, int height, std::ptrdiff_t stride, int channels,
             const BlurSize& blur);

}  // namespace fw
