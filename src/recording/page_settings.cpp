#include "recording/page_settings.h"

#include "platform/bitmap.h"

#include <array>

namespace fw {

namespace {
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

// The video panel is as large as the black frame around it; the movie control sits one pixel
// inside it.
constexpr Extent kVideoPanel{425, 318};
constexpr Extent kMovieStage{423, 316};
constexpr Extent kLargestMovieOutput{800, 600};

const std::array kPages{
    // A recorded video keeps its own colours; a recorded movie saves best with a palette made
    // for it, storing only what changed.
    PageSettings{PageKind::AviToGif, false, 150, kGifItems, 4, 4, 2, kVideoPanel, 5, kVideoPanel},
    PageSettings{PageKind::SwfToGif, false, 100, kGifItems, 5, 0, 2, kLargestMovieOutput, 5,
                 kMovieStage},
    PageSettings{PageKind::SwfToAvi, true, 100, kAviItems, 1, 1, 2, kLargestMovieOutput, 5,
                 kMovieStage},
};
}  // namespace

std::span<const DepthItem> GifDepthItems() {
    return kGifItems;
}
std::span<const DepthItem> AviDepthItems() {
    return kAviItems;
}

const PageSettings& SettingsOf(PageKind page) {
    return kPages[static_cast<size_t>(page)];
}

const DepthItem* ItemAt(std::span<const DepthItem> items, int index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(index)];
}

std::optional<PixelDepth> ItemDepth(std::span<const DepthItem> items, int index) {
    const DepthItem* item = ItemAt(items, index);
    return item ? item->depth : std::nullopt;
}

void ApplyDepthItem(TBitmap& bitmap, std::span<const DepthItem> items, int index) {
    if (const auto depth = ItemDepth(items, index)) bitmap.SetPixelDepth(*depth);
}

}  // namespace fw
