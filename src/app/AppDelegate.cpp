#include "app/AppDelegate.h"

#include "app/AppServices.h"
#include "app/Appearance.h"
#include "app/ClosingClick.h"
#include "app/Dashboards.h"
#include "app/LoginPlaces.h"
#include "model/ServiceAddresses.h"
#include "platform/AppSignals.h"
#include "platform/Clock.h"
#include "platform/Consent.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "platform/linux/ColorSchemePortal.h"
#include "platform/linux/DesktopSignals.h"
#include "platform/linux/SessionGlobalShortcut.h"
#include "platform/linux/TrayIcon.h"
#include "platform/linux/WaylandKeyLayout.h"
#include "platform/linux/X11KeyLayout.h"
#include "services/CrashReporter.h"
#include "services/HotKey.h"
#include "services/IconCache.h"
#include "services/Shortcut.h"
#include "services/Updater.h"
#include "store/UsageStore.h"
#include "ui/kit/ReducedMotion.h"
#include "ui/kit/ToolIcon.h"
#include "ui/menubar/ScrollBurst.h"
#include "ui/menubar/ScrollGesture.h"
#include "ui/menubar/StatusHostingView.h"
#include "ui/menubar/StatusItem.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelPlace.h"
#include "ui/panel/PanelWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/UpdateCheckDialog.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDebug>
#include <QPointer>

namespace {

SignInWait signInWait(SignInServices& signIn) {
    return {[&signIn](const QString& toolId) { return signIn.isSignInWaiting(toolId); },
            [&signIn](const QString& toolId) {
                signIn.cancelSignIn(toolId);
            }};
}

}  // namespace

AppDelegate::AppDelegate(Environment& env, AppServices& services, QObject* parent)
    : QObject(parent), env_(env), services_(services) {
    store_ = std::make_unique<UsageStore>(env_, services_.storeServices(), services_.providers());
    panel_ = std::make_unique<PanelWindow>();
    closingClick_ = std::make_unique<ClosingClick>(env_.clock);
    connect(panel_.get(), &PanelWindow::dismissed, closingClick_.get(), &ClosingClick::panelClosed);
}

