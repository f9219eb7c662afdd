#pragma once

#include "platform/PowerMonitor.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusServiceWatcher;

// Sleep, wake and Low Power Mode from the system bus:
// - logind's PrepareForSleep(true) before the machine sleeps, PrepareForSleep(false) after it
//   wakes;
// - power-profiles-daemon's ActiveProfile: "power-saver" is Low Power Mode. Watched through
//   PropertiesChanged and the daemon's name owner; while no daemon runs the mode is off.
// Signals are accepted only from the current owners of those services' names. Every call is
// asynchronous, so a service on a connection of this same thread cannot block us.
class LogindPowerMonitor final : public PowerMonitor {
    Q_OBJECT
public:
    // `bus` is the system bus in the application; tests pass a private bus.
    explicit LogindPowerMonitor(QDBusConnection bus, QObject* parent = nullptr);

    bool lowPowerMode() const override { return lowPower_; }

    inline static const QString kLogindService = QStringLiteral("org.freedesktop.login1");
    inline static const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
    inline static const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
    inline static const QString kProfilesService = QStringLiteral("net.hadess.PowerProfiles");
    inline static const QString kProfilesPath = QStringLiteral("/net/hadess/PowerProfiles");
    inline static const QString kProfilesInterface = QStringLiteral("net.hadess.PowerProfiles");
    inline static const QString kPowerSaver = QStringLiteral("power-saver");

private slots:
    void onPrepareForSleep(bool start);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void onProfilesOwnerChanged(const QString& service, const QString& oldOwner,
                                const QString& newOwner);

private:
    void readActiveProfile();
    void applyProfile(const QString& profile);

    QDBusConnection bus_;
    QDBusServiceWatcher* profilesWatcher_;
    bool lowPower_ = false;
    // Counts profile changes, so an answer to an older read can't undo a newer change.
    quint64 profileGeneration_ = 0;
};
