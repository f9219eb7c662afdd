#pragma once

#include <QString>

// How the user opens the panel on this desktop: from the tray, or, where the desktop shows none,
// with the global shortcut, or else by starting the application again (a second start opens the
// running one's panel).
struct PanelAccess {
    bool tray = true;
    // The shortcut in the desktop's form ("Ctrl+Alt+U"); empty when none is set or the desktop
    // gives the application none.
    QString shortcut;

    // What opens the panel without a tray, as the start of a sentence: "Press Ctrl+Alt+U" or
    // "Start Meterwick again".
    QString opener() const;
    // The panel window's note: "Meterwick keeps running when you close this window. Press
    // Ctrl+Alt+U to open it again."
    QString reopenNote() const;
};
