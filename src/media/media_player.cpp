#include "media/media_player.h"

#include "media/media_error.h"
#include "media/video_surface.h"

#include <algorithm>

namespace fw {

namespace {
// How often the wall clock is looked at while playing: well under one frame of any common rate.
constexpr int kTickMs = 5;
// The picture follows the sound's clock, but never falls further behind the wall clock than this
// (a device that stalls must not freeze the picture).
constexpr std::int64_t kMaxSoundLagMs = 500;

std::int64_t MsToFrames(std::int64_t ms) {
    return ms * audio::kRate / 1000;
}
std::int64_t FramesToMs(std::int64_t frames) {
    return frames * 1000 / audio::kRate;
}
}  // namespace

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &TMediaPlayer::OnTick);
}

TMediaPlayer::~TMediaPlayer() {
    delete surface_.data();
}

void TMediaPlayer::SetDisplay(QWidget* display) {
    if (display == display_) return;
    delete surface_.data();
    display_ = display;
    if (decoder_) EnsureSurface();
}

void TMediaPlayer::Open() {
    Close();
    if (fileName_.isEmpty()) throw MediaError("Cannot open video file \"\": no file name given");
    decoder_ = std::make_unique<VideoDecoder>(fileName_.toStdString());
    // The decoder always holds at least one picture once it is constructed.
    DecodedFrame first = decoder_->Next().value();
    current_ = std::move(first.image);
    currentTimeMs_ = first.timeMs;
    endMs_ = decoder_->LengthMs();
    upcoming_ = decoder_->Next();
    NoteEnd();
    audioDecoder_ = AudioDecoder::Open(fileName_.toStdString());
    audio_.SetSource(audioDecoder_.get());
    position_ = 0;
    displayRect_ = QRect(QPoint(0, 0), decoder_->FrameSize());
    EnsureSurface();
    SetMode(PlayerMode::ModeStopped);
}

void TMediaPlayer::Close() {
    StopClock();
    audio_.SetSource(nullptr);
    audioDecoder_.reset();
    delete surface_.data();
    decoder_.reset();
    upcoming_.reset();
    current_ = QImage();
    currentTimeMs_ = 0;
    endMs_ = 0;
    position_ = 0;
    displayRect_ = QRect();
    SetMode(PlayerMode::ModeNotReady);
}

void TMediaPlayer::Play() {
    RequireOpen("play");
    if (mode_ == PlayerMode::ModePlaying) return;
    if (position_ >= endMs_) {
        if (!autoRewind_) {
            SetMode(PlayerMode::ModeStopped);
            return;
        }
        SetPosition(0);
    }
    SetMode(PlayerMode::ModePlaying);
    StartClock();
    StartSound();
}

void TMediaPlayer::Stop() {
    RequireOpen("stop");
    if (mode_ == PlayerMode::ModePlaying) OnTick();  // catch up with the wall clock before halting
    StopClock();
    audio_.Stop();
    SetMode(PlayerMode::ModeStopped);
}

void TMediaPlayer::Pause() {
    RequireOpen("pause");
    if (mode_ != PlayerMode::ModePlaying) return;
    OnTick();
    StopClock();
    audio_.Pause();
    if (mode_ == PlayerMode::ModePlaying) SetMode(PlayerMode::ModePaused);
}

void TMediaPlayer::SetPosition(int ms) {
    RequireOpen("seek");
    std::int64_t target = std::clamp<std::int64_t>(ms, 0, endMs_);
    decoder_->Seek(target);
    if (auto shown = decoder_->Next()) {
        current_ = std::move(shown->image);
        currentTimeMs_ = shown->timeMs;
    }
    upcoming_ = decoder_->Next();
    NoteEnd();
    position_ = std::min(target, endMs_);
    ShowPicture();
    if (mode_ == PlayerMode::ModePlaying && !externalClock_) {
        clockBase_ = position_;
        clock_.start();
    }
    if (mode_ == PlayerMode::ModePlaying) StartSound();
}

