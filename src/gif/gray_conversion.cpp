// Turning frames and images into gray levels.

#include "gif/gray_conversion.h"

#include <algorithm>
#include <memory>

#include "codec/bitmap_conversion.h"
#include "gif/color_tables.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_writer.h"
#include "platform/exceptions.h"

namespace fw {
namespace {

uint8_t GrayLevel(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint8_t>((77u * red + 150u * green + 29u * blue) >> 8);
}

}  // namespace

TColor GrayOf(TColor color) {
    // A system colour names a colour; its stored bytes are only an index.
    const TColor rgb = ColorToRGB(color);
    const uint8_t g = GrayLevel(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return RGB(g, g, g);
}

void GrayTable(RgbTable& table) {
    const int32_t count = std::clamp<int32_t>(table.Count, 0, 256);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = table.Entries[i];
        const uint8_t g = GrayLevel(entry[0], entry[1], entry[2]);
        entry[0] = entry[1] = entry[2] = g;
    }
}

void TGIFFrame::MakeGrayscale(bool force) {
    if (isGray_ || (!cachedBitmap_ && !packed_ && !item_->Encoded)) return;
    // A packed frame stays packed, in its gray levels.
    const bool packed = BitmapPacked();

    if (item_->Encoded && item_->Colors.Count > 0) {
        // Already encoded: keep the LZW data, give it a gray table and decode the bitmap anew.
        SetCachedBitmap(nullptr);
        const int32_t index = FindColorIndex(item_->Colors, keyColor_);
        GrayTable(item_->Colors);
        keyColor_ = index >= 0 ? EntryColor(item_->Colors, index) : clNone;
        isGray_ = true;
        try {
            FrameBitmap();
            if (packed) PackBitmap();
        } catch (const EAbort&) {
            // A cancelled decode leaves the frame gray without a bitmap until it is next asked for.
        }
        return;
    }

    const std::unique_ptr<TMemoryStream> bmp =
        ConvertBitmapDepth(*FrameBitmap(), PixelDepth::Bits8, ReductionMethod::GrayLevels);
    RenewItem();
    if (force) StoreDib(*this, *bmp);
    isGray_ = true;
    if (keyColor_ != clNone) keyColor_ = GrayOf(keyColor_);
    auto gray = std::make_shared<TBitmap>();
    bmp->SetPosition(0);
    gray->LoadFromStream(*bmp);
    SetCachedBitmap(std::move(gray));
    if (packed) PackBitmap();
}

void TGIFImage::MakeGrayscale(bool force) {
    if (FrameCount() == 0) throw EInvalidGraphicOperation(gif_messages::kNoData);
    for (const auto& frame : frames_) frame->MakeGrayscale(force);

    // The global table is the table of frames written without their own: it turns gray with them.
    RgbTable& global = header_->Colors;
    if (global.Count > 0) {
        const int32_t index = FindColorIndex(global, backdropColor_);
        GrayTable(global);
        if (backdropColor_ != clNone)
            backdropColor_ = index >= 0 ? EntryColor(global, index) : GrayOf(backdropColor_);
    } else if (backdropColor_ != clNone) {
        backdropColor_ = GrayOf(backdropColor_);
    }
    SetPaletteModified(true);
    NotifyChanged();
}

}  // namespace fw
