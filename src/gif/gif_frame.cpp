/*
 * Implements TGIFFrame, whose picture lives in a cached platform bitmap, in a packed copy that
 * CachedBitmap inflates on demand, or in the item's LZW data, which FrameBitmap decodes when
 * neither holds an image. SetCachedBitmap and PackBitmap move the picture between the first two.
 * The delay and key colour setters tell the host, and CopyFrom takes frames, images and other
 * graphics before updating the host's screen size.
 */
#include "gif/gif_frame.h"

#include <vector>

#include "gif/gif_image.h"
#include "gif/packed_bitmap.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace fw {

TGIFFrame::TGIFFrame(TGIFImage& host) : host_(host) {
    // ResetFrame renews the item, so each new frame starts with an item of its own.
    ResetFrame();
}

TGIFFrame::~TGIFFrame() = default;

void TGIFFrame::ResetFrame() {
    RenewItem();
    origin_ = TPoint{};
    damaged_ = false;
    isGray_ = false;
    keyColor_ = clNone;
    delayMs_ = 0;
    disposal_ = 0;
    ownTable_ = false;
}

void TGIFFrame::RenewItem() {
    item_ = TSharedRef<TGIFItem>::Make();
}

const std::shared_ptr<TBitmap>& TGIFFrame::CachedBitmap() const {
    // Inflates only when no bitmap is cached; the inflated one stays until PackBitmap or
    // ReleaseInflated drops it.
    if (packed_ && !cachedBitmap_) cachedBitmap_ = packed_->Unpack();
    return cachedBitmap_;
}

void TGIFFrame::SetCachedBitmap(std::shared_ptr<TBitmap> bitmap) {
    // The packed copy goes first, so it never sits beside a newer picture.
    packed_.reset();
    cachedBitmap_ = std::move(bitmap);
}

void TGIFFrame::PackBitmap() {
    if (!packed_) {
        // An empty or missing bitmap is not packed and stays as it is.
        if (!cachedBitmap_ || cachedBitmap_->IsEmpty()) return;
        packed_ = std::make_shared<const PackedBitmap>(*cachedBitmap_);
    }
    // Reset only after make_shared has succeeded, which is how a failure leaves the frame as it
    // was.
    cachedBitmap_.reset();
}

std::uint64_t TGIFFrame::HeldBytes() const {
    std::uint64_t bytes = packed_ ? packed_->HeldBytes() : 0;
    // An inflated bitmap counts beside its packed copy: 1000 packed bytes plus 400 rows of 1600
    // bytes give 641000.
    if (cachedBitmap_ && !cachedBitmap_->IsEmpty())
        bytes += std::uint64_t{cachedBitmap_->RowBytes()} *
                 static_cast<std::uint64_t>(cachedBitmap_->Height());
    return bytes;
}

TBitmap* TGIFFrame::FrameBitmap() const {
    CachedBitmap();
    if (cachedBitmap_ && !cachedBitmap_->IsEmpty()) return cachedBitmap_.get();
    cachedBitmap_ = std::make_shared<TBitmap>();
    if (item_->Encoded) {
        TMemoryStream dib;
        DecodeToDib(dib);
        // Load into a separate bitmap so that a failure leaves the cached one empty.
        auto decoded = std::make_shared<TBitmap>();
        decoded->LoadFromStream(dib);
        // Monochrome bitmaps keep their depth; any other is converted to device format.
        if (!decoded->Monochrome()) decoded->ConvertToDeviceFormat();
        cachedBitmap_ = std::move(decoded);
    }
    return cachedBitmap_.get();
}

std::shared_ptr<TBitmap> TGIFFrame::FrameBitmapShared() const {
    FrameBitmap();
    return cachedBitmap_;
}

int32_t TGIFFrame::FrameWidth() const {
    // A packed copy answers without being inflated, and a frame with nothing to decode answers 0
    // without creating a bitmap.
    if (packed_) return packed_->Width();
    if (!cachedBitmap_ && !item_->Encoded) return 0;
    return FrameBitmap()->Width();
}

int32_t TGIFFrame::FrameHeight() const {
    if (packed_) return packed_->Height();
    if (!cachedBitmap_ && !item_->Encoded) return 0;
    return FrameBitmap()->Height();
}

void TGIFFrame::SetDelayMs(uint16_t value) {
    // An unchanged value neither notifies the host nor touches the revision; going back to 0
    // leaves the image GIF89a.
    if (value == delayMs_) return;
    delayMs_ = value;
    if (value != 0) host_.SetRevision(GifRevision::Revision89a);
    host_.NotifyChanged();
}

void TGIFFrame::SetKeyColor(TColor value) {
    if (value == keyColor_) return;
    keyColor_ = value;
    if (value != clNone) host_.SetRevision(GifRevision::Revision89a);
    host_.NotifyChanged();
}

std::vector<std::string>* TGIFFrame::RemarkLines(bool create) {
    // FindBlock gives the last comment block, and a new one is appended at the end, so later calls
    // find that same block.
    TExtension* note = FindBlock(blocks_, ExtensionKind::NoteBlock);
    if (note == nullptr) {
        if (!create) return nullptr;
        blocks_.push_back(std::make_unique<TExtension>(ExtensionKind::NoteBlock));
        note = blocks_.back().get();
    }
    if (!note->Lines) {
        if (!create) return nullptr;
        note->Lines.emplace();
    }
    return &*note->Lines;
}

