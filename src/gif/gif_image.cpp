/*
 * Keeps an animated GIF as a shared header record plus an ordered list of frames that this image
 * owns and that each refer back to it as host. activeFrame_ picks the frame that size, drawing,
 * palette and export work from, with a fallback or a zero result when it is out of range. CopyFrom
 * dispatches on the source's type: another GIF image shares its header and gets fresh frames,
 * while a frame or a bitmap resets the image to a single frame.
 */
#include "gif/gif_image.h"

#include <algorithm>

#include "gif/gif_messages.h"
#include "gif/gif_writer.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"

namespace fw {

TGIFImage::TGIFImage() {
    // Transparency starts on, so HasTransparency is decided by the frames' key colours alone.
    ResetImage();
    SetTransparent(true);
}

TGIFImage::~TGIFImage() {
    OnChange = nullptr;
    // Frames refer to their host: free them while the image is still whole.
    frames_.clear();
}

void TGIFImage::ResetImage() {
    // A new header, not a cleared one: images that share the old header through CopyFrom keep
    // their table and comment.
    header_ = TSharedRef<TGIFData>::Make();
    frames_.clear();
    activeFrame_ = -1;
    backdropColor_ = clNone;
    loopCount_ = 1;
    loopEnabled_ = false;
    // The screen size is not reset here; ScreenWidth and ScreenHeight hide the stale value by
    // returning 0 while the image is empty.
    revision_ = GifRevision::RevisionNone;
}

void TGIFImage::Clear() {
    ResetImage();
    NotifyChanged();
}

TGIFFrame& TGIFImage::AddFrame() {
    // The vector owns each frame through unique_ptr, so the returned reference stays valid when
    // the vector grows and lasts until frames_ is cleared.
    frames_.push_back(std::make_unique<TGIFFrame>(*this));
    return *frames_.back();
}

int32_t TGIFImage::AppendFrame(const TGraphic& graphic) {
    TGIFFrame& frame = AddFrame();
    // The frame is made active before it is filled. Example: on an empty image the first call
    // returns 0 and sets GIF87a, the second returns 1 and raises it to GIF89a.
    activeFrame_ = FrameCount() - 1;
    frame.CopyFrom(&graphic);
    if (revision_ == GifRevision::RevisionNone) revision_ = GifRevision::Revision87a;
    if (FrameCount() > 1) revision_ = GifRevision::Revision89a;
    return activeFrame_;
}

TGIFFrame* TGIFImage::FrameAt(int32_t index) const {
    if (index < 0 || index >= FrameCount()) throw EListError(index);
    return frames_[static_cast<size_t>(index)].get();
}

void TGIFImage::SetLoopEnabled(bool value) {
    if (value == loopEnabled_) return;
    loopEnabled_ = value;
    NotifyChanged();
}

void TGIFImage::SetLoopCount(uint16_t value) {
    // Clamping comes before the comparison, so setting 40000 twice stores 30000 and notifies only
    // once.
    value = std::min(value, kMaxLoopCount);
    if (value == loopCount_) return;
    loopCount_ = value;
    NotifyChanged();
}

int32_t TGIFImage::ScreenWidth() const {
    return IsEmpty() ? 0 : screenWidth_;
}
int32_t TGIFImage::ScreenHeight() const {
    return IsEmpty() ? 0 : screenHeight_;
}

void TGIFImage::UpdateScreenSize() {
    screenWidth_ = 0;
    screenHeight_ = 0;
    for (const auto& frame : frames_) {
        ExtendScreen(frame->FrameWidth() + frame->Origin().X,
                     frame->FrameHeight() + frame->Origin().Y);
    }
}

void TGIFImage::ExtendScreen(int32_t right, int32_t bottom) {
    // Only growth is applied, and the result is cut to 16 bits: a right edge of 70000 stores 4464.
    screenWidth_ = static_cast<uint16_t>(std::max<int32_t>(screenWidth_, right));
    screenHeight_ = static_cast<uint16_t>(std::max<int32_t>(screenHeight_, bottom));
}

TBitmap* TGIFImage::CurrentBitmap() const {
    if (frames_.empty()) return nullptr;
    // An active index of -1 or past the end falls back to frame 0.
    const int32_t index = (activeFrame_ >= 0 && activeFrame_ < FrameCount()) ? activeFrame_ : 0;
    return FrameAt(index)->FrameBitmap();
}

void TGIFImage::ReportProgress(ProgressStage stage, uint8_t percentDone, const std::string& msg) {
    Progress(stage, percentDone, false, TRect{}, msg);
}

ProgressCallback TGIFImage::ProgressReporter() {
    // The lambda captures this, so a callback must not outlive the image.
    return [this](ProgressStage stage, uint8_t percentDone, const std::string& msg) {
        ReportProgress(stage, percentDone, msg);
    };
}

bool TGIFImage::IsEmpty() const {
    if (frames_.empty()) return true;
    // With no active frame yet (-1) the test looks at frame 0, which counts as present with a
    // packed or cached bitmap, else only when its item holds encoded data.
    const int32_t index = std::max(activeFrame_, 0);
    if (index >= FrameCount()) return true;
    const TGIFFrame& frame = *frames_[static_cast<size_t>(index)];
    if (frame.BitmapPacked() || frame.CachedBitmap()) return false;
    return !frame.Item().HasEncodedData();
}

int32_t TGIFImage::Width() const {
    // Unlike CurrentBitmap there is no fallback to frame 0: an out-of-range active index gives 0
    // even when frames exist.
    if (IsEmpty() || activeFrame_ < 0 || activeFrame_ >= FrameCount()) return 0;
    return FrameAt(activeFrame_)->FrameBitmap()->Width();
}

int32_t TGIFImage::Height() const {
    if (IsEmpty() || activeFrame_ < 0 || activeFrame_ >= FrameCount()) return 0;
    return FrameAt(activeFrame_)->FrameBitmap()->Height();
}

void TGIFImage::SetWidth(int32_t) {
    throw EInvalidGraphicOperation(gif_messages::kCannotResize);
}
void TGIFImage::SetHeight(int32_t) {
    throw EInvalidGraphicOperation(gif_messages::kCannotResize);
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) const {
    if (activeFrame_ < 0 || activeFrame_ >= FrameCount()) return;
    FrameAt(activeFrame_)->DrawFrame(canvas, rect, HasTransparency());
}

const std::vector<RGBQuad>* TGIFImage::PaletteHandle() const {
    const TBitmap* bitmap = CurrentBitmap();
    return bitmap == nullptr ? nullptr : bitmap->PaletteHandle();
}

bool TGIFImage::HasTransparency() const {
    // A key colour on any frame counts, not only on the active one.
    if (!Transparent()) return false;
    return std::any_of(frames_.begin(), frames_.end(),
                       [](const auto& frame) { return frame->KeyColor() != clNone; });
}

bool TGIFImage::SharesDataWith(const TGraphic& other) const {
    const auto* image = dynamic_cast<const TGIFImage*>(&other);
    return image != nullptr && image->header_.Get() == header_.Get();
}

void TGIFImage::SaveToStream(TStream& stream) const {
    // The platform declares saving const, but a GIF write fills the image's encoding cache.
    WriteGif(const_cast<TGIFImage&>(*this), stream);
}

void TGIFImage::CopyFrom(const TPersistent* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    if (source == this) return;

    if (const auto* image = dynamic_cast<const TGIFImage*>(source)) {
        // The header is shared, not duplicated, so later changes to its table or comment show in
        // both images.
        header_ = image->header_;
        revision_ = image->revision_;
        backdropColor_ = image->backdropColor_;
        loopCount_ = image->loopCount_;
        loopEnabled_ = image->loopEnabled_;
        // Old frames go before new ones are built, and each new frame takes this image as host,
        // not the source.
        frames_.clear();
        activeFrame_ = -1;
        for (const auto& sourceFrame : image->frames_) {
            auto frame = std::make_unique<TGIFFrame>(*this);
            frame->CopyFrom(sourceFrame.get());
            // Both images now share one global table.
            frame->SetOwnTable(sourceFrame->OwnTable());
            frames_.push_back(std::move(frame));
        }
        screenWidth_ = image->screenWidth_;
        screenHeight_ = image->screenHeight_;
        activeFrame_ = image->activeFrame_;
        NotifyChanged();
        return;
    }

    if (const auto* sourceFrame = dynamic_cast<const TGIFFrame*>(source)) {
        if (&sourceFrame->Host() == this) {
            // One of our own frames: the reset below would free it, so copy it out first.
            TGIFImage holder;
            holder.CopyFrom(sourceFrame);
            CopyFrom(&holder);
            return;
        }
        ResetImage();
        // Only the aspect byte, table bits and global colours come from the source's host; its
        // comment and loop settings are not taken, and the header stays this image's own.
        const TGIFData& sourceHeader = sourceFrame->Host().Header();
        header_->PixelAspect = sourceHeader.PixelAspect;
        header_->TableBits = sourceHeader.TableBits;
        header_->Colors = sourceHeader.Colors;
        TGIFFrame& frame = AddFrame();
        activeFrame_ = FrameCount() - 1;
        frame.CopyFrom(sourceFrame);
        if (revision_ == GifRevision::RevisionNone) revision_ = GifRevision::Revision87a;
        NotifyChanged();
        return;
    }

    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        ResetImage();
        // AppendFrame does not notify, hence the call that follows.
        AppendFrame(*bitmap);
        NotifyChanged();
        return;
    }

    TGraphic::CopyFrom(source);
}

void TGIFImage::CopyTo(TPersistent& dest) const {
    // A GIF destination goes through the CopyFrom path above and so shares this image's header.
    if (auto* image = dynamic_cast<TGIFImage*>(&dest)) {
        image->CopyFrom(this);
        return;
    }
    if (dynamic_cast<TGraphic*>(&dest) == nullptr) {
        RaiseAssignError(ClassName(), dest.ClassName());
    }
    // An empty image clears the destination; an out-of-range active index exports frame 0's
    // bitmap; otherwise the active frame copies itself into dest.
    if (IsEmpty()) {
        dest.CopyFrom(nullptr);
    } else if (activeFrame_ < 0 || activeFrame_ >= FrameCount()) {
        dest.CopyFrom(CurrentBitmap());
    } else {
        FrameAt(activeFrame_)->CopyTo(dest);
    }
}

}  // namespace fw
