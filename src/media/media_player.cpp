/*
 * Connects VideoPlayback to a child VideoSurface: the playback's observers re-emit mode changes
 * and redraw the surface on each new picture. The surface exists only while a video is open and a
 * display is set. EnsureSurface creates it, and it is deleted on Close, on a display change and on
 * destruction.
 */
#include "media/media_player.h"

#include "media/video_surface.h"

namespace fw {

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent) {
    playback_.SetModeObserver([this](PlayerMode mode) { emit ModeChanged(mode); });
    playback_.SetPictureObserver([this](int) { ShowPicture(); });
}

TMediaPlayer::~TMediaPlayer() {
    // QPointer becomes null if the display already destroyed the surface with its children, and
    // deleting null does nothing.
    delete surface_.data();
}

void TMediaPlayer::SetDisplay(QWidget* display) {
    if (display == display_) return;
    delete surface_.data();
    display_ = display;
    if (playback_.IsOpen()) EnsureSurface();
}

void TMediaPlayer::Open() {
    Close();
    playback_.Open(fileName_.toStdString());
    // This is set before EnsureSurface, which places the surface here: the video's own size at the
    // origin.
    displayRect_ = QRect(QPoint(0, 0), playback_.FrameSize());
    EnsureSurface();
}

void TMediaPlayer::Close() {
    delete surface_.data();
    displayRect_ = QRect();
    playback_.Close();
}

void TMediaPlayer::SetDisplayRect(const QRect& rect) {
    if (!playback_.IsOpen()) return;
    displayRect_ = rect;
    if (surface_) surface_->setGeometry(rect);
}

void TMediaPlayer::ShowPicture() {
    if (surface_) surface_->SetPicture(playback_.CurrentFrame());
    emit FramePresented(playback_.Position());
}

void TMediaPlayer::EnsureSurface() {
    if (!display_ || surface_) return;
    surface_ = new VideoSurface(display_);
    surface_->setGeometry(displayRect_);
    surface_->SetPicture(playback_.CurrentFrame());
    surface_->show();
}

}  // namespace fw
