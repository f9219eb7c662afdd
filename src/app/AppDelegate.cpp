#include "app/AppDelegate.h"

#include "app/AppServices.h"
#include "app/Appearance.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "platform/linux/ColorSchemePortal.h"
#include "platform/linux/DesktopSignals.h"
#include "platform/linux/TrayIcon.h"
#include "services/HotKey.h"
#include "services/IconCache.h"
#include "services/MacCrashReporter.h"
#include "services/Updater.h"
#include "store/UsageStore.h"
#include "ui/menubar/ScrollGesture.h"
#include "ui/menubar/StatusHostingView.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QPointer>

namespace {

// A click on the tray icon while the panel is open takes the focus from the panel first, which
// closes it; the click itself then arrives as a toggle. One that comes this soon after such a
// close was meant to close the panel and must not open it again.
constexpr double kClickAfterDismissSeconds = 0.3;

bool onboardingDone(const Defaults& defaults) {
    return defaults.boolean(QStringLiteral("onboardingDone")).value_or(false);
}

}  // namespace

AppDelegate::AppDelegate(Environment& env, AppServices& services, QObject* parent)
    : QObject(parent), env_(env), services_(services) {
    store_ = std::make_unique<UsageStore>(env_, services_.storeServices(), services_.providers());
    popover_ = std::make_unique<PanelWindow>();
    connect(popover_.get(), &PanelWindow::dismissed, this,
            [this] { dismissedAt_ = env_.clock.now(); });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    // 1. Crash reports.
    crashReporter_ = std::make_unique<MacCrashReporter>(env_.defaults, services_.diagnostics());
    crashReporter_->subscribe();
    crashReporter_->handlePastReports();

    // 2. The chosen look.
    QDBusConnection bus = QDBusConnection::sessionBus();
    colorScheme_ = std::make_unique<ColorSchemePortal>(bus);
    appearance_ = std::make_unique<Appearance>(env_.defaults, colorScheme_.get());
    appearance_->applyAppearance();

    // 3. An accessory application: no main window, and closing a window does not quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // 4. Alerts. Linux desktops need no permission for notifications: once the welcome is done
    // the answer is always yes.
    AlertService& alerts = services_.alerts();
    alerts.registerDefaults();
    if (onboardingDone(env_.defaults)) {
        alerts.applyAuthorization(true);
    }
    onboarding_ = std::make_unique<Onboarding>(env_.defaults, alerts);

    // 5. Services that only need to exist.
    updater_ = std::make_unique<Updater>();
    iconCache_ = std::make_unique<IconCache>();

    // 6. Antigravity in the background, when wanted.
    services_.antigravity().keepAntigravityRunningIfWanted();

    // 7. The tray item and its label.
    item_ = std::make_unique<TrayIcon>(bus);
    host_ = std::make_unique<StatusHostingView>(*store_);
    connect(item_.get(), &TrayIcon::activated, this, [this](std::optional<QPoint> position) {
        toggleAt(position ? position : std::optional<QPoint>(QCursor::pos()), true);
    });

    // 8. The panel's look, now and whenever the look changes.
    applyPanelAppearance();
    connect(appearance_.get(), &Appearance::appAppearanceChanged, this,
            &AppDelegate::applyPanelAppearance);

    // 9. The panel's content.
    popover_->setContent(new MenuContent(*store_, [] { QCoreApplication::quit(); }));

    // 10. Scrolling over the tray item. Tray hosts send bare steps; they are grouped into
    // gestures before the decision.
    scroll_ = std::make_unique<ScrollGesture>(*store_, env_.clock, this);
    scrollBurst_ = std::make_unique<ScrollBurst>(
        env_.clock, this,
        [this](const ScrollEvent& event) { scroll_->local(event, ScrollTarget::overItem); });
    connect(item_.get(), &TrayIcon::scrolled, this, [this](int delta, Qt::Orientation orientation) {
        scrollBurst_->step(delta, orientation);
    });

    // 11. Redraw the item on every change of the store, and once now.
    connect(store_.get(), &UsageStore::changed, this, &AppDelegate::scheduleStatusItemUpdate);
    connect(&host_->label(), &StatusLabel::needsDisplay, this,
            &AppDelegate::scheduleStatusItemUpdate);
    updateStatusItem();

    // 12. The welcome, the first time.
    if (!onboardingDone(env_.defaults)) {
        onboarding_->showOnboarding(*store_);
    }

    // 13. The folder watcher.
    QPointer<AppDelegate> self(this);
    watcher_ = services_.makeActivityWatcher([self] {
        if (self) {
            self->store_->refreshIfStale();
        }
    });

    // 14. The hot key.
    hotKey_ = std::make_unique<HotKey>([self] {
        if (self) {
            QMetaObject::invokeMethod(self, &AppDelegate::toggle, Qt::QueuedConnection);
        }
    });

    // 15, 16. The two signals from other programs.
    desktopSignals_ = std::make_unique<DesktopSignals>(bus);
    connect(desktopSignals_.get(), &DesktopSignals::refreshRequested, this,
            &AppDelegate::refreshRequested, Qt::QueuedConnection);
    connect(desktopSignals_.get(), &DesktopSignals::openPanelRequested, this,
            &AppDelegate::openPanelRequested, Qt::QueuedConnection);
}

void AppDelegate::toggle() {
    toggleAt(std::nullopt, false);
}

void AppDelegate::toggleAt(std::optional<QPoint> anchor, bool fromTray) {
    if (popover_->isShown()) {
        popover_->hide();
        return;
    }
    if (fromTray && dismissedAt_ &&
        dismissedAt_->msecsTo(env_.clock.now()) < kClickAfterDismissSeconds * 1000) {
        dismissedAt_.reset();
        return;
    }
    popover_->showNear(anchor);
    store_->addPanelOpen();
    store_->refresh();
}

void AppDelegate::scheduleStatusItemUpdate() {
    if (updatePending_) {
        return;
    }
    updatePending_ = true;
    QMetaObject::invokeMethod(this, &AppDelegate::updateStatusItem, Qt::QueuedConnection);
}

void AppDelegate::updateStatusItem() {
    updatePending_ = false;
    if (!item_ || !host_) {
        return;
    }
    item_->setIcon(host_->images());
    item_->setToolTip(store_->accessibilityLabel(), kAccessibilityHelp);
    popover_->setAccessibleName(store_->accessibilityLabel());
}

void AppDelegate::applyPanelAppearance() {
    appearance_->applyToPanel(*popover_);
}

void AppDelegate::refreshRequested() {
    store_->setForceWidgetReload(true);
    if (store_->refreshing()) {
        store_->reloadWidgetsIfNeeded();
    }
    store_->refresh();
}

void AppDelegate::openPanelRequested() {
    if (!popover_->isShown()) {
        toggle();
    }
}