const std::vector<std::string>* TGIFFrame::RemarkLines() const {
    const TExtension* note = FindBlock(blocks_, ExtensionKind::NoteBlock);
    return (note != nullptr && note->Lines) ? &*note->Lines : nullptr;
}

void TGIFFrame::CopyFrom(const TPersistent* source) {
    if (const auto* image = dynamic_cast<const TGIFImage*>(source)) {
        // An image stands for its active frame, or for frame 0 when ActiveFrame is negative; an
        // empty image counts as null.
        if (image->FrameCount() == 0) {
            source = nullptr;
        } else {
            source = image->FrameAt(image->ActiveFrame() < 0 ? 0 : image->ActiveFrame());
        }
    }

    if (source == nullptr) {
        ResetFrame();
        SetCachedBitmap(nullptr);
    } else if (const auto* frame = dynamic_cast<const TGIFFrame*>(source)) {
        if (frame != this) {
            // The item is shared rather than copied, so both frames refer to the same encoded data
            // and colour table.
            item_ = frame->item_;
            // A frame from another image is written with its item's own table rather than with
            // this image's global one.
            ownTable_ = &frame->host_ == &host_ ? frame->ownTable_ : true;
            origin_ = frame->origin_;
            // The packed copy is never changed, so it is shared; a plain bitmap goes into a new
            // TBitmap through CopyFrom.
            if (frame->packed_) {
                packed_ = frame->packed_;
                cachedBitmap_.reset();
            } else if (frame->cachedBitmap_) {
                auto copy = std::make_shared<TBitmap>();
                copy->CopyFrom(frame->cachedBitmap_.get());
                SetCachedBitmap(std::move(copy));
            }
            keyColor_ = frame->keyColor_;
            delayMs_ = frame->delayMs_;
            disposal_ = frame->disposal_;
            isGray_ = frame->isGray_;
            damaged_ = frame->damaged_;
            const std::vector<std::string>* lines = frame->RemarkLines();
            // Comment lines are copied only when there are some; no other extension block is
            // copied.
            if (lines != nullptr && !lines->empty()) {
                std::vector<std::string> copied = *lines;
                *RemarkLines(true) = std::move(copied);
            }
        }
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        if (graphic->IsEmpty()) {
            ResetFrame();
            SetCachedBitmap(nullptr);
        } else {
            ResetFrame();
            auto bitmap = std::make_shared<TBitmap>();
            try {
                // A platform bitmap is shared (pixels, depth and so its monochrome flag).
                bitmap->CopyFrom(graphic);
            } catch (const std::exception&) {
                // A graphic that cannot copy itself into a bitmap is drawn into one instead.
                bitmap = std::make_shared<TBitmap>();
                bitmap->Canvas().Brush.Color = clFuchsia;
                bitmap->SetSize(graphic->Width(), graphic->Height());
                bitmap->Canvas().FillRect(Rect(0, 0, graphic->Width(), graphic->Height()));
                bitmap->Canvas().Draw(0, 0, *graphic);
            }
            if (graphic->Transparent()) {
                if (const auto* sourceBitmap = dynamic_cast<const TBitmap*>(graphic)) {
                    keyColor_ = sourceBitmap->TransparentColor();
                } else {
                    // Any other transparent graphic is keyed on the canvas colour nearest the
                    // brush colour, which is fuchsia after the fallback fill, so the unpainted
                    // background is left out when drawn with the key.
                    keyColor_ =
                        bitmap->Canvas().NearestColor(ColorToRGB(bitmap->Canvas().Brush.Color));
                }
            }
            SetCachedBitmap(std::move(bitmap));
        }
    } else {
        RaiseAssignError(source->ClassName(), ClassName());
    }
    // Reached after every branch that does not raise.
    host_.UpdateScreenSize();
}

void TGIFFrame::CopyTo(TPersistent& dest) const {
    // Frames and images do the copy through their own CopyFrom.
    if (dynamic_cast<TGIFFrame*>(&dest) != nullptr || dynamic_cast<TGIFImage*>(&dest) != nullptr) {
        dest.CopyFrom(this);
        return;
    }
    if (dynamic_cast<TGraphic*>(&dest) == nullptr) {
        RaiseAssignError(ClassName(), dest.ClassName());
    }
    dest.CopyFrom(FrameBitmap());
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest); bitmap != nullptr && keyColor_ != clNone) {
        // The key is first mapped to the nearest colour of the bitmap's canvas, then becomes its
        // transparent colour.
        bitmap->SetTransparentColor(bitmap->Canvas().NearestColor(ColorToRGB(keyColor_)));
        bitmap->SetTransparent(true);
    }
}

void TGIFFrame::DrawFrame(TCanvas& canvas, const TRect& rect, bool useKey) const {
    const TBitmap* bitmap = FrameBitmap();
    // An empty picture draws nothing; otherwise the whole bitmap is stretched into rect.
    if (bitmap->IsEmpty()) return;
    const TRect whole = Rect(0, 0, bitmap->Width(), bitmap->Height());
    if (useKey && keyColor_ != clNone) {
        canvas.StretchDrawTransparent(rect, *bitmap, whole, keyColor_);
    } else {
        canvas.StretchDrawBitmap(rect, *bitmap, whole);
    }
}

}  // namespace fw
