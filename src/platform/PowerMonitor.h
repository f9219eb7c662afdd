#pragma once

#include <QObject>

// The machine's power and sleep state, as the refresh timer needs it.
class PowerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True while the system saves power (on Linux: power-profiles-daemon's "power-saver").
    virtual bool lowPowerMode() const = 0;

signals:
    void willSleep();
    void didWake();
    void powerStateChanged();
};
