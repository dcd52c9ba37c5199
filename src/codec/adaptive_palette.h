// A palette made for one picture: the picture's own colours when they fit, else median cut
// refined by k-means, with an optional dither.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/types.h"

namespace fw {

enum class DitherMode : std::uint8_t {
    None,       // every pixel takes its nearest entry: flat areas stay flat, LZW codes them best
    Ordered,    // a fixed 8 x 8 threshold pattern, so unchanged areas stay unchanged between frames
    Diffusion,  // Floyd-Steinberg with small errors dropped, so flat areas stay flat
};

struct AdaptivePicture {
    std::vector<std::uint8_t> indexes;  // one per pixel, rows top-down
    RgbTable colors;
    std::int32_t key = -1;  // the entry holding the key colour, which no other pixel takes
    double error = 0;       // summed squared channel differences from the picture
};

struct PaletteMapping {
    std::vector<std::uint8_t> indexes;
    double error = 0;
};

// Reduces a picture of 32-bit pixels (blue, green, red, unused; rows top-down, `stride` bytes
// apart) to at most maxColors (2..256) entries. Pixels exactly of `key` (0xRRGGBB), when there
// are any, get an entry of their own. A picture with few enough colours keeps them exactly.
AdaptivePicture QuantizePicture(std::span<const std::uint8_t> pixels, std::int32_t width,
                                std::int32_t height, std::size_t stride, int maxColors,
                                std::optional<std::uint32_t> key, DitherMode dither);

// The picture through a given table, each pixel at its nearest entry without dither: key pixels
// at keyIndex, which no other pixel takes. None when the picture has key pixels and the table no
// key entry. Frames mapped to the table of the frame before keep unchanged areas unchanged.
std::optional<PaletteMapping> MapToPalette(std::span<const std::uint8_t> pixels, std::int32_t width,
                                           std::int32_t height, std::size_t stride,
                                           const RgbTable& colors, std::int32_t keyIndex,
                                           std::optional<std::uint32_t> key);

}  // namespace fw
