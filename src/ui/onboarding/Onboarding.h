#pragma once

#include <QObject>
#include <QPointer>

class AlertService;
class Defaults;
class QWidget;
class UsageStore;

// The welcome shown on the first start. For now a single window with one button that finishes
// the welcome; its steps come with the settings and onboarding work.
class Onboarding : public QObject {
    Q_OBJECT
public:
    Onboarding(Defaults& defaults, AlertService& alerts, QObject* parent = nullptr);
    ~Onboarding() override;

    // Opens (or brings forward) the welcome window for the store.
    void showOnboarding(UsageStore& store);
    // Marks the welcome as done ("onboardingDone"), closes the window and asks for permission to
    // post notifications.
    void finishOnboarding();

    // The welcome window while it is open.
    QWidget* window() const { return window_; }

private:
    Defaults& defaults_;
    AlertService& alerts_;
    QPointer<QWidget> window_;
};
