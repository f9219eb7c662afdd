#include "platform/linux/PortalGlobalShortcut.h"

#include "platform/Clock.h"
#include "platform/linux/PortalResponse.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

namespace {

Q_LOGGING_CATEGORY(lcPortal, "meterwick.shortcut")

const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// A desktop that repeats a held shortcut sends Activated again after its key-repeat delay (500
// to 660 ms on the common desktops), then many times a second, and Deactivated when it is let
// go. An Activated longer than this after the one before is a new press even without a
// Deactivated between: some portals never send one, and one can be lost.
constexpr qint64 kRepeatGapMs = 1000;

// One entry of BindShortcuts' list: (id, properties).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(PortalShortcut)

PortalGlobalShortcut::PortalGlobalShortcut(QDBusConnection bus, const Clock& clock, QObject* parent)
    : GlobalShortcut(parent), bus_(std::move(bus)), clock_(clock) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (bus_.isConnected()) {
        bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusMessage)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                     SLOT(onDeactivated(QDBusMessage)));
    }
}

PortalGlobalShortcut::~PortalGlobalShortcut() {
    closeSession();
}

void PortalGlobalShortcut::bind(const std::optional<KeyChord>& chord) {
    wanted_ = chord;
    ++wantedGeneration_;
    if (!running_ && bus_.isConnected()) {
        apply();
    }
}

QCoro::Task<> PortalGlobalShortcut::apply() {
    QPointer<PortalGlobalShortcut> self(this);
    running_ = true;
    emit settledChanged();
    // Changes that arrive meanwhile only move the wanted chord; the loop takes the latest.
    while (self && appliedGeneration_ != wantedGeneration_) {
        const quint64 generation = wantedGeneration_;
        const std::optional<KeyChord> chord = wanted_;
        closeSession();
        bool allowed = true;
        if (chord) {
            const auto created =
                co_await request(QStringLiteral("CreateSession"), {},
                                 {{QStringLiteral("session_handle_token"),
                                   QStringLiteral("meterwick_%1").arg(++tokens_)}});
            if (!self) {
                co_return;
            }
            const QString session =
                created ? created->value(QStringLiteral("session_handle")).toString() : QString();
            // A session opened for a chord that changed meanwhile is closed by the next round.
            session_ = session;
            allowed = !session.isEmpty();
            if (!session.isEmpty() && generation == wantedGeneration_) {
                const QVariantMap properties{
                    {QStringLiteral("description"), QStringLiteral("Open or close the panel")},
                    {QStringLiteral("preferred_trigger"), chord->trigger}};
                const QList<PortalShortcut> shortcuts{{kShortcutId, properties}};
                const auto bound = co_await request(QStringLiteral("BindShortcuts"),
                                                    {QVariant::fromValue(QDBusObjectPath(session)),
                                                     QVariant::fromValue(shortcuts), QString()},
                                                    {});
                if (!self) {
                    co_return;
                }
                allowed = bound.has_value();
            }
        }
        appliedGeneration_ = generation;
        // Only the answer for the chord still wanted counts.
        if (generation == wantedGeneration_) {
            // Once per chord: recording a shortcut binds the same chord again and again.
            if (!allowed && loggedRefusal_ != chord->trigger) {
                loggedRefusal_ = chord->trigger;
                qCWarning(lcPortal).noquote()
                    << "The desktop didn't allow the shortcut" << chord->trigger << "to be used.";
            }
            setRefusal(allowed ? Refusal::none : Refusal::notAllowed);
        }
    }
    if (self) {
        running_ = false;
        emit settledChanged();
    }
}

QCoro::Task<std::optional<QVariantMap>> PortalGlobalShortcut::request(const QString& method,
                                                                      QList<QVariant> arguments,
                                                                      QVariantMap options) {
    // The answer comes as a signal on a path made of our bus name and a token; listen there
    // before asking, or a quick portal answers into the void.
    const QString token = QStringLiteral("meterwick%1").arg(++tokens_);
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    options.insert(QStringLiteral("handle_token"), token);

    auto response = std::make_unique<PortalResponse>(bus_, kService, path);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    const QDBusPendingReply<QDBusObjectPath> reply = co_await bus_.asyncCall(call);
    if (reply.isError()) {
        co_return std::nullopt;
    }
    if (!response->answered) {
        co_await qCoro(response.get(), &PortalResponse::done);
    }
    co_return response->results;
}

void PortalGlobalShortcut::closeSession() {
    // The Deactivated of a shortcut held meanwhile would come for the session that goes.
    down_.reset();
    if (session_.isEmpty()) {
        return;
    }
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_, kSessionInterface,
                                                  QStringLiteral("Close")));
    session_.clear();
}

bool PortalGlobalShortcut::ours(const QDBusMessage& message) const {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || session_.isEmpty()) {
        return false;
    }
    const QString session = qvariant_cast<QDBusObjectPath>(arguments.at(0)).path();
    return session == session_ && arguments.at(1).toString() == kShortcutId;
}

void PortalGlobalShortcut::onActivated(const QDBusMessage& message) {
    if (!ours(message)) {
        return;
    }
    const QDateTime now = clock_.now();
    // A clock set back meanwhile makes the gap negative: a new press, not a shortcut held for
    // as long as the clock went back.
    const qint64 gap = down_ ? down_->msecsTo(now) : -1;
    const bool repeat = gap >= 0 && gap < kRepeatGapMs;
    down_ = now;
    if (!repeat) {
        emit activated();
    }
}

void PortalGlobalShortcut::onDeactivated(const QDBusMessage& message) {
    if (ours(message)) {
        down_.reset();
    }
}
