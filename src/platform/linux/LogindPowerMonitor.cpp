/*
 * Follows two system services over D-Bus: sleep and wake signals from logind, and the active power
 * profile from the profiles daemon. Sleep signals are passed straight on. The profile arrives
 * either in a change signal or as the reply to a call, and both end in applyProfile, which keeps
 * the low-power flag. profileGeneration_ settles races between the two by marking replies that
 * newer news has overtaken.
 */
#include "platform/linux/LogindPowerMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActiveProfile = QStringLiteral("ActiveProfile");
}  // namespace

LogindPowerMonitor::LogindPowerMonitor(QDBusConnection bus, QObject* parent)
    : PowerMonitor(parent),
      bus_(std::move(bus)),
      profilesWatcher_(new QDBusServiceWatcher(kProfilesService, bus_,
                                               QDBusServiceWatcher::WatchForOwnerChange, this)) {
    if (!bus_.isConnected()) {
        return;
    }
    // Naming the service makes the bus deliver only signals sent by that name's owner.
    bus_.connect(kLogindService, kLogindPath, kLogindInterface, QStringLiteral("PrepareForSleep"),
                 this, SLOT(onPrepareForSleep(bool)));
    bus_.connect(kProfilesService, kProfilesPath, kPropertiesInterface,
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    connect(profilesWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &LogindPowerMonitor::onProfilesOwnerChanged);
    // Read only after subscribing, so a change that happens around the first read is still
    // reported by its signal.
    readActiveProfile();
}

void LogindPowerMonitor::onPrepareForSleep(bool start) {
    if (start) {
        emit willSleep();
    } else {
        emit didWake();
    }
}

void LogindPowerMonitor::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
    // The signal covers whichever interface of the object changed, so others are filtered out
    // here.
    if (interface != kProfilesInterface) {
        return;
    }
    const auto it = changed.constFind(kActiveProfile);
    if (it != changed.constEnd()) {
        // The signal is newer than a read still under way. If that read began at generation 4,
        // this makes it 5 and the late reply is dropped.
        ++profileGeneration_;
        applyProfile(it->toString());
    } else if (invalidated.contains(kActiveProfile)) {
        // An invalidated property is named without its new value, which therefore has to be asked
        // for.
        readActiveProfile();
    }
}

void LogindPowerMonitor::onProfilesOwnerChanged(const QString&, const QString&,
                                                const QString& newOwner) {
    // Raised before the new read, so that the read carries the new number while a reply from the
    // previous owner is discarded.
    ++profileGeneration_;
    if (newOwner.isEmpty()) {
        // No daemon, no power saving.
        applyProfile({});
    } else {
        readActiveProfile();
    }
}

void LogindPowerMonitor::readActiveProfile() {
    QDBusMessage call = QDBusMessage::createMethodCall(kProfilesService, kProfilesPath,
                                                       kPropertiesInterface, QStringLiteral("Get"));
    call << kProfilesInterface << kActiveProfile;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const quint64 generation = profileGeneration_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation != profileGeneration_) {
                    return;
                }
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // An error here is almost always "no such service": the mode stays off.
                applyProfile(reply.isError() ? QString() : reply.value().variant().toString());
            });
}

void LogindPowerMonitor::applyProfile(const QString& profile) {
    const bool lowPower = profile == kPowerSaver;
    // Only crossing into or out of kPowerSaver counts: a switch between two other profiles emits
    // nothing.
    if (lowPower == lowPower_) {
        return;
    }
    // Stored before the signal, so that a slot asking for the state sees the new one.
    lowPower_ = lowPower;
    emit powerStateChanged();
}
