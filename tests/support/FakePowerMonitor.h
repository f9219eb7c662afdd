#pragma once

#include "platform/PowerMonitor.h"

// A power state that changes only when told, for tests and for a system without one.
class FakePowerMonitor final : public PowerMonitor {
    Q_OBJECT
public:
    using PowerMonitor::PowerMonitor;

    bool lowPowerMode() const override { return lowPower_; }

    // Announces a change only when the mode really changes, as the system does.
    void setLowPowerMode(bool on) {
        if (on == lowPower_) {
            return;
        }
        lowPower_ = on;
        emit powerStateChanged();
    }
    void sleep() { emit willSleep(); }
    void wake() { emit didWake(); }
    // Connections listening to any of the monitor's signals.
    int listeners() const {
        return receivers(SIGNAL(willSleep())) + receivers(SIGNAL(didWake())) +
               receivers(SIGNAL(powerStateChanged()));
    }

private:
    bool lowPower_ = false;
};
