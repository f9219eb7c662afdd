#pragma once

#include "FakeAntigravityGoogle.h"
#include "ui/settings/BrowserWait.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class UsageStore;

// Called with each window or page of the gallery once it is laid out and shown, and the name of
// its picture ("panel-critical-dark"); returns false when it failed.
using GalleryVisit = std::function<bool(QWidget& shown, const QString& name)>;

// The panel in its states, the settings window on the Tools and Menu Bar pages (and on every
// page on the small screen), the other settings pages and the welcome steps; each light and
// dark. True when every visit succeeded.
bool walkPanel(const GalleryVisit& visit);
bool walkSettings(const GalleryVisit& visit);
bool walkSettingsPages(const GalleryVisit& visit);
bool walkWelcome(const GalleryVisit& visit);
// While `walkSettings` visits a window: the store that window shows and changes; else null.
UsageStore* shownSettingsStore();

// Outside words that the gallery's windows show with markup characters in them: they show, and
// are heard, as written.
namespace PlantedMarkup {
inline const QString serverError = QStringLiteral("Server error 502 <html>");
inline const QString version = QStringLiteral("2.4.1-beta.20261216+build.7781 <b>&</b>");
inline const QString readError = QStringLiteral(
    "Could not read https://chatgpt.com/backend-api/wham/usage?"
    "account=guest_workspace_trial&kind=DEFAULT (HTTP 502 <b>)");
inline const QString syncError = QStringLiteral(
    "iCloud sync failed: R&D <proxy> refused "
    "https://sync.example.invalid/a/very/long/path/that/goes/on");
inline const QString reachError = QStringLiteral(
    "Could not reach https://chatgpt.com/backend-api/wham/usage?"
    "account=guest_workspace_trial (HTTP 502 <Bad Gateway> & more)");
inline const QString toolError = QStringLiteral("Cursor changed <b>its</b> usage page");
inline QStringList all() {
    return {serverError, version, readError, syncError, reachError, toolError};
}
}  // namespace PlantedMarkup

// The free area of a 1366 × 768 screen at 1.5 device pixels per point, under a 28-point top
// panel: where the windows must still fit.
inline const QRect kSmallScreen(0, 28, 911, 484);
// Brings the window's motion to rest without waiting it out: the springs and fades that end by
// themselves are at their ends, the brand marks filled. False when that did not happen.
bool settleMotion(QWidget& window);

// The sign-ins of the "signing in" pictures: Cursor's waits for the browser, the Google one
// could not start.
inline void showSigningIn(FakeAntigravityGoogle& google, SignInWait& wait) {
    google.setFailure(QStringLiteral(
        "Couldn't start Google sign-in: another program is using port 51123 on this computer. "
        "Close the program that signs in there, or finish its sign-in, then try again."));
    wait.isWaiting = [](const QString& toolId) {
        return toolId == QStringLiteral("cursor");
    };
}
