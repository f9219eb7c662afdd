/*
 * Shows settings pages as widgets of their own, without the settings window around them, and hands
 * each to a visitor in light and dark. Each block makes a fresh World, adds the fakes and settings
 * its picture needs, builds the page on them and passes it to picture(). Pages are given pointers
 * and references to those locals, so they are declared last and destroyed first. A failed picture
 * turns the result false, but the remaining ones are still taken.
 */
#include "GalleryWalk.h"

#include "FakeGlobalShortcut.h"
#include "FakeLoginItem.h"
#include "FakeNotifier.h"
#include "FakeRelauncher.h"
#include "FakeWorkspace.h"
#include "StoreTestKit.h"
#include "platform/AppSignals.h"
#include "services/AlertManager.h"
#include "services/Shortcut.h"
#include "services/Updater.h"
#include "ui/panel/Palettes.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/AlertsPage.h"
#include "ui/settings/AppearancePage.h"
#include "ui/settings/DiagnosticsPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/ReportProblemSheet.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace {

// What the pages need besides the store, all fakes; the notification server is missing so the
// Alerts page shows its warning.
struct World {
    World() : store(kit.open()) {
        kit.world.clock.advance(0);
        // Waits out the refresh that opening may have started, whose results could otherwise land
        // on top of the reports planted below.
        while (store.refreshing()) {
            QCoreApplication::processEvents();
        }
        notifier.serverRuns = false;
        workspace.installed.insert(QStringLiteral("gnome-control-center.desktop"),
                                   QStringLiteral("/usr/bin/gnome-control-center"));
        const QDateTime now = kit.world.clock.now();
        // Claude has two limits. Codex has a report without any, which agrees with the sign-in it
        // needs and the expired session it is given next.
        StoreTestKit::setReports(
            store,
            {StoreTestKit::report(QStringLiteral("claude"),
                                  {StoreTestKit::bar(QStringLiteral("session"), 42),
                                   StoreTestKit::bar(QStringLiteral("week"), 17, std::nullopt,
                                                     QStringLiteral("Weekly"))}),
             StoreTestKit::report(QStringLiteral("codex"))});
        StoreTestKit::setVia(store, QStringLiteral("claude"), QStringLiteral("Claude Code"));
        StoreTestKit::setNeedsLogin(store, QStringLiteral("codex"));
        StoreTestKit::setLastErrors(store,
                                    {{QStringLiteral("codex"), QStringLiteral("Session expired")}});
        store.setHiddenTools({QStringLiteral("grok")});
        // Two ages of different size: 30 seconds, and 3700 seconds, which is 1 hour, 1 minute and
        // 40 seconds.
        store.setLastSuccess({{QStringLiteral("claude"), now.addSecs(-30)},
                              {QStringLiteral("cursor"), now.addSecs(-3700)}});
        StoreTestKit::setLastChecked(store, now);
        // A level that is not a whole number. The members are built before this body runs, so
        // `manager` already exists when the level is written.
        kit.defaults().setNumber(QStringLiteral("alertWarnLevel"), 82.7);
    }

    // The order of these members matters. `store` refers into the kit, and `manager` is built from
    // the kit's defaults and clock and from the notifier, so they have to stand above it.
    // Destruction goes the other way, the manager before what it was built from.
    StoreTestKit kit;
    UsageStore& store;
    FakeNotifier notifier;
    AlertManager manager{kit.defaults(), kit.world.clock, notifier};
    FakeWorkspace workspace;
    AppSignals appSignals;
    FakeRelauncher relauncher;
};

// Shows the widget at a given size, visits it under `name` plus its look, and hides it again. The
// palette is set on this widget alone, so nothing has to be put back on the application. Running
// animations are not waited for here, unlike in walkSettings.
bool picture(QWidget& widget, const QSize& size, bool dark, const GalleryVisit& visit,
             const QString& name) {
    widget.setPalette(dark ? Palettes::dark() : Palettes::light());
    widget.setAutoFillBackground(true);
    widget.resize(size);
    widget.show();
    // Showing and resizing post layout and paint events, and handling those can post more, hence
    // more than one pass.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    const bool ok =
        visit(widget, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    widget.hide();
    return ok;
}

// Fails whatever it is given. It awaits nothing, so no network is needed and the error is there
// without delay.
QCoro::Task<std::optional<DailyDiagnostics::SendError>> failedSend(QString, QString, QString) {
    co_return DailyDiagnostics::SendError::failed;
}

}  // namespace

