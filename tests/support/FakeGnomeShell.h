#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

// GNOME Shell's name and object on the session bus, owned on a connection of its own as the shell
// owns them, announcing its properties as the shell does (PropertiesChanged, to everyone). With
// `owner` false it is another program on the bus that sends the same announcements from the
// same path without owning the name, to everyone or to one connection.
class FakeGnomeShell {
public:
    explicit FakeGnomeShell(bool owner = true);
    ~FakeGnomeShell();
    FakeGnomeShell(const FakeGnomeShell&) = delete;
    FakeGnomeShell& operator=(const FakeGnomeShell&) = delete;

    bool ready() const { return ready_; }
    // Announces `changed` on `interface` (the shell's own by default), to `to` alone when given
    // (a unique connection name), and returns once the bus has taken the announcement in.
    void announce(const QVariantMap& changed, const QString& interface = QString(),
                  const QString& to = QString());
    void setOverviewActive(bool active, const QString& to = QString());

private:
    QDBusConnection bus_;
    bool owner_;
    bool ready_ = false;
};
