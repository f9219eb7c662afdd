/*
 * Keeps settings in a map that Read answers from over D-Bus, while change also broadcasts the new
 * value.
 */
#include "FakeSettingsPortal.h"

#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

}  // namespace

FakeSettingsPortal::FakeSettingsPortal()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("fake-settings-portal"))) {
    // The object is exported before the name is claimed, so a client that sees the name finds the
    // object there. One failed step skips the rest and leaves serving_ false.
    serving_ = bus_.isConnected() &&
               bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(kService);
}

FakeSettingsPortal::~FakeSettingsPortal() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
}

void FakeSettingsPortal::set(const QString& group, const QString& key, const QVariant& value) {
    values_.insert({group, key}, value);
}

void FakeSettingsPortal::change(const QString& group, const QString& key, const QVariant& value) {
    set(group, key, value);
    QDBusMessage signal = QDBusMessage::createSignal(
        kPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // The signal carries the value in one variant, where Read nests it in two; a client has to
    // unwrap both forms.
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus_.send(signal);
}

QDBusVariant FakeSettingsPortal::Read(const QString& group, const QString& key) {
    const auto it = values_.constFind({group, key});
    if (it == values_.constEnd()) {
        return QDBusVariant(QString());
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
}
