#pragma once
// A window timer: an interval in milliseconds and an enabled flag. It fires only while enabled
// with an interval above 0; every tick runs OnTimer on the user-interface thread inside the guard.

#include <QObject>
#include <QTimer>

#include <functional>

namespace fw {

class TTimer : public QObject {
public:
    TTimer(int interval, bool enabled, QObject* parent = nullptr);

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // True while ticks are actually being delivered.
    bool Running() const { return timer_.isActive(); }

    std::function<void()> OnTimer;

private:
    void Update();

    QTimer timer_;
    int interval_;
    bool enabled_;
};

}  // namespace fw
