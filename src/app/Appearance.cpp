#include "app/Appearance.h"

#include "platform/Defaults.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QWidget>

Appearance::Appearance(const Defaults& defaults, ColorSchemePortal* desktop, QObject* parent)
    : QObject(parent), defaults_(defaults), desktop_(desktop) {
    if (desktop_) {
        connect(desktop_, &ColorSchemePortal::schemeChanged, this, &Appearance::applyAppearance);
    }
}

AppAppearance Appearance::loadAppearance(const Defaults& defaults, const QString& key) {
    const std::optional<QString> raw = defaults.string(key);
    return raw ? SettingsEnums::appearanceFromRaw(*raw).value_or(AppAppearance::system)
               : AppAppearance::system;
}

AppAppearance Appearance::windowsAppearance(const Defaults& defaults) {
    const bool separate = defaults.boolean(QStringLiteral("appearanceSeparate")).value_or(false);
    return loadAppearance(
        defaults, separate ? QStringLiteral("appearanceWindows") : QStringLiteral("appAppearance"));
}

AppAppearance Appearance::panelAppearance(const Defaults& defaults) {
    const bool separate = defaults.boolean(QStringLiteral("appearanceSeparate")).value_or(false);
    return loadAppearance(
        defaults, separate ? QStringLiteral("appearancePanel") : QStringLiteral("appAppearance"));
}

QPalette Appearance::palette(AppAppearance look) const {
    switch (look) {
        case AppAppearance::light:
            return Palettes::light();
        case AppAppearance::dark:
            return Palettes::dark();
        case AppAppearance::system:
            break;
    }
    // With no preference (no portal, or one that has none) the light look: the platform's own
    // palette is not made for our windows, and its secondary texts and accent don't read.
    const auto scheme = desktop_ ? desktop_->scheme() : ColorSchemePortal::Scheme::noPreference;
    return scheme == ColorSchemePortal::Scheme::dark ? Palettes::dark() : Palettes::light();
}

void Appearance::applyAppearance() {
    QApplication::setPalette(palette(windowsAppearance(defaults_)));
    emit appAppearanceChanged();
}

void Appearance::applyToPanel(QWidget& panel) const {
    // A window with a palette of its own keeps it whatever the application's becomes.
    panel.setPalette(palette(panelAppearance(defaults_)));
}
