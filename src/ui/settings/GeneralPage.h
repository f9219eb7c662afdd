#pragma once

#include "platform/GlobalShortcut.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppSignals;
class KeyLayout;
class LoginItem;
class QComboBox;
class QLabel;
class QPushButton;
class Relauncher;
class SettingsSwitch;
class SettingsTransfer;
class ShortcutRecorder;
class UsageStore;

// The General page: open at login, the refresh speed, export and import of the settings, the
// global shortcut, the welcome screens again, and quitting. There is no widgets section: no
// desktop here has widgets of ours to set up.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        LoginItem* loginItem = nullptr;    // absent: the switch is off and does nothing
        AppSignals& appSignals;            // the shortcut's announcements
        Relauncher* relauncher = nullptr;  // the restart after an import
        std::function<void()> showOnboarding;
        std::function<void()> quit;  // ends the event loop normally
        // Absent: the desktop is taken to offer a shortcut, and keys get their US names.
        const GlobalShortcut* globalShortcut = nullptr;
        const KeyLayout* keyLayout = nullptr;
        // Whether the desktop shows the tray item; absent: it does.
        std::function<bool()> trayShown;
    };
    GeneralPage(UsageStore& store, Services services, QWidget* parent = nullptr);
    ~GeneralPage() override;

    SettingsSwitch* loginSwitch() const { return login_; }
    QLabel* loginError() const { return loginError_; }
    QComboBox* refreshPicker() const { return speed_; }
    ShortcutRecorder* recorder() const { return recorder_; }
    // The shortcut section's footer: shown only when the desktop offers no global shortcut.
    QLabel* shortcutUnavailable() const { return shortcutUnavailable_; }
    // Under the recorder: shown only while the desktop refuses the saved shortcut.
    QLabel* shortcutRefused() const { return shortcutRefused_; }
    // What that line says for a refusal of `shortcut` (its text as the recorder shows it).
    static QString refusalText(GlobalShortcut::Refusal refusal, const QString& shortcut);
    SettingsTransfer& transfer() const { return *transfer_; }

    // What the switch does on a change to `on`: register or unregister; on failure show its
    // text and put the switch back to the real state, undoing what was half made. The text
    // stays until a later change succeeds, here or in the welcome; one that failed there shows
    // from the start.
    void setLaunchAtLogin(bool on);

private:
    void showRefusal();

    UsageStore& store_;
    Services services_;
    std::unique_ptr<SettingsTransfer> transfer_;
    SettingsSwitch* login_ = nullptr;
    QLabel* loginError_;
    QComboBox* speed_ = nullptr;
    ShortcutRecorder* recorder_ = nullptr;
    QLabel* shortcutRefused_;
    QLabel* shortcutUnavailable_;
};
