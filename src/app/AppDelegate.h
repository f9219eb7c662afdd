#pragma once

#include "ui/panel/PanelAccess.h"
#include "ui/panel/PanelPlace.h"
#include "ui/settings/SettingsServices.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

class AppServices;
class Appearance;
class ColorSchemePortal;
class DesktopSignals;
class GlobalShortcut;
class HotKey;
class IconCache;
class KeyLayout;
class ClosingClick;
class CrashReporter;
class Onboarding;
class PanelWindow;
class ReducedMotion;
class ScrollBurst;
class ScrollGesture;
class StatusHostingView;
class StatusItem;
class TrayIcon;
class UpdateCheckDialog;
class Updater;
class UsageStore;
struct Environment;

// The application itself: it owns the one store, the tray item with its label, the panel, the
// scroll handling, the folder watcher and the hot key for the life of the process, and wires
// them together when launching finishes. Afterwards it only reacts: a click on the tray item or
// the hot key opens or closes the panel, the openPanel signal opens it, scrolling over the item
// switches the tool or the week/session view, every change of the store redraws the item, and
// the refresh signal refreshes at once.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // How long after launch a tray may still turn up (autostart starts us beside the desktop's
    // panel, which is about ready by then) before the panel opens as a window instead. A tray
    // that comes later takes over from the window.
    static constexpr double kTrayGraceSeconds = 3;

    // Creates the store (which loads the settings and starts the first refresh) and the panel.
    AppDelegate(Environment& env, AppServices& services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; run once, when the event loop has started.
    void applicationDidFinishLaunching();

    // Opens the panel or closes it, by the tray: where the item was last clicked, else where
    // the tray shows it, else in the corner by the desktop's bar. Without a tray the panel still
    // opens (in the screen's corner), so the application stays usable through its signals and
    // the hot key.
    //
    // A desktop that shows no tray at all (neither a StatusNotifierWatcher nor an XEmbed tray)
    // still gets to see the application: a few seconds after launch (and not before the welcome
    // of a first start is finished), when no tray has turned up, the panel opens once as a
    // normal window that names the shortcut. So does one whose tray won't keep the item (it
    // refused it, or kept dropping it), once the tray has given its last word.
    void toggle();

    // How the panel is opened on this desktop now: from the tray, or with the shortcut.
    PanelAccess panelAccess() const;

    UsageStore& store() { return *store_; }
    PanelWindow& panel() { return *panel_; }
    // Absent before launching has finished.
    TrayIcon* trayIcon() { return trayIcon_.get(); }
    StatusHostingView* host();
    StatusItem* statusItem() { return statusItem_.get(); }
    HotKey* hotKey() { return hotKey_.get(); }
    ScrollGesture* scrollGesture() { return scroll_.get(); }
    Onboarding* onboarding() { return onboarding_.get(); }
    Appearance* appearance() { return appearance_.get(); }
    Updater* updater() { return updater_.get(); }
    IconCache* iconCache() { return iconCache_.get(); }

private:
    // What the settings window's pages use besides the store.
    SettingsServices settingsServices();
    void toggleAt(std::optional<QPoint> anchor, bool fromTray);
    // Where an opening that comes with no click (the menu's row, the hot key, a notification,
    // the openPanel signal) puts the panel: by the tray, as far as it is known.
    std::optional<QPoint> trayPlace() const;
    // Opens the panel as a window once the grace after launch is over, when there is no tray.
    void showPanelWithoutTrayLater();
    void showPanelWithoutTray();
    // Puts the way to reopen the panel in its window's note, on the welcome's last step and,
    // without a tray, in the log.
    void tellHowToReopen();
    void applyPanelAppearance();
    void refreshRequested();
    void openPanelRequested();

    Environment& env_;
    AppServices& services_;
    std::unique_ptr<UsageStore> store_;
    std::unique_ptr<TrayIcon> trayIcon_;
    std::unique_ptr<PanelWindow> panel_;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<GlobalShortcut> globalShortcut_;
    // The X server's layout, else the Wayland compositor's keymap; absent without either.
    std::unique_ptr<KeyLayout> keyLayout_;
    std::unique_ptr<HotKey> hotKey_;
    std::unique_ptr<ScrollGesture> scroll_;
    std::unique_ptr<ScrollBurst> scrollBurst_;
    std::unique_ptr<QObject> watcher_;

    std::unique_ptr<CrashReporter> crashReporter_;
    std::unique_ptr<ColorSchemePortal> colorScheme_;
    std::unique_ptr<Appearance> appearance_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<UpdateCheckDialog> updateCheck_;
    std::unique_ptr<IconCache> iconCache_;
    std::unique_ptr<Onboarding> onboarding_;
    std::unique_ptr<DesktopSignals> desktopSignals_;
    std::unique_ptr<ReducedMotion> reducedMotion_;
    // Where the tray item was last clicked, with its screen as it was then.
    std::optional<PanelPlace::TrayClick> lastTrayClick_;
    // The click that last closed the panel, whose tray activation must not open it again.
    std::unique_ptr<ClosingClick> closingClick_;
    QDateTime launchedAt_;
    // The last line the log got about opening the panel without a tray.
    QString toldHowToReopen_;
};
