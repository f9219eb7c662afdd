#pragma once

#include <QObject>

// The application's own announcements between parts that do not know each other. One instance
// lives as long as the application and is handed to whoever posts or listens; nothing here
// leaves the process (other programs reach us through DesktopSignals).
class AppSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The global shortcut was saved or turned off; the hot key registers it again.
    void shortcutChanged();
    // A shortcut recorder starts (true) or stops (false) taking keys: the hot key lets go of
    // its key meanwhile, so the current shortcut can be pressed to record it again.
    void shortcutRecording(bool recording);
    // The keyboard's layout changed (another keymap, or another of its layouts in use): the
    // keys are named anew, in the recorder and for the desktop.
    void keyLayoutChanged();
    // A Google sign-in for Antigravity has just been stored (never sent on sign-out).
    void antigravityGoogleChanged();
    // The look was applied again; the panel takes its own look.
    void appAppearanceChanged();
    // A tool's browser sign-in started or stopped waiting for the browser.
    void signInWaitingChanged(const QString& toolId);
};
