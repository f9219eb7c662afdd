#pragma once

#include "ui/settings/BrowserWait.h"

#include <QString>

#include <functional>

class AlertManager;
class AntigravityGoogle;
class AppSignals;
class LoginItem;
class DailyDiagnostics;
class GlobalShortcut;
class KeyLayout;
class Relauncher;
class Updater;
class Workspace;

// What the settings pages use besides the store, handed down from the application. Every member
// may be absent (tests, benchmarks): a page then leaves out what needs it.
struct SettingsServices {
    // Starts the tool's sign-in; the completion runs on the main thread once it has succeeded.
    std::function<void(const QString& toolId, std::function<void()> completion)> startBrowserLogin;
    // Whether that sign-in waits for the browser, and ending the wait.
    SignInWait signInWait;
    // Whether the tool's Log In already opens the website's login window in the application
    // (a build without its browser client): its card then offers no second way there. Absent:
    // no tool's does.
    std::function<bool(const QString& toolId)> opensInAppWindow;
    // Antigravity, the desktop application: open it (or its download page), and start it in the
    // background when "keepAntigravityRunning" asks for it.
    std::function<void()> openAntigravity;
    std::function<void()> keepAntigravityRunningIfWanted;
    // The Google sign-in for Antigravity's quota.
    AntigravityGoogle* google = nullptr;
    // The in-process announcements ("antigravityGoogleChanged").
    AppSignals* appSignals = nullptr;
    // The About page's software updates and the desktop that opens its links.
    Updater* updater = nullptr;
    Workspace* workspace = nullptr;
    // The Alerts page: evaluates the alerts again and tells whether notifications can be shown.
    AlertManager* alerts = nullptr;
    // The General page: open at login, the restart after an import, the welcome window and
    // quitting (ends the event loop normally).
    LoginItem* loginItem = nullptr;
    Relauncher* relauncher = nullptr;
    std::function<void()> showOnboarding;
    std::function<void()> quit;
    // The Appearance page: gives the application and the panel the stored looks.
    std::function<void()> applyAppearance;
    // The Diagnostics page's report-a-problem sheet sends through it.
    DailyDiagnostics* diagnostics = nullptr;
    // The General page's shortcut row: whether the desktop offers a global shortcut, and the
    // names of the keys in the user's layout.
    const GlobalShortcut* globalShortcut = nullptr;
    const KeyLayout* keyLayout = nullptr;
    // Whether the desktop shows the application's tray item; absent: it does.
    std::function<bool()> trayShown;
};
