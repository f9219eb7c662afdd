// A desktop portal offering GlobalShortcuts, as a separate program on the session bus. It grants
// every request and keeps what it was asked; the test reads that, presses and releases the
// shortcut and sets the answer to later bindings (as when the user dismisses the desktop's
// dialog) through the interface "org.meterwick.test.FakePortal" on the portal's object. Started
// with
// "--without-shortcuts" it is the portal of a desktop that lacks the interface: it refuses
// every call to it, its properties included.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// As a virtual object it gets the calls to its path and those below it as raw messages. Session
// paths therefore work without an object being registered for each one.
class FakeGlobalShortcutsPortal final : public QDBusVirtualObject {
public:
    explicit FakeGlobalShortcutsPortal(bool withShortcuts) : withShortcuts_(withShortcuts) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        const QString member = message.member();
        const QString interface = message.interface();
        // A properties call names the interface it is about in its first argument, so it has to be
        // recognised by that.
        const bool asksShortcuts = interface == kShortcuts ||
                                   (interface == QLatin1String("org.freedesktop.DBus.Properties") &&
                                    message.arguments().value(0).toString() == kShortcuts);
        // This must stay ahead of the branches below, or a desktop without shortcuts would still
        // answer some of these calls.
        if (asksShortcuts && !withShortcuts_) {
            bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                         QStringLiteral("No such interface")));
            return true;
        }
        if (interface == QLatin1String("org.freedesktop.DBus.Properties") &&
            member == QLatin1String("Get") && asksShortcuts) {
            // Whichever property is asked for, the answer is an unsigned 1. The QDBusVariant
            // wrapper is needed because Get returns a variant, not a bare number.
            bus.send(
                message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))));
            return true;
        }
        if (interface == kShortcuts && member == QLatin1String("CreateSession")) {
            const QVariantMap options = map(message.arguments().value(0));
            // A caller ":1.42" with the token "abc" gets the root path followed by
            // "/session/1_42/abc".
            const QString session = QStringLiteral("%1/session/%2/%3")
                                        .arg(kRoot, senderPart(message),
                                             options.value("session_handle_token").toString());
            ++created_;
            open_.append(session);
            respond(message, bus, options, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (interface == kShortcuts && member == QLatin1String("BindShortcuts")) {
            const QList<QVariant> arguments = message.arguments();
            // Kept for the press and release signals, which must name the session they belong to.
            boundSession_ = qvariant_cast<QDBusObjectPath>(arguments.value(0)).path();
            // The const matters: it selects the reading forms of beginArray and beginStructure,
            // where a non-const argument would take the writing ones.
            const QDBusArgument list = qvariant_cast<QDBusArgument>(arguments.value(1));
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                // Only the last shortcut of the list is kept, and an empty list leaves the earlier
                // one in place.
                id_ = id;
                trigger_ = properties.value(QStringLiteral("preferred_trigger")).toString();
            }
            list.endArray();
            // The id and trigger are already recorded by now, so State shows what was asked for
            // even when the answer is a refusal.
            respond(message, bus, map(arguments.value(3)), {}, bindAnswer_);
            return true;
        }
        if (interface == QLatin1String("org.freedesktop.portal.Session") &&
            member == QLatin1String("Close")) {
            ++closed_;
            // Close is called on the session's own path, the same string that CreateSession put in
            // the list.
            open_.removeAll(message.path());
            bus.send(message.createReply());
            return true;
        }
        if (interface == QLatin1String("org.meterwick.test.FakePortal")) {
            if (member == QLatin1String("State")) {
                bus.send(message.createReply(QVariant(QVariantMap{
                    {QStringLiteral("created"), created_},
                    {QStringLiteral("closed"), closed_},
                    {QStringLiteral("open"), open_},
                    {QStringLiteral("trigger"), trigger_},
                    {QStringLiteral("id"), id_},
                })));
            } else if (member == QLatin1String("AnswerBinds")) {
                // Holds for every later binding until it is set again. CreateSession isn't
                // affected, as it leaves respond() at its default of 0.
                bindAnswer_ = message.arguments().value(0).toUInt();
                bus.send(message.createReply());
            } else {
                // "Press" and "Release": the bound shortcut goes down or up.
                const bool up = member == QLatin1String("Release");
                QDBusMessage signal = QDBusMessage::createSignal(
                    kRoot, kShortcuts,
                    up ? QStringLiteral("Deactivated") : QStringLiteral("Activated"));
                // A BindShortcuts call has to come first, as it supplies the session and the id
                // sent here.
                signal << QVariant::fromValue(QDBusObjectPath(boundSession_)) << id_
                       << qulonglong(QDateTime::currentMSecsSinceEpoch()) << QVariantMap();
                // The signal goes out before the reply, so it is already on its way to the test's
                // listener when the call to Press or Release returns.
                bus.send(signal);
                bus.send(message.createReply());
            }
            return true;
        }
        // Leaves the call unhandled, so Qt answers it with an error.
        return false;
    }

private:
    static QVariantMap map(const QVariant& value) {
        // A map that came over the bus is still packed in a QDBusArgument, and toMap() alone would
        // give an empty one. A missing argument also ends as an empty map.
        if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            return qdbus_cast<QVariantMap>(qvariant_cast<QDBusArgument>(value));
        }
        return value.toMap();
    }
    static QString senderPart(const QDBusMessage& message) {
        // Drops the leading colon and replaces the dots, since an object path allows neither:
        // ":1.42" becomes "1_42".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return sender;
    }
    // Answers with the request's path, then its Response signal: 0 grants it, 1 is the user's
    // no, 2 the desktop's.
    static void respond(const QDBusMessage& message, const QDBusConnection& bus,
                        const QVariantMap& options, const QVariantMap& results, uint answer = 0) {
        // Built only from the caller's bus name and its token, so the caller can work out the path
        // and listen there before it makes the call.
        const QString request =
            QStringLiteral("%1/request/%2/%3")
                .arg(kRoot, senderPart(message), options.value("handle_token").toString());
        QDBusConnection(bus).send(
            message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << answer << results;
        QDBusConnection(bus).send(response);
    }

    bool withShortcuts_;
    int created_ = 0;
    int closed_ = 0;
    QStringList open_;
    // The session of the latest BindShortcuts call; closing that session doesn't clear it.
    QString boundSession_;
    QString trigger_;
    QString id_;
    uint bindAnswer_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeGlobalShortcutsPortal portal(
        !app.arguments().contains(QStringLiteral("--without-shortcuts")));
    // The object is registered before the name, so a client that sees the name appear finds the
    // portal ready to answer. SubPath brings in the calls to session paths below the root.
    if (!bus.registerVirtualObject(kRoot, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        return 1;
    }
    return QCoreApplication::exec();
}
