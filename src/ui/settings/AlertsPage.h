#pragma once

#include <QWidget>

class AlertManager;
class AlertService;
class LevelStepper;
class QLabel;
class QPushButton;
class SettingsSwitch;
class UsageStore;
class Workspace;

// The Alerts page: which limit notifications go out, the two warning levels (kept at least
// 5 points apart), the sound, and a warning while notifications cannot be shown. Every change
// is written at once; changes that alter what is due have the alerts evaluated again.
class AlertsPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        AlertService* alerts = nullptr;      // evaluates the store's reports again
        AlertManager* permission = nullptr;  // tells whether notifications can be shown
        Workspace* workspace = nullptr;      // starts the desktop's notification settings
    };
    AlertsPage(UsageStore& store, Services services, QWidget* parent = nullptr);

    // The desktop settings programs that show notification settings, in order of preference.
    static const QStringList& notificationSettingsEntries();

    // The level shown for a stored value: the value when finite and within the range, else the
    // default (nothing is written until the user changes it).
    static double shownLevel(std::optional<double> stored, double minimum, double maximum,
                             double fallback);

    LevelStepper* warnStepper() const { return warn_; }
    LevelStepper* criticalStepper() const { return critical_; }
    QLabel* warnLabel() const { return warnLabel_; }
    QLabel* criticalLabel() const { return criticalLabel_; }
    QWidget* permissionSection() const { return permission_; }
    QPushButton* settingsButton() const { return openSettings_; }
    SettingsSwitch* toggle(const QString& key) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void warnChanged(double level);
    void criticalChanged(double level);
    void afterLevelChange();
    void setLevel(LevelStepper* stepper, double level);
    void refreshTexts();
    double warnLevel() const;
    double criticalLevel() const;

    UsageStore& store_;
    Services services_;
    LevelStepper* warn_ = nullptr;
    LevelStepper* critical_ = nullptr;
    QLabel* warnLabel_ = nullptr;
    QLabel* criticalLabel_ = nullptr;
    QWidget* permission_ = nullptr;
    QPushButton* openSettings_ = nullptr;
    bool showing_ = false;  // a value set by the page itself, not by the user
};
