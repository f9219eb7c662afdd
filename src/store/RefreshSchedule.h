#pragma once

#include "model/SettingsEnums.h"
#include "platform/Clock.h"

#include <QObject>

#include <memory>
#include <optional>

class PowerMonitor;

// When the store refreshes on its own: a repeating timer at the chosen speed (slower in Low
// Power Mode, stopped while the machine sleeps), a refresh shortly after waking, and a
// 15-second watch for bars whose reset time has come. Main thread only.
class RefreshSchedule : public QObject {
    Q_OBJECT

public:
    // Starts the reset watch and the timer and follows the power monitor from now on.
    RefreshSchedule(Clock& clock, PowerMonitor& power, RefreshSpeed speed);
    ~RefreshSchedule() override;

    // Restarts the timer at the new speed, counting from now.
    void setSpeed(RefreshSpeed speed);
    // Restarts the timer for the current speed and power state (none while asleep).
    void reschedule();
    // A refresh when the panel opens, unless the speed or Low Power Mode says to wait for the
    // timer, or (balanced) the last check is less than a minute old.
    void refreshIfStale(const std::optional<QDateTime>& lastChecked);
    // Every refresh the schedule wants goes through here, so they can be counted.
    void requestRefresh();

    // The interval of the running timer, absent while none runs (asleep).
    std::optional<double> timerInterval() const;
    bool asleep() const { return asleep_; }
    int scheduledRefreshes() const { return scheduledRefreshes_; }

signals:
    void refreshWanted();
    // Every 15 seconds, asleep or not: time to look for bars whose reset time has come.
    void resetWatchTick();

private:
    Clock& clock_;
    PowerMonitor& power_;
    RefreshSpeed speed_;
    std::unique_ptr<Clock::Repeating> timer_;
    std::unique_ptr<Clock::Repeating> resetWatch_;
    bool asleep_ = false;
    int scheduledRefreshes_ = 0;
};
