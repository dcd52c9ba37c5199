#pragma once
// TGIFAnimator: a widget that plays an animated GIF. It keeps its own copy of the image (sharing
// the source's records), shows one composed frame at a time and steps through the frames on a
// timer whose interval is the showing frame's delay.

#include "gif/gif_image.h"
#include "preview/frame_composer.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace fw {

class TGIFAnimator : public QWidget {
    Q_OBJECT

public:
    // Frame delays are played within these limits, in milliseconds.
    static constexpr int kMinDelayMs = 50;
    static constexpr int kMaxDelayMs = 10000;

    explicit TGIFAnimator(QWidget* parent = nullptr);
    ~TGIFAnimator() override;

    // The animator's own copy of the image. Changing it (Clear, say) is seen at once.
    TGIFImage& Image() { return image_; }
    const TGIFImage& Image() const { return image_; }
    // Takes a copy of source (null empties the copy) and shows the source's active frame.
    // Later changes to source do not reach the animator.
    void SetImage(const TGIFImage* source);

    // The frame showing; -1 when the image has no frames.
    int32_t FrameIndex() const { return frameIndex_; }
    // Shows that frame and makes its delay the timer's next interval. The current index, a
    // negative one or one not below the frame count does nothing.
    void SetFrameIndex(int32_t index);

    // True while the animation runs. Starting arms the timer; stopping halts it and redraws the
    // frame showing.
    bool Animate() const { return animate_; }
    void SetAnimate(bool value);

    // Read when playback wraps from the last frame to the first: false stops it there.
    bool Loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }

    // Picture centred in the widget (otherwise at the top left corner).
    bool Center() const { return center_; }
    void SetCenter(bool value);
    // Picture scaled to the widget (otherwise drawn at its own size).
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    // Key colours of frames let what is behind the widget show through.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // How long frame index is shown while playing: its DelayMs within the limits above; 0 when
    // the image has fewer than 2 frames or the index is outside them.
    int FrameDelay(int32_t index) const;
    // The interval the timer waits before the next tick, and whether it is waiting.
    int TimerInterval() const { return timer_.interval(); }
    bool TimerActive() const { return timer_.isActive(); }

    // One timer tick: the next frame, wrapping to the first (where Loop false stops playback).
    // Does nothing while not animating, with fewer than 2 frames, or without a parent window.
    void Tick();

    // The composed picture of the frame showing (null when nothing is shown).
    const QImage& Picture();
    // Where the picture's top left corner lies in the widget when drawn at its own size.
    QPoint PictureOrigin(const QSize& picture) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowFrame(int32_t index);
    void ArmTimer();
    void ImageChanged();

    TGIFImage image_;
    TFrameComposer composer_;
    QTimer timer_;
    int32_t frameIndex_ = -1;
    bool animate_ = false;
    bool loop_ = true;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = true;
    bool copying_ = false;
};

}  // namespace fw
