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

// Reduces a picture of 32-bit pixels (blue, green, red, unused; rows top-down, `stride` bytes
// apart) to at most maxColors (2..256) entries. Pixels exactly of `key` (0xRRGGBB), when there
// are any, get an entry of their own. A picture with few enough colours keeps them exactly.
AdaptivePicture QuantizePicture(std::span<const std::uint8_t> pixels, std::int32_t width,
                                std::int32_t height, std::size_t stride, int maxColors,
                                std::optional<std::uint32_t> key, DitherMode dither);

// The picture before in a recording and how it was reduced; its pixels in the layout of the
// picture that follows it.
struct ReducedBefore {
    std::span<const std::uint8_t> pixels;
    std::span<const std::uint8_t> indexes;
    const RgbTable* colors = nullptr;
    std::int32_t key = -1;
};

// The picture reduced as the continuation of the one before, so that an optimised file stores
// only what moved: pixels the same in both pictures keep the index they had, the others take
// their nearest entry (no dither) of the table before, or, where that serves them worse, of that
// table with the entries no kept pixel uses given over to the colours of `own` (the picture's own
// reduction to at most maxColors) that the moved pixels take. None when the key colour needs an
// entry the table before lacks, or when neither way keeps the error within `margin` times own's.
std::optional<AdaptivePicture> ContinuePicture(std::span<const std::uint8_t> pixels,
                                               std::int32_t width, std::int32_t height,
                                               std::size_t stride, const ReducedBefore& before,
                                               const AdaptivePicture& own, int maxColors,
                                               std::optional<std::uint32_t> key, double margin);

}  // namespace fw
