/*
 * Subscribes to two D-Bus signals by interface and member and passes each on as a Qt signal
 * without arguments.
 */
#include "platform/linux/DesktopSignals.h"

namespace DesktopSignalNames {

// With "a.b.c" this gives "a.b", and memberOf gives "c".
QString interfaceOf(const QString& fullName) {
    return fullName.left(fullName.lastIndexOf(QLatin1Char('.')));
}

QString memberOf(const QString& fullName) {
    return fullName.mid(fullName.lastIndexOf(QLatin1Char('.')) + 1);
}

}  // namespace DesktopSignalNames

DesktopSignals::DesktopSignals(QDBusConnection bus, QObject* parent) : QObject(parent) {
    using namespace DesktopSignalNames;
    if (!bus.isConnected()) {
        return;
    }
    const bool refreshOk = bus.connect(QString(), QString(), interfaceOf(refresh),
                                       memberOf(refresh), this, SLOT(onRefresh()));
    const bool openOk = bus.connect(QString(), QString(), interfaceOf(openPanel),
                                    memberOf(openPanel), this, SLOT(onOpenPanel()));
    // One subscription alone doesn't count as listening, though it stays in place and still
    // delivers its signal.
    listening_ = refreshOk && openOk;
}

void DesktopSignals::onRefresh() {
    emit refreshRequested();
}

void DesktopSignals::onOpenPanel() {
    emit openPanelRequested();
}
