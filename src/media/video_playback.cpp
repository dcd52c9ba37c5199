#include "media/video_playback.h"

#include "media/media_error.h"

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

VideoPlayback::VideoPlayback() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { OnTick(); });
}

VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::Open(const std::string& fileName) {
    Close();
    if (fileName.empty()) throw MediaError("Cannot open video file \"\": no file name given");
    decoder_ = std::make_unique<VideoDecoder>(fileName);
    // The decoder always holds at least one picture once it is constructed.
    DecodedFrame first = decoder_->Next().value();
    current_ = std::move(first.image);
    currentTimeMs_ = first.timeMs;
    endMs_ = decoder_->LengthMs();
    upcoming_ = decoder_->Next();
    NoteEnd();
    audioDecoder_ = AudioDecoder::Open(fileName);
    audio_.SetSource(audioDecoder_.get());
    position_ = 0;
    SetMode(PlayerMode::ModeStopped);
}

void VideoPlayback::Close() {
    StopClock();
    audio_.SetSource(nullptr);
    audioDecoder_.reset();
    decoder_.reset();
    upcoming_.reset();
    current_ = QImage();
    currentTimeMs_ = 0;
    endMs_ = 0;
    position_ = 0;
    SetMode(PlayerMode::ModeNotReady);
}

void VideoPlayback::Play() {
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

void VideoPlayback::Stop() {
    RequireOpen("stop");
    if (mode_ == PlayerMode::ModePlaying) OnTick();  // catch up with the wall clock before halting
    StopClock();
    audio_.Stop();
    SetMode(PlayerMode::ModeStopped);
}

void VideoPlayback::Pause() {
    RequireOpen("pause");
    if (mode_ != PlayerMode::ModePlaying) return;
    OnTick();
    StopClock();
    audio_.Pause();
    if (mode_ == PlayerMode::ModePlaying) SetMode(PlayerMode::ModePaused);
}

void VideoPlayback::SetPosition(int ms) {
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

int VideoPlayback::Position() const {
    return static_cast<int>(position_);
}

int VideoPlayback::Length() const {
    return static_cast<int>(endMs_);
}

void VideoPlayback::SetExternalClock(bool on) {
    if (on == externalClock_) return;
    if (mode_ == PlayerMode::ModePlaying && on) OnTick();
    StopClock();
    externalClock_ = on;
    audio_.SetExternalClock(on);
    if (mode_ == PlayerMode::ModePlaying) StartClock();
}

int VideoPlayback::AdvanceBy(int ms) {
    if (mode_ != PlayerMode::ModePlaying || ms < 0) return 0;
    const std::int64_t soundTo = position_ + ms;
    const int presented = AdvanceTo(soundTo);
    // The sound runs to the time given even where the picture ends a little before it.
    audio_.AdvanceTo(MsToFrames(std::min(soundTo, endMs_)));
    if (mode_ != PlayerMode::ModePlaying) audio_.Stop();
    return presented;
}

QSize VideoPlayback::FrameSize() const {
    return decoder_ ? decoder_->FrameSize() : QSize();
}

double VideoPlayback::FrameRate() const {
    return decoder_ ? decoder_->FrameRate() : 0.0;
}

void VideoPlayback::RequireOpen(const char* operation) const {
    if (!decoder_) throw MediaError(std::string("Cannot ") + operation + ": no video is open");
}

void VideoPlayback::SetMode(PlayerMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    if (modeObserver_) modeObserver_(mode);
}

void VideoPlayback::StartClock() {
    if (externalClock_) return;
    clockBase_ = position_;
    clock_.start();
    timer_.start();
}

void VideoPlayback::StopClock() {
    timer_.stop();
}

void VideoPlayback::StartSound() {
    audio_.Play(MsToFrames(position_));
}

void VideoPlayback::OnTick() {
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

int VideoPlayback::AdvanceTo(std::int64_t timeMs) {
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

void VideoPlayback::NoteEnd() {
    // A damaged header may promise far more than the file holds: once the pictures run out, the
    // video ends one picture after the last, and the length shrinks to that.
    if (!upcoming_) endMs_ = std::min(endMs_, currentTimeMs_ + decoder_->FrameDurationMs());
}

void VideoPlayback::ShowPicture() {
    if (pictureObserver_) pictureObserver_(static_cast<int>(position_));
}

}  // namespace fw
