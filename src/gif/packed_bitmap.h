#pragma once
// A frame's bitmap kept deflated at its own depth while a recording holds it: a movie's frames
// shrink to a few percent, and the bitmap comes back exactly as it was (size, depth, palette,
// pixels, transparency), so whatever is made of it later is the same.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"

namespace fw {

class PackedBitmap {
public:
    // Raises std::bad_alloc when memory runs out.
    explicit PackedBitmap(const TBitmap& bitmap);

    // A new bitmap equal to the one packed. Raises EInvalidGraphicOperation when the packed
    // pixels do not inflate to their size.
    std::shared_ptr<TBitmap> Unpack() const;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Bytes held: the deflated pixels and the palette.
    std::uint64_t HeldBytes() const;

private:
    std::int32_t width_;
    std::int32_t height_;
    PixelDepth depth_;
    std::vector<RGBQuad> palette_;
    TBitmap::DibFields dibFields_;
    bool transparent_;
    TransparentMode transparentMode_;
    TColor transparentColor_;
    std::size_t pixelBytes_;
    std::vector<std::uint8_t> deflated_;
};

}  // namespace fw
