#pragma once

#include "FakeAntigravityGoogle.h"
#include "ui/settings/BrowserWait.h"

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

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
