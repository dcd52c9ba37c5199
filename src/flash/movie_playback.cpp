#include "flash/movie_playback.h"

#include <algorithm>
#include <cmath>

#include "flash/swf/error.h"
#include "flash/swf/reader.h"

namespace fw {

namespace {
// Highest tick rate we run, and the rate of movies that store 0 (which players run as fast as
// they can).
constexpr double kMaxFramesPerSecond = 120.0;
constexpr double kRateForZero = 60.0;
// Ticks run at most per timer event to catch up after a stall.
constexpr long long kMaxCatchUpTicks = 4;
// Ticks run at most per AdvanceBy call, whatever time it is given.
constexpr long long kMaxTicksPerAdvance = 100000;
// With sound the ticks follow the sound being heard: the movie runs this far ahead of it, so the
// sound of the ticks run reaches the device before it is due. The timer looks this often.
constexpr double kSoundLeadMs = 30.0;
constexpr int kSoundTimerMs = 10;
// Ticks run at most per timer event to catch up with the sound; the picture skips them.
constexpr long long kMaxSoundCatchUpTicks = 30;
}  // namespace

MoviePlayback::MoviePlayback() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { OnTimer(); });
}

MoviePlayback::~MoviePlayback() = default;

void MoviePlayback::SetMovie(const QString& path) {
    Unload();
    if (path.isEmpty()) return;
    auto movie = std::make_shared<swf::Movie>(swf::ReadMovieFile(path.toStdString()));
    std::shared_ptr<const swf::Movie> shared = std::move(movie);
    // The movie's scripts may load files beside it.
    const std::filesystem::path file = path.toStdString();
    auto player =
        std::make_unique<swf::Player>(shared, std::filesystem::absolute(file).parent_path());
    player->SetLoop(loop_);
    renderer_ = std::make_unique<MovieRenderer>(shared);
    player_ = std::move(player);
    moviePath_ = path;
    singleFramePlaying_ = true;
    if (MovieSoundSource::MovieHasSound(*shared)) {
        sound_ = std::make_unique<MovieSoundSource>(*player_, TickIntervalMs());
        audio_.SetSource(sound_.get());
        audio_.Play(sound_->Now());
    }
    UpdateTimer();
    Changed();
}

void MoviePlayback::Unload() {
    timer_.stop();
    audio_.SetSource(nullptr);
    sound_.reset();
    player_.reset();
    renderer_.reset();
    moviePath_.clear();
    singleFramePlaying_ = false;
    carryMs_ = 0.0;
    Changed();
}

int MoviePlayback::TotalFrames() const {
    return player_ ? player_->FrameCount() : 0;
}
bool MoviePlayback::Playing() const {
    if (!player_) return false;
    return player_->FrameCount() > 1 ? player_->IsPlaying() : singleFramePlaying_;
}
int MoviePlayback::CurrentFrame() const {
    return player_ ? player_->CurrentFrame() : 0;
}

void MoviePlayback::SetLoop(bool loop) {
    loop_ = loop;
    if (player_) player_->SetLoop(loop);
}

void MoviePlayback::Play() {
    if (!player_) return;
    player_->Play();
    singleFramePlaying_ = true;
    if (sound_ && !audio_.Playing()) audio_.Play(sound_->Now());
}

void MoviePlayback::Stop() {
    if (!player_) return;
    player_->Stop();
    singleFramePlaying_ = false;
    audio_.Stop();
}

void MoviePlayback::Rewind() {
    GotoFrame(0);
}

void MoviePlayback::GotoFrame(int frame) {
    if (!player_) return;
    player_->GotoFrame(std::clamp(frame, 0, player_->FrameCount() - 1));
    if (sound_) {
        sound_->Step(*player_);
        audio_.Pump();
    }
    if (stepObserver_) stepObserver_(player_->Ticks());
    Changed();
}

double MoviePlayback::TickIntervalMs() const {
    double fps = player_ ? player_->FrameRate() : 0.0;
    if (!(fps > 0.0)) fps = kRateForZero;
    return 1000.0 / std::min(fps, kMaxFramesPerSecond);
}

void MoviePlayback::SetExternalClock(bool on) {
    externalClock_ = on;
    carryMs_ = 0.0;
    audio_.SetExternalClock(on);
    UpdateTimer();
}

void MoviePlayback::UpdateTimer() {
    if (!player_ || externalClock_) {
        timer_.stop();
        return;
    }
    const int interval = std::max(1, static_cast<int>(std::floor(TickIntervalMs())));
    timer_.setInterval(sound_ ? std::min(interval, kSoundTimerMs) : interval);
    clock_.start();
    carryMs_ = 0.0;
    timer_.start();
}

bool MoviePlayback::TickBySound() {
    const auto heard = sound_ ? audio_.Clock() : std::nullopt;
    if (!heard) return false;
    const double interval = TickIntervalMs();
    const double targetMs =
        static_cast<double>(*heard) * 1000.0 / audio::kRate + interval + kSoundLeadMs;
    const auto due = static_cast<long long>(std::floor(targetMs / interval)) -
                     static_cast<long long>(player_->Ticks());
    RunTicks(std::clamp(due, 0LL, kMaxSoundCatchUpTicks));
    // Should the sound stop, the wall clock goes on from here.
    clock_.start();
    carryMs_ = 0.0;
    return true;
}

void MoviePlayback::OnTimer() {
    if (!player_ || TickBySound()) return;
    const double elapsed = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    clock_.start();
    carryMs_ += elapsed;
    const double interval = TickIntervalMs();
    const auto due = static_cast<long long>(carryMs_ / interval);
    carryMs_ -= static_cast<double>(due) * interval;
    // After a stall, catch up a few ticks and let the rest go.
    if (due > kMaxCatchUpTicks) carryMs_ = 0.0;
    RunTicks(std::min(due, kMaxCatchUpTicks));
}

void MoviePlayback::AdvanceBy(int ms) {
    if (!player_ || ms <= 0) return;
    carryMs_ += ms;
    const double interval = TickIntervalMs();
    const auto due = static_cast<long long>(carryMs_ / interval);
    carryMs_ -= static_cast<double>(due) * interval;
    RunTicks(std::min(due, kMaxTicksPerAdvance));
}

void MoviePlayback::RunTicks(long long count) {
    if (!player_ || count <= 0) return;
    for (long long i = 0; i < count; ++i) {
        player_->Tick();
        if (sound_) sound_->Step(*player_);
        if (stepObserver_) stepObserver_(player_->Ticks());
    }
    if (sound_) {
        audio_.AdvanceTo(sound_->Now());
        audio_.Pump();
    }
    Changed();
}

void MoviePlayback::Changed() {
    if (changeObserver_) changeObserver_();
}

QImage MoviePlayback::RenderFrame(QSize size) {
    if (!player_ || !renderer_) {
        QImage blank(size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }
    return renderer_->RenderFrame(*player_, size);
}

}  // namespace fw