bool walkSettingsPages(const GalleryVisit& visit) {
    bool ok = true;
    const QSize pageSize(540, 900);
    for (const bool dark : {false, true}) {
        {
            World w;
            AlertsPage page(w.store,
                            AlertsPage::Services{&w.kit.fakes.alerts, &w.manager, &w.workspace});
            ok = picture(page, pageSize, dark, visit, QStringLiteral("settings-alerts")) && ok;
        }
        {
            World w;
            // The services are filled by position. The first, the login item, and the sixth, the
            // desktop's shortcuts, are left empty here; the next two blocks put fakes in those
            // places.
            GeneralPage page(
                w.store,
                GeneralPage::Services{nullptr, w.appSignals, &w.relauncher, {}, {}, {}, {}, {}});
            ok = picture(page, QSize(540, 1000), dark, visit, QStringLiteral("settings-general")) &&
                 ok;
        }
        {
            // A desktop without global shortcuts, and a login item that could not be registered.
            World w;
            FakeGlobalShortcut desktop;
            desktop.availability = false;
            FakeLoginItem loginItem;
            loginItem.registerFailure = QStringLiteral(
                "Meterwick can't open at login while its path contains a backslash (\\). Move "
                "or rename it, then try again.");
            GeneralPage page(
                w.store, GeneralPage::Services{
                             &loginItem, w.appSignals, &w.relauncher, {}, {}, &desktop, {}, {}});
            // The fake's registerFailure matters only when something tries to register, so the
            // page is asked to turn the setting on before its picture is taken.
            page.setLaunchAtLogin(true);
            ok = picture(page, QSize(540, 1000), dark, visit,
                         QStringLiteral("settings-general-unavailable")) &&
                 ok;
        }
        {
            // A shortcut another program holds, and a login item the welcome could not register.
            World w;
            FakeGlobalShortcut desktop;
            // Set before bind(), so that the bind meets this refusal and the page is built when
            // the chord is already turned down. The chord is that of a default Shortcut.
            desktop.answer = GlobalShortcut::Refusal::taken;
            desktop.bind(Shortcut{}.chord());
            FakeLoginItem loginItem;
            // Here the failure is on record before the page is made, so nothing has to be switched
            // on as in the block above.
            loginItem.setLastFailure(LoginItem::Failure{
                true, QStringLiteral("Meterwick can't open at login: it couldn't write the file "
                                     "/home/ada/.config/autostart/meterwick.desktop (Read-only "
                                     "file system). Check that you may write in the folder "
                                     "/home/ada/.config/autostart, then try again.")});
            GeneralPage page(
                w.store, GeneralPage::Services{
                             &loginItem, w.appSignals, &w.relauncher, {}, {}, &desktop, {}, {}});
            ok = picture(page, QSize(540, 1000), dark, visit,
                         QStringLiteral("settings-general-refused")) &&
                 ok;
        }
        {
            World w;
            // The stored choice is Dark in both passes. The look of the picture itself comes from
            // `dark`, through picture(), so the light one also has Dark stored.
            w.kit.defaults().setString(QStringLiteral("appAppearance"), QStringLiteral("Dark"));
            AppearancePage page(w.kit.defaults(), [] {});
            ok = picture(page, QSize(540, 360), dark, visit,
                         QStringLiteral("settings-appearance")) &&
                 ok;
            w.kit.defaults().setBoolean(QStringLiteral("appearanceSeparate"), true);
            w.kit.defaults().setString(QStringLiteral("appearancePanel"), QStringLiteral("Light"));
            // A second page is built after the two settings change, so that it starts from them
            // whether or not an open page would follow. The first is still alive, but picture()
            // has hidden it.
            AppearancePage separate(w.kit.defaults(), [] {});
            ok = picture(separate, QSize(540, 520), dark, visit,
                         QStringLiteral("settings-appearance-separate")) &&
                 ok;
        }
        {
            // A build without an update feed, as every build from the repository is.
            World w;
            // A fixed version keeps the picture the same from one release to the next.
            Updater updater(w.store.environment(), w.workspace, w.relauncher,
                            Updater::Setup{{}, QStringLiteral("0.1.0"), 1, {}});
            AboutPage page(updater, w.workspace, w.kit.defaults());
            ok =
                picture(page, QSize(540, 760), dark, visit, QStringLiteral("settings-about")) && ok;
        }
        {
            World w;
            DiagnosticsPage page(w.store, failedSend, DiagnosticsRows::Origin{"1.0", "X"});
            ok = picture(page, QSize(540, 1000), dark, visit,
                         QStringLiteral("settings-diagnostics")) &&
                 ok;
        }
        {
            // With a cloud database: the report button on, the footer on the account's token.
            World w;
            // The address is on this machine, so the picture needs no real cloud database. Both
            // settings and the sync status are in place before the page is made.
            w.kit.defaults().setString(QStringLiteral("serviceAddress.cloudDatabase"),
                                       QStringLiteral("http://127.0.0.1:9"));
            w.kit.defaults().setString(QStringLiteral("cloudApiToken"), QStringLiteral("key"));
            StoreTestKit::setSyncStatus(w.store, QStringLiteral("Synced to your cloud copy"));
            DiagnosticsPage page(w.store, failedSend, DiagnosticsRows::Origin{"1.0", "X"});
            ok = picture(page, QSize(540, 1000), dark, visit,
                         QStringLiteral("settings-diagnostics-cloud")) &&
                 ok;
            ReportProblemSheet sheet(failedSend);
            sheet.messageEditor()->setPlainText(
                QStringLiteral("The panel shows no numbers for Codex."));
            // The message is filled in first, then failedSend refuses it: the picture shows the
            // sheet after a failed try.
            sheet.send();
            // Lets the sheet take up the outcome of the send before it is measured and shown.
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
            }
            // The size hint is asked for after the failure, so it can count whatever the sheet
            // shows because of it.
            ok = picture(sheet, sheet.sizeHint(), dark, visit,
                         QStringLiteral("settings-report-sheet")) &&
                 ok;
        }
    }
    return ok;
}
