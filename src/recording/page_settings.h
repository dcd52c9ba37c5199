#pragma once
// The settings of the three conversion pages in one table: their frame delays, colour-depth lists
// (caption, command-line key, depth, gray and adaptive flags), output-size fields and source
// stages. The window builds its pages from it and the converter takes its defaults and its help
// text from it, so the two cannot drift apart.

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

// The item at `index`; none for an index outside the list.
const DepthItem* ItemAt(std::span<const DepthItem> items, int index);

// The depth the item at `index` gives; none for an item that keeps the bitmap's depth or an index
// outside the list.
std::optional<PixelDepth> ItemDepth(std::span<const DepthItem> items, int index);

// Sets the depth the item at `index` gives (an index outside the list leaves the bitmap as it is).
void ApplyDepthItem(TBitmap& bitmap, std::span<const DepthItem> items, int index);

enum class PageKind { AviToGif, SwfToGif, SwfToAvi };

struct Extent {
    int width = 0;
    int height = 0;
};

struct PageSettings {
    PageKind kind;
    bool aviOutput;                     // the page records a video, not a GIF
    int delayMs;                        // the frame delay the page starts with
    std::span<const DepthItem> depths;  // the colour-depth list
    int depthIndex;                     // the item the list starts on
    // The converter's item where the page's is the adaptive one: the converter's own palette
    // option chooses an adaptive palette for any depth.
    int converterDepthIndex;
    // The output-size fields: their range (a video page: up to its panel; a movie page: larger
    // than the stage) and the arrows' step.
    int minSide;
    Extent maxSize;
    int sizeStep;
    Extent stage;  // the source control's size before a source is opened
};

const PageSettings& SettingsOf(PageKind page);

// The page whose settings a conversion of that source into that output starts from (PNG frames
// count as GIF output).
inline PageKind PageFor(bool videoSource, bool aviOutput) {
    if (aviOutput) return PageKind::SwfToAvi;
    return videoSource ? PageKind::AviToGif : PageKind::SwfToGif;
}

// What a frame delay may be: a frame keeps the low 16 bits of its delay.
constexpr int kMinDelayMs = 1;
constexpr int kMaxDelayMs = 65535;

}  // namespace fw
