#include "FakeGnomeShell.h"

#include "platform/linux/ShellOverviewWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

#include <atomic>

namespace {

QString connectionName() {
    static std::atomic<int> made{0};
    return QStringLiteral("fake-gnome-shell-%1").arg(++made);
}

}  // namespace

FakeGnomeShell::FakeGnomeShell(bool owner)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName())),
      owner_(owner) {
    ready_ = bus_.isConnected() && (!owner_ || bus_.registerService(ShellOverviewWatch::kService));
}

FakeGnomeShell::~FakeGnomeShell() {
    if (owner_) {
        bus_.unregisterService(ShellOverviewWatch::kService);
    }
    const QString name = bus_.name();
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

void FakeGnomeShell::announce(const QVariantMap& changed, const QString& interface,
                              const QString& to) {
    const QString path = ShellOverviewWatch::kPath;
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString member = QStringLiteral("PropertiesChanged");
    QDBusMessage signal = to.isEmpty()
                              ? QDBusMessage::createSignal(path, properties, member)
                              : QDBusMessage::createTargetedSignal(to, path, properties, member);
    signal << (interface.isEmpty() ? ShellOverviewWatch::kInterface : interface) << changed
           << QStringList();
    bus_.send(signal);
    // The bus handles one connection's messages in order: once it has answered a call sent
    // after the announcement, the announcement is on its way to every listener, ahead of
    // anything sent later from any connection.
    bus_.interface()->isServiceRegistered(ShellOverviewWatch::kService);
}

void FakeGnomeShell::setOverviewActive(bool active, const QString& to) {
    announce({{ShellOverviewWatch::kProperty, active}}, QString(), to);
}
