/*
 * Packs a bitmap's pixels into a raw deflate stream and keeps its size, depth, palette, DIB fields
 * and transparency settings beside them, so that Unpack can rebuild an equal bitmap. The
 * constructor does all the deflating. Unpack inflates into a buffer of exactly pixelBytes_ bytes,
 * gives it to a new bitmap and then restores the transparency.
 */
#include "gif/packed_bitmap.h"

#include "gif/gif_messages.h"
#include "gif/raw_deflate.h"
#include "platform/exceptions.h"

namespace fw {

PackedBitmap::PackedBitmap(const TBitmap& bitmap)
    : width_(bitmap.Width()), height_(bitmap.Height()), depth_(bitmap.GetPixelDepth()),
      palette_(bitmap.Palette()), dibFields_(bitmap.LoadedDibFields()),
      transparent_(bitmap.Transparent()), transparentMode_(bitmap.GetTransparentMode()),
      transparentColor_(transparentMode_ == TransparentMode::Fixed ? bitmap.TransparentColor()
                                                                   : clDefault),
      pixelBytes_(bitmap.IsEmpty() ? 0
                                   : static_cast<std::size_t>(bitmap.RowBytes()) *
                                         static_cast<std::size_t>(height_)) {
    // An empty bitmap keeps no deflated bytes, and Unpack then only applies the transparency
    // settings.
    if (pixelBytes_ == 0) return;
    deflated_ = DeflateRaw({bitmap.Bits(), pixelBytes_});
}

std::shared_ptr<TBitmap> PackedBitmap::Unpack() const {
    auto bitmap = std::make_shared<TBitmap>();
    if (pixelBytes_ > 0) {
        std::vector<std::uint8_t> pixels(pixelBytes_);
        if (!InflateRaw(deflated_, pixels))
            throw EInvalidGraphicOperation(gif_messages::kEncodeError);
        bitmap->Assign(width_, height_, depth_, std::move(pixels), palette_, dibFields_);
    }
    // The colour is restored only in Fixed mode, because in any other mode the constructor stored
    // clDefault.
    if (transparentMode_ == TransparentMode::Fixed) bitmap->SetTransparentColor(transparentColor_);
    if (transparent_) bitmap->SetTransparent(true);
    return bitmap;
}

std::uint64_t PackedBitmap::HeldBytes() const {
    return deflated_.size() + palette_.size() * sizeof(RGBQuad);
}

}  // namespace fw
