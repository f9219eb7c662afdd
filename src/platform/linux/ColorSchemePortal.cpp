/*
 * Reads the desktop's color scheme over D-Bus and keeps it current. The constructor subscribes to
 * the change signal before it sends its one Read call, so a change between the two isn't missed.
 * The reply and each later signal go through schemeFromValue to setScheme, which stores the result
 * and emits schemeChanged only when it differs.
 */
#include "platform/linux/ColorSchemePortal.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

}  // namespace

ColorSchemePortal::ColorSchemePortal(QDBusConnection bus, QObject* parent) : QObject(parent) {
    // Nothing is subscribed or asked without a bus, and the scheme keeps its initial noPreference.
    if (!bus.isConnected()) {
        return;
    }
    // The slot's argument types are looked up by name, and QDBusVariant has no name until
    // registered: without this the changes are dropped unless someone registered it earlier.
    qRegisterMetaType<QDBusVariant>();
    // A failed subscription is only logged: the Read below still goes out, so the starting value
    // can arrive even if later changes won't.
    if (!bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qWarning("Can't follow the desktop's color scheme: %s",
                 qPrintable(bus.lastError().message()));
    }
    QDBusMessage read =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // Asynchronous: a portal that is slow to start must not hold up the launch.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                // An error reply, or one without arguments, leaves the scheme as it is.
                const QDBusMessage reply = call->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    setScheme(schemeFromValue(reply.arguments().constFirst()));
                }
                call->deleteLater();
            });
}

ColorSchemePortal::Scheme ColorSchemePortal::schemeFromValue(const QVariant& value) {
    QVariant inner = value;
    // Older portals answer Read with the value inside two variants.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        // Takes off one wrapper per round, three at most. A uint 1 inside two variants is bare
        // after two rounds, which ends the loop, and gives dark.
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    }
    const int type = inner.metaType().id();
    // Checked before toInt(), which would also convert a string "1" and report dark.
    if (type != QMetaType::UInt && type != QMetaType::Int) {
        return Scheme::noPreference;
    }
    switch (inner.toInt()) {
        case 1:
            return Scheme::dark;
        case 2:
            return Scheme::light;
        default:
            return Scheme::noPreference;
    }
}

void ColorSchemePortal::onSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    // The subscription filters by no group or key, so changes of unrelated settings arrive here
    // too.
    if (group == kGroup && key == kKey) {
        setScheme(schemeFromValue(value.variant()));
    }
}

void ColorSchemePortal::setScheme(Scheme scheme) {
    if (scheme_ == scheme) {
        return;
    }
    scheme_ = scheme;
    emit schemeChanged();
}
