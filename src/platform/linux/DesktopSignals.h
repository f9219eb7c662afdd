#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The two notifications other programs send us. A D-Bus member name can't contain dots, so each
// full name is split at its last dot into the interface "com.dalvorne.quorbit" and the member:
//     dbus-send --session --type=signal / com.dalvorne.quorbit.refresh
//     dbus-send --session --type=signal / com.dalvorne.quorbit.openPanel
namespace DesktopSignalNames {
inline const QString refresh = QStringLiteral("com.dalvorne.quorbit.refresh");
inline const QString openPanel = QStringLiteral("com.dalvorne.quorbit.openPanel");

// The interface and member a full name is sent as.
QString interfaceOf(const QString& fullName);
QString memberOf(const QString& fullName);
}  // namespace DesktopSignalNames

// Listens on the session bus for the two notifications, from any sender and on any object path.
// The session bus belongs to the user, and both requests are harmless to repeat.
class DesktopSignals : public QObject {
    Q_OBJECT
public:
    explicit DesktopSignals(QDBusConnection bus, QObject* parent = nullptr);

    // False when there is no session bus (the application then still runs).
    bool listening() const { return listening_; }

signals:
    void refreshRequested();
    void openPanelRequested();

private slots:
    void onRefresh();
    void onOpenPanel();

private:
    bool listening_ = false;
};
