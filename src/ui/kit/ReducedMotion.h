#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// Whether the desktop asks for less motion, from the desktop portal's settings, followed like
// the colour scheme: "org.freedesktop.appearance" / "reduced-motion" where the portal has it,
// else GNOME's "org.gnome.desktop.interface" / "enable-animations" (false reduces), else KDE's
// "org.kde.kdeglobals.KDE" / "AnimationDurationFactor" (0 reduces). Without a portal, or with
// none of the three, motion stays on.
class ReducedMotion : public QObject {
    Q_OBJECT
public:
    // Asks the portal (without blocking) and then follows its changes.
    explicit ReducedMotion(QDBusConnection bus, QObject* parent = nullptr);

    bool reduced() const { return reduced_; }

    // What one setting says, or nothing when the value is not of the expected kind. The value
    // may come wrapped in one or two variants.
    static std::optional<bool> fromSetting(const QString& group, const QString& key,
                                           const QVariant& value);

signals:
    void reducedChanged(bool reduced);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QString& group, const QString& key, const QVariant& value);
    void decide();

    std::optional<bool> portal_;
    std::optional<bool> gnome_;
    std::optional<bool> kde_;
    bool reduced_ = false;
};
