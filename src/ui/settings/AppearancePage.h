#pragma once

#include "model/SettingsEnums.h"

#include <QWidget>

#include <functional>

class Defaults;
class QAbstractButton;
class QVBoxLayout;
class SettingsSwitch;

// The Appearance page: light, dark or system, once for everything ("appAppearance") or, with
// "appearanceSeparate", separately for the panel ("appearancePanel") and the windows
// ("appearanceWindows"). Each choice is stored as its raw text and applied at once.
class AppearancePage : public QWidget {
    Q_OBJECT
public:
    // `apply` gives the application and the panel the stored looks.
    AppearancePage(Defaults& defaults, std::function<void()> apply, QWidget* parent = nullptr);

    SettingsSwitch* separateSwitch() const { return separate_; }
    // The choice button of `kind` in the group bound to `key`; null while that group is hidden.
    QAbstractButton* choice(const QString& key, AppAppearance kind) const;
    // Whether the choice is drawn as chosen.
    static bool isSelected(const QAbstractButton* choice);

private:
    void rebuildGroups();
    QWidget* group(const QString& title, const QString& key);

    Defaults& defaults_;
    std::function<void()> apply_;
    SettingsSwitch* separate_;
    QVBoxLayout* groups_;
    QWidget* groupBox_ = nullptr;
};
