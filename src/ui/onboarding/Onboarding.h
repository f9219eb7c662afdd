#pragma once

#include "ui/onboarding/OnboardingView.h"

#include <QObject>
#include <QPointer>

class Defaults;
class OnboardingWindow;
class UsageStore;

// The welcome window's owner. There is at most one window: closing it only hides it (its step
// and choices are kept for a later showOnboarding); finishing drops it, so the next
// showOnboarding starts again at the first step.
class Onboarding : public QObject {
    Q_OBJECT
public:
    Onboarding(Defaults& defaults, OnboardingServices services, QObject* parent = nullptr);
    ~Onboarding() override;

    // Opens the welcome window for the store, or brings the existing one forward.
    void showOnboarding(UsageStore& store);
    // Marks the welcome as done ("onboardingDone"), closes and drops the window, registers the
    // alert defaults and checks that notifications can be shown; then announces finished().
    void finishOnboarding();
    // The way the panel opens changed: an open welcome names the new one.
    void panelAccessChanged();

    // The welcome window while there is one (also while it is hidden).
    QWidget* window() const;
    OnboardingView* view() const;

signals:
    // The welcome was finished or skipped: what waited for the user's go-ahead may start.
    void finished();

private:
    Defaults& defaults_;
    OnboardingServices services_;
    QPointer<OnboardingWindow> window_;
};
