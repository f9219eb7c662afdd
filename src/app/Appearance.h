#pragma once

#include "model/SettingsEnums.h"
#include "platform/linux/ColorSchemePortal.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

class Defaults;
class QWidget;

// The light or dark look of our windows and of the panel.
//
// Settings (standard suite): "appAppearance" is the look of everything while
// "appearanceSeparate" is false; while it is true, "appearanceWindows" is the look of the
// windows and "appearancePanel" that of the panel. Each holds the raw text of an
// AppAppearance; an absent or unknown text means System, which follows the desktop's colour
// scheme where the desktop portal tells it, and is light where the desktop has no preference.
class Appearance : public QObject {
    Q_OBJECT
public:
    // `desktop` may be null (no session bus): System is then light.
    Appearance(const Defaults& defaults, ColorSchemePortal* desktop, QObject* parent = nullptr);

    static AppAppearance loadAppearance(const Defaults& defaults, const QString& key);
    static AppAppearance windowsAppearance(const Defaults& defaults);
    static AppAppearance panelAppearance(const Defaults& defaults);

    // The palette a look stands for, now.
    QPalette palette(AppAppearance look) const;

    // Gives the application the windows' look, then announces the change.
    void applyAppearance();
    // Gives `panel` the panel's look.
    void applyToPanel(QWidget& panel) const;

signals:
    // After every application of the look (and when the desktop's scheme changes).
    void appAppearanceChanged();

private:
    const Defaults& defaults_;
    QPointer<ColorSchemePortal> desktop_;
};
