/*
 * Shows notifications through the server on the bus and reports clicks on them. A message can't be
 * sent before it is known whether the server reads markup, so post queues messages until the first
 * GetCapabilities reply, then sends directly while that answer is held. Each successful Notify
 * reply adds an id to shown_, which decides whether a later ActionInvoked signal becomes clicked.
 * A change of the server's owner clears both the capabilities and the ids.
 */
#include "platform/linux/FreedesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

namespace {

const QString kDefaultAction = QStringLiteral("default");
const QString kBodyMarkup = QStringLiteral("body-markup");

// Only the three characters that start markup; quotes are plain text outside tags.
QString escapeMarkup(QString text) {
    // The ampersand has to go first, or it would escape the ones added by the other two
    // replacements: "<" would end up as "&amp;lt;" instead of "&lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : Notifier(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        return;
    }
    // Signals only from whoever owns the server's name, so no other program can click for it.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
    // Ids and capabilities hold only for the server that gave them. If old ids were kept, a new
    // server could hand the same number to another program's notification, and a click there would
    // count as ours.
    auto* watcher =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        capabilities_.reset();
        shown_.clear();
    });
}

void FreedesktopNotifier::post(const Message& message) {
    if (!bus_.isConnected()) {
        return;
    }
    if (capabilities_) {
        send(message, capabilities_->contains(kBodyMarkup));
        return;
    }
    waiting_.append(message);
    // One call serves the whole queue: messages posted while it is under way are sent when its
    // reply arrives.
    if (asking_) {
        return;
    }
    asking_ = true;
    auto* call = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                      QStringLiteral("GetCapabilities"))),
        this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        asking_ = false;
        const QDBusPendingReply<QStringList> reply = *w;
        // A server that does not answer is asked again with the next post. What waits is sent
        // all the same, escaped, since such a server may read markup.
        if (!reply.isError()) {
            capabilities_ = reply.value();
        }
        const bool markup = !capabilities_ || capabilities_->contains(kBodyMarkup);
        // The queue is emptied before sending, so no message stays behind to be sent a second time
        // by a later reply.
        const QList<Message> waiting = std::exchange(waiting_, {});
        for (const Message& message : waiting) {
            send(message, markup);
        }
    });
}

void FreedesktopNotifier::send(const Message& message, bool markup) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    if (message.sound) {
        hints.insert(QStringLiteral("sound-name"), kSound);
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // replaces_id 0: every notification is a new one; expire_timeout -1: the server decides.
    notify << kAppName << uint(0) << kIcon << message.title
           << (markup ? escapeMarkup(message.body) : message.body)
           << QStringList{kDefaultAction, QStringLiteral("Open")} << hints << int(-1);
    // The server picks the id, so it is known only from the reply. A failed call adds none.
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError()) {
            shown_.insert(reply.value());
        }
    });
}

QCoro::Task<bool> FreedesktopNotifier::available() {
    if (!bus_.isConnected()) {
        co_return false;
    }
    // The copy lives in the coroutine's own frame, so the second call doesn't need this object's
    // member after the wait.
    QDBusConnection bus = bus_;
    const QString dbus = QStringLiteral("org.freedesktop.DBus");
    const QString path = QStringLiteral("/org/freedesktop/DBus");
    QDBusMessage hasOwner =
        QDBusMessage::createMethodCall(dbus, path, dbus, QStringLiteral("NameHasOwner"));
    hasOwner << kService;
    const QDBusPendingReply<bool> owned = co_await bus.asyncCall(hasOwner);
    if (!owned.isError() && owned.value()) {
        co_return true;
    }
    // A server that isn't running still counts when the bus can start it on demand, as the first
    // Notify call would do.
    const QDBusPendingReply<QStringList> activatable = co_await bus.asyncCall(
        QDBusMessage::createMethodCall(dbus, path, dbus, QStringLiteral("ListActivatableNames")));
    co_return !activatable.isError() && activatable.value().contains(kService);
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& action) {
    // The server announces actions on the notifications of other programs too, so the id must be
    // one of ours.
    if (action == kDefaultAction && shown_.contains(id)) {
        emit clicked();
    }
}

void FreedesktopNotifier::onClosed(uint id, uint) {
    // Ids that were never ours are simply not found, and nothing changes.
    shown_.remove(id);
}
