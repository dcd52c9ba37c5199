/*
 * Composes the picture a GIF shows at a frame by drawing its frames in order onto picture_,
 * applying each earlier frame's disposal before the next one is drawn. Compose restarts through
 * Start when the image changes, the key setting changes, a backward step is asked for or the held
 * picture is null. Otherwise it only draws the frames after shown_. DrawFrame records each drawn
 * frame's rectangle and disposal so that DisposePrevious can undo that frame on the following
 * step.
 */
#include "preview/frame_composer.h"

#include "preview/frame_image.h"

#include <QPainter>

#include <algorithm>
#include <exception>

namespace fw {

namespace {

// The logical screen, widened to every frame's right and bottom edge: the stored screen size can
// lag behind origins changed after the frames were added.
QSize PictureSize(const TGIFImage& image) {
    int32_t width = image.ScreenWidth();
    int32_t height = image.ScreenHeight();
    for (int32_t i = 0; i < image.FrameCount(); ++i) {
        const TGIFFrame& frame = *image.FrameAt(i);
        try {
            width = std::max(width, frame.Origin().X + frame.FrameWidth());
            height = std::max(height, frame.Origin().Y + frame.FrameHeight());
        } catch (const std::exception&) {
            // A frame whose data cannot be decoded adds nothing to the picture.
        }
    }
    // Each side is kept within 0..65535, the range of a GIF's 16-bit screen size fields.
    return {std::clamp(width, 0, 0xFFFF), std::clamp(height, 0, 0xFFFF)};
}

}  // namespace

void TFrameComposer::Reset() {
    picture_ = QImage();
    saved_ = QImage();
    lastRect_ = QRect();
    lastDisposal_ = 0;
    shown_ = -1;
    image_ = nullptr;
}

const QImage& TFrameComposer::Compose(const TGIFImage& image, int32_t index, bool useKey) {
    if (index < 0 || index >= image.FrameCount()) {
        Reset();
        return picture_;
    }
    // Example: with shown_ at 2 and index 5 on the same image, frames 3, 4 and 5 are drawn on the
    // held picture; index 1 instead restarts from frame 0.
    if (image_ != &image || useKey != useKey_ || index < shown_ || picture_.isNull())
        Start(image, useKey);
    for (int32_t i = shown_ + 1; i <= index; ++i) {
        DisposePrevious();
        DrawFrame(image, i, useKey);
        shown_ = i;
    }
    return picture_;
}

void TFrameComposer::Start(const TGIFImage& image, bool useKey) {
    Reset();
    image_ = &image;
    useKey_ = useKey;
    const TColor backdrop = image.BackdropColor();
    if (!useKey && backdrop != clNone) {
        const TColor rgb = ColorToRGB(backdrop);
        background_ = qRgb(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>((rgb >> 16) & 0xFF));
    } else {
        background_ = 0;
    }
    const QSize size = PictureSize(image);
    // The picture is at least 1 by 1, so it is not null after Start and Compose does not restart
    // on every call.
    picture_ = QImage(std::max(size.width(), 1), std::max(size.height(), 1),
                      QImage::Format_ARGB32_Premultiplied);
    picture_.fill(background_);
}

void TFrameComposer::DisposePrevious() {
    if (shown_ < 0) return;
    QPainter painter(&picture_);
    // Source mode replaces pixels, alpha included, so restoring a transparent background clears
    // the area instead of blending over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (lastDisposal_ == 2)
        painter.fillRect(lastRect_, QColor::fromRgba(background_));
    else if (lastDisposal_ == 3 && !saved_.isNull())
        painter.drawImage(lastRect_.topLeft(), saved_);
    saved_ = QImage();
}

void TFrameComposer::DrawFrame(const TGIFImage& image, int32_t index, bool useKey) {
    const TGIFFrame& frame = *image.FrameAt(index);
    QImage picture;
    try {
        picture = FrameToImage(*frame.FrameBitmap(), useKey ? frame.KeyColor() : clNone);
        // A long recording is shown without being held whole.
        frame.ReleaseInflated();
    } catch (const std::exception&) {
        // Undecodable data draws nothing; the rest of the animation still plays.
    }
    const QPoint origin(frame.Origin().X, frame.Origin().Y);
    // A frame that failed to decode leaves an empty rectangle, so its later disposal restores
    // nothing.
    lastRect_ = QRect(origin, picture.size());
    lastDisposal_ = frame.Disposal();
    // The area is copied before the frame is drawn over it.
    if (lastDisposal_ == 3) saved_ = picture_.copy(lastRect_);
    if (picture.isNull()) return;
    QPainter painter(&picture_);
    painter.drawImage(origin, picture);
}

}  // namespace fw
