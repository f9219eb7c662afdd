#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// Notifications through the desktop's org.freedesktop.Notifications server on the session bus.
// Every call is asynchronous: the server may be slow to start, or be this very process in tests.
//
// Bodies are sent as plain text. A server that lists "body-markup" reads them as markup, so
// there `&`, `<` and `>` are escaped first: labels and names come from vendors and downloaded
// readers and must never turn into markup.
class FreedesktopNotifier final : public Notifier {
    Q_OBJECT
public:
    inline static const QString kService = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString kAppName = QStringLiteral("Meterwick");
    inline static const QString kDesktopEntry = QStringLiteral("meterwick");
    inline static const QString kIcon = QStringLiteral("meterwick");
    inline static const QString kSound = QStringLiteral("message-new-instant");

    explicit FreedesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    void post(const Message& message) override;
    QCoro::Task<bool> available() override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void send(const Message& message, bool markup);

    QDBusConnection bus_;
    // Asked once per server: a different server may start after this one has gone.
    std::optional<QStringList> capabilities_;
    bool asking_ = false;     // a GetCapabilities call is under way
    QList<Message> waiting_;  // posted before the capabilities were known, in order
    QSet<uint> shown_;        // the ids of our notifications that are still open
};
