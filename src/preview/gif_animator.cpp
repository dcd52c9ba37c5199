/*
 * Plays a GIF in a widget. SetImage copies the source into image_, timer ticks advance
 * frameIndex_, and each paint asks composer_ for that frame's picture and draws it centred,
 * stretched or at the corner. Changes to image_ reach ImageChanged through its OnChange callback,
 * which resets the composer and brings the index back in range. After each change, ArmTimer
 * decides whether the timer runs, using the showing frame's delay.
 */
#include "preview/gif_animator.h"

#include <QPainter>

#include <algorithm>

namespace fw {

TGIFAnimator::TGIFAnimator(QWidget* parent) : QWidget(parent) {
    // Nothing is painted where the picture is transparent or absent: the parent shows through.
    setAutoFillBackground(false);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TGIFAnimator::Tick);
    image_.OnChange = [this](TGraphic&) { ImageChanged(); };
}

TGIFAnimator::~TGIFAnimator() {
    // Cleared so that no change notice from image_ during teardown can reach ImageChanged and
    // members already being destroyed.
    image_.OnChange = nullptr;
}

void TGIFAnimator::SetImage(const TGIFImage* source) {
    // CopyFrom may fire OnChange partway through the copy; copying_ makes ImageChanged ignore
    // those notices, and SetImage does its own reset once the copy is whole.
    copying_ = true;
    try {
        image_.CopyFrom(source);
    } catch (...) {
        copying_ = false;
        // A failed copy can leave image_ partly changed, so the normal change handling runs before
        // the exception goes on.
        ImageChanged();
        throw;
    }
    copying_ = false;
    composer_.Reset();
    const int32_t count = image_.FrameCount();
    frameIndex_ = count == 0 ? -1 : std::clamp(image_.ActiveFrame(), 0, count - 1);
    if (frameIndex_ >= 0 && count >= 2) timer_.setInterval(FrameDelay(frameIndex_));
    ArmTimer();
    update();
}

void TGIFAnimator::ImageChanged() {
    if (copying_) return;
    // The copy changed under us (emptied, or its records rewritten): compose afresh.
    composer_.Reset();
    const int32_t count = image_.FrameCount();
    // An index past a shrunk image falls back to frame 0, or to -1 when no frames remain.
    if (frameIndex_ >= count) frameIndex_ = count == 0 ? -1 : 0;
    ArmTimer();
    update();
}

void TGIFAnimator::SetFrameIndex(int32_t index) {
    if (index == frameIndex_ || index < 0 || index >= image_.FrameCount()) return;
    ShowFrame(index);
}

void TGIFAnimator::ShowFrame(int32_t index) {
    frameIndex_ = index;
    if (image_.FrameCount() >= 2)
        timer_.setInterval(FrameDelay(index));  // restarts the wait when the timer runs
    update();
}

void TGIFAnimator::SetAnimate(bool value) {
    animate_ = value;
    ArmTimer();
    if (!value) update();
}

void TGIFAnimator::ArmTimer() {
    if (animate_ && image_.FrameCount() >= 2 && frameIndex_ >= 0)
        timer_.start(FrameDelay(frameIndex_));
    else
        timer_.stop();
}

int TGIFAnimator::FrameDelay(int32_t index) const {
    if (image_.FrameCount() < 2 || index < 0 || index >= image_.FrameCount()) return 0;
    // For example, a stored delay of 0 plays at 50 ms and one of 20000 plays at 10000 ms.
    return std::clamp(static_cast<int>(image_.FrameAt(index)->DelayMs()), kMinDelayMs, kMaxDelayMs);
}

void TGIFAnimator::Tick() {
    const int32_t count = image_.FrameCount();
    if (!animate_ || count < 2 || parentWidget() == nullptr) return;
    const int32_t next = frameIndex_ + 1 >= count ? 0 : frameIndex_ + 1;
    ShowFrame(next);
    // Without Loop, playback stops with frame 0 showing, after the last frame's delay has run out.
    if (next == 0 && !loop_) SetAnimate(false);
}

void TGIFAnimator::SetCenter(bool value) {
    center_ = value;
    update();
}

void TGIFAnimator::SetStretch(bool value) {
    stretch_ = value;
    update();
}

void TGIFAnimator::SetTransparent(bool value) {
    transparent_ = value;
    update();
}

const QImage& TGIFAnimator::Picture() {
    return composer_.Compose(image_, frameIndex_, transparent_);
}

QPoint TGIFAnimator::PictureOrigin(const QSize& picture) const {
    if (!center_) return {0, 0};
    // Integer division rounds toward zero: a picture larger than the widget is cut equally.
    return {(width() - picture.width()) / 2, (height() - picture.height()) / 2};
}

void TGIFAnimator::paintEvent(QPaintEvent*) {
    const QImage& picture = Picture();
    if (picture.isNull()) return;
    QPainter painter(this);
    if (stretch_)
        painter.drawImage(rect(), picture);
    else
        painter.drawImage(PictureOrigin(picture.size()), picture);
}

}  // namespace fw
