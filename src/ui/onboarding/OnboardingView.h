#pragma once

#include "model/SettingsEnums.h"
#include "ui/onboarding/ToolSetupRow.h"
#include "ui/panel/PanelAccess.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AlertService;
class AntigravityGoogle;
class AppSignals;
class LoginItem;
class QPushButton;
class QScrollArea;
class StepDots;
class StepStack;
class UsageStore;

// What the welcome window needs from outside: the alerts to set up when it finishes, the login
// item, the sign-ins, the Antigravity launcher and how the panel opens.
struct OnboardingServices {
    AlertService& alerts;
    LoginItem& loginItem;
    ToolSetupRow::StartLogin startLogin;
    AntigravityGoogle* google = nullptr;  // absent: no Google sign-in offered
    AppSignals* appSignals = nullptr;     // absent: nobody announces a Google sign-in
    // Starts Antigravity hidden when "keepAntigravityRunning" is on and it isn't running.
    std::function<void()> keepAntigravityRunningIfWanted;
    // Whether a tool's sign-in waits for the browser, and ending the wait.
    SignInWait signInWait;
    // How the panel opens on this desktop; absent: from the tray.
    std::function<PanelAccess()> panelAccess;
};

// The welcome window's content: four steps (welcome, connect the tools, pick the menu-bar look,
// all set) with the dots and the buttons below them. Its state (the step and the two choices
// of the last step) lives as long as the view.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSteps = 4;
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 520;
    static inline const QString kKeepAntigravityKey = QStringLiteral("keepAntigravityRunning");

    OnboardingView(UsageStore& store, OnboardingServices services, std::function<void()> onDone,
                   QWidget* parent = nullptr);

    int step() const { return step_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    bool keepGemini() const { return keepGemini_; }
    // Why the login item couldn't be registered when finishing; empty when nothing failed.
    const QString& loginFailure() const { return loginFailure_; }

    void next();
    void back();
    // Completing or skipping: registers the login item when wanted and not there yet, then
    // hands over to `onDone`. A failed registration keeps the window open on the last step,
    // with the failure under the switch and the switch as the login item is.
    void finish();
    void selectStyle(MenuBarStyle style);
    // The way the panel opens changed (a shortcut refused or granted, its key named by another
    // layout): the step on screen says the new one.
    void showPanelAccess();
    void setKeepAntigravityRunning(bool keep);
    void setLaunchAtLogin(bool launch) { launchAtLogin_ = launch; }

    QWidget* stepContent() const;
    StepDots* dots() const { return dots_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* skipButton() const { return skip_; }
    // The scrolling area of the step above the footer.
    QScrollArea* body() const { return body_; }

private:
    void showStep(int step, bool animated);
    void showLoginFailure();
    QWidget* makeStep(int step);
    QWidget* makeWelcome();
    QWidget* makeConnect();
    QWidget* makeLook();
    QWidget* makeDone();
    void primaryClicked();
    PanelAccess panelAccess() const;

    QPointer<UsageStore> store_;
    OnboardingServices services_;
    std::function<void()> onDone_;
    int step_ = 0;
    bool launchAtLogin_ = true;
    bool keepGemini_ = false;
    QString loginFailure_;

    QScrollArea* body_ = nullptr;
    StepStack* stack_ = nullptr;
    StepDots* dots_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* primary_ = nullptr;
};