int TMediaPlayer::Position() const {
    return static_cast<int>(position_);
}

int TMediaPlayer::Length() const {
    return static_cast<int>(endMs_);
}

void TMediaPlayer::SetDisplayRect(const QRect& rect) {
    if (!decoder_) return;
    displayRect_ = rect;
    if (surface_) surface_->setGeometry(rect);
}

void TMediaPlayer::SetExternalClock(bool on) {
    if (on == externalClock_) return;
    if (mode_ == PlayerMode::ModePlaying && on) OnTick();
    StopClock();
    externalClock_ = on;
    audio_.SetExternalClock(on);
    if (mode_ == PlayerMode::ModePlaying) StartClock();
}

int TMediaPlayer::AdvanceBy(int ms) {
    if (mode_ != PlayerMode::ModePlaying || ms < 0) return 0;
    const std::int64_t soundTo = position_ + ms;
    const int presented = AdvanceTo(soundTo);
    // The sound runs to the time given even where the picture ends a little before it.
    audio_.AdvanceTo(MsToFrames(std::min(soundTo, endMs_)));
    if (mode_ != PlayerMode::ModePlaying) audio_.Stop();
    return presented;
}

QSize TMediaPlayer::FrameSize() const {
    return decoder_ ? decoder_->FrameSize() : QSize();
}

double TMediaPlayer::FrameRate() const {
    return decoder_ ? decoder_->FrameRate() : 0.0;
}

void TMediaPlayer::RequireOpen(const char* operation) const {
    if (!decoder_) throw MediaError(std::string("Cannot ") + operation + ": no video is open");
}

void TMediaPlayer::SetMode(PlayerMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    emit ModeChanged(mode);
}

void TMediaPlayer::StartClock() {
    if (externalClock_) return;
    clockBase_ = position_;
    clock_.start();
    timer_.start();
}

void TMediaPlayer::StopClock() {
    timer_.stop();
}

void TMediaPlayer::StartSound() {
    audio_.Play(MsToFrames(position_));
}

void TMediaPlayer::OnTick() {
    if (mode_ != PlayerMode::ModePlaying || externalClock_ || !clock_.isValid()) return;
    const std::int64_t wall = clockBase_ + clock_.elapsed();
    if (const auto sound = audio_.Clock()) {
        AdvanceTo(std::max(FramesToMs(*sound), wall - kMaxSoundLagMs));
    } else {
        AdvanceTo(wall);
        audio_.AdvanceTo(MsToFrames(position_));
    }
    if (mode_ != PlayerMode::ModePlaying) audio_.Stop();
}

int TMediaPlayer::AdvanceTo(std::int64_t timeMs) {
    int presented = 0;
    while (upcoming_ && upcoming_->timeMs <= std::min(timeMs, endMs_)) {
        current_ = std::move(upcoming_->image);
        currentTimeMs_ = upcoming_->timeMs;
        upcoming_ = decoder_->Next();
        ++presented;
        NoteEnd();
    }
    const std::int64_t length = endMs_;
    timeMs = std::min(timeMs, length);
    position_ = std::max(position_, timeMs);
    if (presented > 0) ShowPicture();
    if (position_ >= length) {
        StopClock();
        SetMode(PlayerMode::ModeStopped);
    }
    return presented;
}

void TMediaPlayer::NoteEnd() {
    // A damaged header may promise far more than the file holds: once the pictures run out, the
    // video ends one picture after the last, and the length shrinks to that.
    if (!upcoming_) endMs_ = std::min(endMs_, currentTimeMs_ + decoder_->FrameDurationMs());
}

void TMediaPlayer::ShowPicture() {
    if (surface_) surface_->SetPicture(current_);
    emit FramePresented(static_cast<int>(position_));
}

void TMediaPlayer::EnsureSurface() {
    if (!display_ || surface_) return;
    surface_ = new VideoSurface(display_);
    surface_->setGeometry(displayRect_);
    surface_->SetPicture(current_);
    surface_->show();
}

}  // namespace fw