AppDelegate::~AppDelegate() {
    // The hot key lets go of its shortcut as it goes, which the note would hear of while the
    // rest of this object is already gone.
    if (globalShortcut_) {
        globalShortcut_->disconnect(this);
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    launchedAt_ = env_.clock.now();
    // 1. Crash reports: capturing began in main (this only makes sure of it); those of
    // earlier runs go out.
    crashReporter_ = std::make_unique<CrashReporter>(env_.defaults, services_.diagnostics());
    crashReporter_->subscribe();
    crashReporter_->handlePastReports();

    // 2. The chosen look.
    QDBusConnection bus = QDBusConnection::sessionBus();
    colorScheme_ = std::make_unique<ColorSchemePortal>(bus);
    appearance_ = std::make_unique<Appearance>(env_.defaults, colorScheme_.get());
    appearance_->applyAppearance();

    // 3. An accessory application: no main window, and closing a window does not quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // 4. Alerts. Linux desktops ask no permission: the "request" checks that a notification
    // server is there. A click on a notification opens the panel.
    AlertService& alerts = services_.alerts();
    alerts.registerDefaults();
    if (Consent::given(env_.defaults)) {
        alerts.requestAuthorization();
    }
    connect(&services_.notifier(), &Notifier::clicked, this, &AppDelegate::openPanelRequested,
            Qt::QueuedConnection);
    SignInServices* signInForWelcome = &services_.storeServices().signIn;
    onboarding_ = std::make_unique<Onboarding>(
        env_.defaults,
        OnboardingServices{
            alerts, services_.loginItem(),
            [signInForWelcome](const QString& toolId, std::function<void()> completion) {
                signInForWelcome->startBrowserLogin(toolId, std::move(completion));
            },
            &services_.antigravityGoogle(), &services_.appSignals(),
            [this] { services_.antigravity().keepAntigravityRunningIfWanted(); },
            signInWait(*signInForWelcome),
            [this] {
                return panelAccess();
            }});

    // 5. Services that only need to exist.
    updater_ = std::make_unique<Updater>(env_, services_.workspace(), services_.relauncher(),
                                         Updater::buildSetup());
    updateCheck_ = std::make_unique<UpdateCheckDialog>(*updater_);
    IconCache::moveIcons(IconCache::formerIconsDirectory(), IconCache::iconsDirectory());
    iconCache_ = std::make_unique<IconCache>(env_.defaults, env_.clock, IconCache::iconsDirectory(),
                                             env_.appGroupFolder);
    // Tool icons everywhere show the cached favicons (unless a tool has its own image).
    ToolIcon::useIconCache(iconCache_.get());
    iconCache_->loadCached();
    // Nothing leaves this computer before the welcome is finished or skipped: the missing
    // icons and the first update check wait for it.
    if (Consent::given(env_.defaults)) {
        iconCache_->fetchMissing();
    }
    connect(onboarding_.get(), &Onboarding::finished, this, [this] {
        iconCache_->fetchMissing();
        updater_->consentGiven();
    });

    // 6. Antigravity in the background, when wanted.
    services_.antigravity().keepAntigravityRunningIfWanted();

    // 7. The tray item.
    trayIcon_ = std::make_unique<TrayIcon>(bus, env_.clock);
    connect(trayIcon_.get(), &TrayIcon::activated, this, [this](std::optional<QPoint> position) {
        // Kept for later openings only where the pointer is known to be on the tray.
        lastTrayClick_ = PanelPlace::trayClick(position ? position : TrayIcon::trustedPointer());
        toggleAt(position ? position : std::optional<QPoint>(QCursor::pos()), true);
    });
    // Another tray (a host started anew, the item taken by another kind) may sit elsewhere.
    connect(trayIcon_.get(), &TrayIcon::kindChanged, this, [this] { lastTrayClick_.reset(); });
    // A tray that won't keep the item is as good as none: the log says how the panel opens, and
    // the panel opens as a window (not before the welcome of a first start is finished).
    connect(trayIcon_.get(), &TrayIcon::itemRefused, this, [this] {
        tellHowToReopen();
        if (Consent::given(env_.defaults)) {
            showPanelWithoutTrayLater();
        }
    });

    // 8. The panel's look, now and whenever the look changes.
    applyPanelAppearance();
    connect(appearance_.get(), &Appearance::appAppearanceChanged, this,
            &AppDelegate::applyPanelAppearance);
    connect(appearance_.get(), &Appearance::appAppearanceChanged, &services_.appSignals(),
            &AppSignals::appAppearanceChanged);

    // 9. The panel's content, laid out once now so the first opening is quick.
    const StoreServices neighbours = services_.storeServices();
    SignInServices* signIn = &neighbours.signIn;
    auto* content = new MenuContent(
        *store_, PanelServices{*updater_, neighbours.remoteRules,
                               [this](const QString& toolId) {
                                   Dashboards::openDashboard(
                                       toolId, ServiceAddresses(env_.defaults),
                                       services_.workspace(), services_.antigravity());
                               },
                               &LoginPlaces::webLoginPlaceName,
                               [signIn](const QString& toolId, std::function<void()> completion) {
                                   signIn->startBrowserLogin(toolId, std::move(completion));
                               },
                               [this] { showSettings(*store_, settingsServices()); },
                               [] {
                                   QCoreApplication::quit();
                               }});
    panel_->setContent(content);
    reducedMotion_ = std::make_unique<ReducedMotion>(bus);
    content->setReducedMotion(reducedMotion_->reduced());
    connect(reducedMotion_.get(), &ReducedMotion::reducedChanged, content,
            &MenuContent::setReducedMotion);
    content->warmUp();

    // 10. Scrolling over the tray item. Tray hosts send bare steps; they are grouped into
    // gestures before the decision.
    scroll_ = std::make_unique<ScrollGesture>(*store_, env_.clock, this);
    scrollBurst_ = std::make_unique<ScrollBurst>(
        env_.clock, this,
        [this](const ScrollEvent& event) { scroll_->local(event, ScrollTarget::overItem); });
    connect(
        trayIcon_.get(), &TrayIcon::scrolled, this,
        [this](int delta, Qt::Orientation orientation) { scrollBurst_->step(delta, orientation); });

    // 11. The item's icon, words, tooltip and menu, redrawn on every change of the store and
    // once now.
    statusItem_ = std::make_unique<StatusItem>(
        *store_, *trayIcon_,
        StatusItem::Actions{[this] { openPanelRequested(); }, [this] { refreshRequested(); },
                            [this] { showSettings(*store_, settingsServices()); },
                            [] {
                                QCoreApplication::quit();
                            }});
    panel_->setAccessibleName(store_->accessibilityLabel());
    connect(store_.get(), &UsageStore::changed, this,
            [this] { panel_->setAccessibleName(store_->accessibilityLabel()); });

    // 12. The welcome, the first time. Without a tray the panel shows as a window after it.
    connect(onboarding_.get(), &Onboarding::finished, this,
            &AppDelegate::showPanelWithoutTrayLater);
    if (!Consent::given(env_.defaults)) {
        onboarding_->showOnboarding(*store_);
    } else {
        showPanelWithoutTrayLater();
    }

    // 13. The folder watcher.
    QPointer<AppDelegate> self(this);
    watcher_ = services_.makeActivityWatcher([self] {
        if (self) {
            self->store_->refreshIfStale();
        }
    });

    // 14. The hot key.
    globalShortcut_ = std::make_unique<SessionGlobalShortcut>(bus, env_.clock);
    // A new keymap, or another of its layouts in use, renames the keys everywhere.
    if (auto x11 = X11KeyLayout::create()) {
        connect(x11.get(), &X11KeyLayout::keymapChanged, &services_.appSignals(),
                &AppSignals::keyLayoutChanged);
        keyLayout_ = std::move(x11);
    } else if (auto wayland = WaylandKeyLayout::forApplication()) {
        connect(wayland.get(), &WaylandKeyLayout::keymapChanged, &services_.appSignals(),
                &AppSignals::keyLayoutChanged);
        keyLayout_ = std::move(wayland);
    }
    hotKey_ = std::make_unique<HotKey>(
        [self] {
            if (self) {
                QMetaObject::invokeMethod(self, &AppDelegate::toggle, Qt::QueuedConnection);
            }
        },
        &env_.defaults, globalShortcut_.get(), &services_.appSignals(), keyLayout_.get());

    // A new Google sign-in brings Antigravity's numbers: read them, wherever the sign-in was
    // started (a settings card, the welcome), even once its window has closed.
    connect(&services_.appSignals(), &AppSignals::antigravityGoogleChanged, store_.get(),
            &UsageStore::refresh);

    // Without a tray the log says how the panel opens, and says it again whenever that changes.
    // The panel's window keeps its note current the same way: a shortcut named there must be one
    // the desktop granted, and the desktop may refuse it later (a portal that asks the user) or
    // grant another one the user records meanwhile, and names its key by the layout in use.
    tellHowToReopen();
    connect(globalShortcut_.get(), &GlobalShortcut::refusalChanged, this,
            &AppDelegate::tellHowToReopen);
    connect(globalShortcut_.get(), &GlobalShortcut::availabilityChanged, this,
            &AppDelegate::tellHowToReopen);
    connect(&services_.appSignals(), &AppSignals::shortcutChanged, this,
            &AppDelegate::tellHowToReopen);
    connect(&services_.appSignals(), &AppSignals::shortcutRecording, this,
            &AppDelegate::tellHowToReopen);
    connect(&services_.appSignals(), &AppSignals::keyLayoutChanged, this,
            &AppDelegate::tellHowToReopen);

    // 15, 16. The two signals from other programs.
    desktopSignals_ = std::make_unique<DesktopSignals>(bus);
    connect(desktopSignals_.get(), &DesktopSignals::refreshRequested, this,
            &AppDelegate::refreshRequested, Qt::QueuedConnection);
    connect(desktopSignals_.get(), &DesktopSignals::openPanelRequested, this,
            &AppDelegate::openPanelRequested, Qt::QueuedConnection);
}

void AppDelegate::toggle() {
    toggleAt(trayPlace(), false);
}

std::optional<QPoint> AppDelegate::trayPlace() const {
    const std::optional<QRect> icon = trayIcon_ ? trayIcon_->geometry() : std::nullopt;
    // The bar (and the tray on it) may have moved since the click, or the screen changed size.
    if (lastTrayClick_ && PanelPlace::stillOnTheBar(
                              *lastTrayClick_, PanelPlace::screenAt(lastTrayClick_->at), icon)) {
        return lastTrayClick_->at;
    }
    if (icon) {
        return icon->center();
    }
    // The panel finds the edge the desktop's bar is on.
    return std::nullopt;
}

void AppDelegate::toggleAt(std::optional<QPoint> anchor, bool fromTray) {
    if (panel_->isShown()) {
        panel_->hide();
        return;
    }
    // A click on the tray item while the panel was open closed it already.
    if (fromTray && closingClick_->claim()) {
        return;
    }
    closingClick_->panelOpened();
    // Counted before showing, so the rings start empty in the first frame and fill from there.
    store_->addPanelOpen();
    panel_->showNear(anchor);
    store_->refresh();
}

StatusHostingView* AppDelegate::host() {
    return statusItem_ ? &statusItem_->host() : nullptr;
}

void AppDelegate::showPanelWithoutTrayLater() {
    const double since = launchedAt_.msecsTo(env_.clock.now()) / 1000.0;
    env_.clock.callAfter(std::max(0.0, kTrayGraceSeconds - since), this,
                         [this] { showPanelWithoutTray(); });
}

void AppDelegate::showPanelWithoutTray() {
    // A tray that runs may still take the item (a new offer after a drop can come after the
    // grace); it opens the window once it refuses the item.
    if (!trayIcon_ || trayIcon_->trayAvailable() || panel_->isShown()) {
        return;
    }
    store_->addPanelOpen();
    panel_->showAsWindow(panelAccess().reopenNote());
    store_->refresh();
}

PanelAccess AppDelegate::panelAccess() const {
    PanelAccess access;
    access.tray = trayIcon_ && trayIcon_->trayAvailable();
    const std::optional<Shortcut> shortcut = Shortcut::current(env_.defaults);
    // Before the hot key is made (the welcome of a first start comes first) the saved shortcut
    // counts; after, only one the desktop has bound: none while the way to bind it is still
    // being found out (availabilityChanged names it once bound), nor one it refused.
    const bool bound =
        !globalShortcut_ || (globalShortcut_->available().value_or(false) &&
                             globalShortcut_->refusal() == GlobalShortcut::Refusal::none);
    if (shortcut && shortcut->chord() && bound) {
        access.shortcut = shortcut->display(keyLayout_.get());
    }
    return access;
}

void AppDelegate::tellHowToReopen() {
    // While a new shortcut is being recorded the old one is let go for a moment: that says
    // nothing about the way back.
    if (hotKey_ && hotKey_->paused()) {
        return;
    }
    const PanelAccess access = panelAccess();
    if (panel_->isShown() && panel_->isWindowMode()) {
        panel_->setHowToReopen(access.reopenNote());
    }
    if (onboarding_) {
        onboarding_->panelAccessChanged();
    }
    if (trayIcon_->trayAvailable()) {
        return;
    }
    const QString message = trayIcon_->watcherRunning()
                                ? TrayIcon::itemNotKeptMessage(access.shortcut)
                                : TrayIcon::noTrayMessage(access.shortcut);
    if (message != toldHowToReopen_) {
        toldHowToReopen_ = message;
        qInfo().noquote() << message;
    }
}

void AppDelegate::applyPanelAppearance() {
    appearance_->applyToPanel(*panel_);
}

void AppDelegate::refreshRequested() {
    store_->setForceWidgetReload(true);
    if (store_->refreshing()) {
        store_->reloadWidgetsIfNeeded();
    }
    store_->refresh();
}

void AppDelegate::openPanelRequested() {
    if (!panel_->isShown()) {
        toggle();
    }
}

SettingsServices AppDelegate::settingsServices() {
    SignInServices* signIn = &services_.storeServices().signIn;
    AntigravityLauncher* antigravity = &services_.antigravity();
    SettingsServices settings;
    settings.startBrowserLogin = [signIn](const QString& toolId, std::function<void()> done) {
        signIn->startBrowserLogin(toolId, std::move(done));
    };
    settings.signInWait = signInWait(*signIn);
    settings.opensInAppWindow = [signIn](const QString& toolId) {
        return signIn->opensInAppWindow(toolId);
    };
    settings.openAntigravity = [antigravity] {
        antigravity->openAntigravity();
    };
    settings.keepAntigravityRunningIfWanted = [antigravity] {
        antigravity->keepAntigravityRunningIfWanted();
    };
    settings.appSignals = &services_.appSignals();
    settings.google = &services_.antigravityGoogle();
    settings.updater = updater_.get();
    settings.workspace = &services_.workspace();
    settings.alerts = &services_.alertManager();
    settings.loginItem = &services_.loginItem();
    settings.relauncher = &services_.relauncher();
    settings.showOnboarding = [this] {
        onboarding_->showOnboarding(*store_);
    };
    settings.quit = [] {
        QCoreApplication::quit();
    };
    settings.applyAppearance = [this] {
        appearance_->applyAppearance();
    };
    settings.diagnostics = &services_.diagnostics();
    settings.globalShortcut = globalShortcut_.get();
    settings.keyLayout = keyLayout_.get();
    settings.trayShown = [this] {
        return panelAccess().tray;
    };
    return settings;
}
