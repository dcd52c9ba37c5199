#include "app/timer.h"

#include "app/guard.h"

namespace fw {

TTimer::TTimer(int interval, bool enabled, QObject* parent)
    : QObject(parent), interval_(interval), enabled_(enabled) {
    // Precise: a 10 ms position timer or a short frame delay is not rounded to 5 % slack.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer) RunGuarded(OnTimer);
    });
    Update();
}

void TTimer::SetInterval(int ms) {
    interval_ = ms;
    Update();
}

void TTimer::SetEnabled(bool on) {
    enabled_ = on;
    Update();
}

void TTimer::Update() {
    if (enabled_ && interval_ > 0) {
        // start() restarts the period, as a changed interval does in a window timer.
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

}  // namespace fw
