#pragma once
// The colour-depth lists of the conversion pages: what each item is called and which pixel depth
// it gives a recorded frame's bitmap. The window's recorder and the command-line converter share it.

#include "platform/types.h"

#include <optional>
#include <span>
#include <string_view>

namespace fw {

class TBitmap;

struct DepthItem {
    std::string_view caption;         // the list's item text
    std::string_view key;             // the short name used on the command line
    std::optional<PixelDepth> depth;  // none: the bitmap keeps its depth
    bool grayscale = false;           // the frames are turned gray when previewed or saved
    bool adaptive = false;  // frames kept as captured and saved with a palette made for them,
                            // storing only what changed between frames
};

// The list of the two GIF pages and the list of the AVI page, in list order.
std::span<const DepthItem> GifDepthItems();
std::span<const DepthItem> AviDepthItems();

// The list for GIF output (aviPage false) or AVI output.
inline std::span<const DepthItem> DepthItems(bool aviPage) {
    return aviPage ? AviDepthItems() : GifDepthItems();
}

// The depth the item at `index` gives; none for an item that keeps the bitmap's depth or an index
// outside the list.
std::optional<PixelDepth> ItemDepth(std::span<const DepthItem> items, int index);

// Sets the depth the item at `index` gives (an index outside the list leaves the bitmap as it is).
void ApplyDepthItem(TBitmap& bitmap, std::span<const DepthItem> items, int index);

}  // namespace fw
