#pragma once

#include "platform/GlobalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;

// The shortcut through the desktop portal's GlobalShortcuts interface, for Wayland desktops
// where no program may grab keys. We open a session and bind one shortcut with our chord as the
// preferred trigger; the desktop may ask the user, or choose another trigger. Every change
// closes the session and binds anew, one change after the other. A desktop without the
// interface leaves the application without a shortcut; one that refuses the session or the
// binding too, and refusal() says so. One press fires once, however long it is held: the
// desktop's repeats of Activated while the key is down count as nothing.
class PortalGlobalShortcut final : public GlobalShortcut {
    Q_OBJECT
public:
    inline static const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    inline static const QString kInterface =
        QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
    inline static const QString kShortcutId = QStringLiteral("toggle-panel");

    // `clock` tells a repeat of a held shortcut from a new press; it must outlive the shortcut.
    PortalGlobalShortcut(QDBusConnection bus, const Clock& clock, QObject* parent = nullptr);
    ~PortalGlobalShortcut() override;

    void bind(const std::optional<KeyChord>& chord) override;

    // The open session's object path; empty while none is bound.
    const QString& session() const { return session_; }
    // No change is waiting to reach the portal.
    bool settled() const { return !running_; }

signals:
    void settledChanged();

private slots:
    // (session handle, shortcut id, timestamp, options)
    void onActivated(const QDBusMessage& message);
    // (session handle, shortcut id, timestamp, options)
    void onDeactivated(const QDBusMessage& message);

private:
    QCoro::Task<> apply();
    QCoro::Task<std::optional<QVariantMap>> request(const QString& method,
                                                    QList<QVariant> arguments, QVariantMap options);
    void closeSession();
    // Whether a signal of the portal is about our shortcut in the open session.
    bool ours(const QDBusMessage& message) const;

    QDBusConnection bus_;
    const Clock& clock_;
    // When the last Activated came while the shortcut is down; absent while it is up.
    std::optional<QDateTime> down_;
    std::optional<KeyChord> wanted_;
    quint64 wantedGeneration_ = 0;
    quint64 appliedGeneration_ = 0;
    bool running_ = false;
    QString session_;
    quint64 tokens_ = 0;
    QString loggedRefusal_;
};
