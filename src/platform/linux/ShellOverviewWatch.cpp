#include "platform/linux/ShellOverviewWatch.h"

#include <QDBusError>
#include <QMetaType>

ShellOverviewWatch::ShellOverviewWatch(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) {
        return;
    }
    // Connected by the name, QtDBus follows its owner and delivers only what the owner sends:
    // any program may send a signal from the shell's path, also straight to us.
    if (!bus.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)))) {
        qWarning("Can't follow GNOME Shell's overview: %s", qPrintable(bus.lastError().message()));
    }
}

void ShellOverviewWatch::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList&) {
    if (interface != kInterface) {
        return;
    }
    const auto it = changed.constFind(kProperty);
    if (it != changed.constEnd() && it->metaType() == QMetaType::fromType<bool>()) {
        emit overviewActiveChanged(it->toBool());
    }
}
