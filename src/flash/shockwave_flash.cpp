#include "flash/shockwave_flash.h"

#include <QPaintEvent>
#include <QPainter>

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
}  // namespace

TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TShockwaveFlash::OnTimer);
}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::SetMovie(const QString& path) {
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
    UpdateTimer();
    Changed();
}

void TShockwaveFlash::Unload() {
    timer_.stop();
    player_.reset();
    renderer_.reset();
    moviePath_.clear();
    singleFramePlaying_ = false;
    carryMs_ = 0.0;
    Changed();
}

int TShockwaveFlash::TotalFrames() const {
    return player_ ? player_->FrameCount() : 0;
}
bool TShockwaveFlash::Playing() const {
    if (!player_) return false;
    return player_->FrameCount() > 1 ? player_->IsPlaying() : singleFramePlaying_;
}
int TShockwaveFlash::CurrentFrame() const {
    return player_ ? player_->CurrentFrame() : 0;
}

void TShockwaveFlash::SetLoop(bool loop) {
    loop_ = loop;
    if (player_) player_->SetLoop(loop);
}

void TShockwaveFlash::Play() {
    if (!player_) return;
    player_->Play();
    singleFramePlaying_ = true;
}

void TShockwaveFlash::Stop() {
    if (!player_) return;
    player_->Stop();
    singleFramePlaying_ = false;
}

void TShockwaveFlash::StopPlay() {
    Stop();
}

void TShockwaveFlash::Rewind() {
    GotoFrame(0);
}

void TShockwaveFlash::GotoFrame(int frame) {
    if (!player_) return;
    player_->GotoFrame(std::clamp(frame, 0, player_->FrameCount() - 1));
    if (stepObserver_) stepObserver_(player_->Ticks());
    Changed();
}

double TShockwaveFlash::TickIntervalMs() const {
    double fps = player_ ? player_->FrameRate() : 0.0;
    if (!(fps > 0.0)) fps = kRateForZero;
    return 1000.0 / std::min(fps, kMaxFramesPerSecond);
}

void TShockwaveFlash::SetExternalClock(bool on) {
    externalClock_ = on;
    carryMs_ = 0.0;
    UpdateTimer();
}

void TShockwaveFlash::UpdateTimer() {
    if (!player_ || externalClock_) {
        timer_.stop();
        return;
    }
    timer_.setInterval(std::max(1, static_cast<int>(std::floor(TickIntervalMs()))));
    clock_.start();
    carryMs_ = 0.0;
    timer_.start();
}

void TShockwaveFlash::OnTimer() {
    if (!player_) return;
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

void TShockwaveFlash::AdvanceBy(int ms) {
    if (!player_ || ms <= 0) return;
    carryMs_ += ms;
    const double interval = TickIntervalMs();
    const auto due = static_cast<long long>(carryMs_ / interval);
    carryMs_ -= static_cast<double>(due) * interval;
    RunTicks(std::min(due, kMaxTicksPerAdvance));
}

void TShockwaveFlash::RunTicks(long long count) {
    if (!player_ || count <= 0) return;
    for (long long i = 0; i < count; ++i) {
        player_->Tick();
        if (stepObserver_) stepObserver_(player_->Ticks());
    }
    Changed();
}

void TShockwaveFlash::Changed() {
    cacheValid_ = false;
    update();
}

QImage TShockwaveFlash::RenderFrame(QSize size) {
    if (!player_ || !renderer_) {
        QImage blank(size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }
    return renderer_->RenderFrame(*player_, size);
}

void TShockwaveFlash::paintEvent(QPaintEvent*) {
    if (!cacheValid_ || cache_.size() != size()) {
        cache_ = RenderFrame(size());
        cacheValid_ = true;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, cache_);
}

}  // namespace fw
