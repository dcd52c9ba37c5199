/*
 * Holds the two fixed colour-depth tables and looks items up by list index. ApplyDepthItem sets a
 * bitmap's depth only when the item names one.
 */
#include "app/recorder/recorder_depths.h"

#include "platform/bitmap.h"

#include <array>

namespace fw {

namespace {
// "GrayScale" has no depth and is marked grayscale instead. "Adaptive" shares the Device depth of
// "As in source file" but sets the adaptive flag.
constexpr std::array kGifItems{
    DepthItem{"8 bit (256 colors)", "8", PixelDepth::Bits8},
    DepthItem{"4 bit (16 colors)", "4", PixelDepth::Bits4},
    DepthItem{"Black and white", "bw", PixelDepth::Bits1},
    DepthItem{"GrayScale", "gray", std::nullopt, true},
    DepthItem{"As in source file", "source", PixelDepth::Device},
    DepthItem{"Adaptive (256 colors)", "adaptive", PixelDepth::Device, false, true},
};
constexpr std::array kAviItems{
    DepthItem{"24 bit (16 million colors)", "24", PixelDepth::Bits24},
    DepthItem{"8 bit (256 colors)", "8", PixelDepth::Bits8},
    DepthItem{"4 bit (16 colors)", "4", PixelDepth::Bits4},
    DepthItem{"Black and white", "bw", PixelDepth::Bits1},
    DepthItem{"As in source file", "source", PixelDepth::Device},
};
}  // namespace

std::span<const DepthItem> GifDepthItems() {
    return kGifItems;
}
std::span<const DepthItem> AviDepthItems() {
    return kAviItems;
}

std::optional<PixelDepth> ItemDepth(std::span<const DepthItem> items, int index) {
    // A negative or too-large index yields nullopt, the same result as an item without a depth, so
    // callers cannot tell the two cases apart.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
    return items[static_cast<size_t>(index)].depth;
}

void ApplyDepthItem(TBitmap& bitmap, std::span<const DepthItem> items, int index) {
    // With the GIF list, index 3 (GrayScale) or index 9 both leave the bitmap's depth unchanged.
    if (const auto depth = ItemDepth(items, index)) bitmap.SetPixelDepth(*depth);
}

}  // namespace fw
