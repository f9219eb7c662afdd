#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QVariant>

// The desktop portal's settings at the portal's name and path on the session bus, served on a
// connection of its own so that asynchronous calls travel over the bus as they do to a real
// portal. Serves while it lives. Like older portals, it wraps each value it reads in a second
// variant; a setting it doesn't hold reads as empty text.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    FakeSettingsPortal();
    ~FakeSettingsPortal() override;

    bool serving() const { return serving_; }
    // What a read of the setting answers from now on, announced to nobody.
    void set(const QString& group, const QString& key, const QVariant& value);
    // Sets the value and announces it as the portal does.
    void change(const QString& group, const QString& key, const QVariant& value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);

private:
    QDBusConnection bus_;
    bool serving_ = false;
    QMap<QPair<QString, QString>, QVariant> values_;
};
