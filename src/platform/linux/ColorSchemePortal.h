#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

// The desktop's light or dark preference, from the XDG desktop portal's setting
// "org.freedesktop.appearance" / "color-scheme". Without a portal the preference stays unknown.
class ColorSchemePortal : public QObject {
    Q_OBJECT
public:
    enum class Scheme { noPreference, dark, light };

    // Asks the portal once (without blocking) and then follows its changes.
    explicit ColorSchemePortal(QDBusConnection bus, QObject* parent = nullptr);

    Scheme scheme() const { return scheme_; }

    // The portal's value (a number, possibly wrapped in one or two variants): 1 dark, 2 light,
    // anything else no preference.
    static Scheme schemeFromValue(const QVariant& value);

signals:
    void schemeChanged();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setScheme(Scheme scheme);

    Scheme scheme_ = Scheme::noPreference;
};
