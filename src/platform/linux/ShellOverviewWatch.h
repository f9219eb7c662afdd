#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Tells when GNOME Shell's overview opens and closes (the Super key, a click on Activities), from
// the OverviewActive property the shell announces on the session bus. On GNOME on Wayland that
// is all a program hears of it: the shell takes the keyboard and pointer for itself without
// taking the focus off our window, and Xwayland is told nothing. Only announcements from the
// owner of the shell's name count. Without GNOME Shell it tells nothing.
class ShellOverviewWatch final : public QObject {
    Q_OBJECT
public:
    inline static const QString kService = QStringLiteral("org.gnome.Shell");
    inline static const QString kPath = QStringLiteral("/org/gnome/Shell");
    inline static const QString kInterface = QStringLiteral("org.gnome.Shell");
    inline static const QString kProperty = QStringLiteral("OverviewActive");

    explicit ShellOverviewWatch(QDBusConnection bus, QObject* parent = nullptr);

signals:
    // The shell announced its overview open (true) or closed.
    void overviewActiveChanged(bool active);

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
};
