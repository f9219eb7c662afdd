/*
 * Builds the settings window for one case at a time, in light and in dark, and hands it to a
 * visitor under a name such as settings-tools-dark. The cases are a hand-made list followed by one
 * case per page on the small screen. Each picture has its own kit, store, services and window. The
 * order in the loop matters: the store comes to rest before numbers are planted, the page is
 * chosen before setUp reaches into it, and motion ends before the visit.
 */
#include "GalleryWalk.h"

#include "FakeAntigravityGoogle.h"
#include "GalleryServices.h"
#include "StoreTestKit.h"
#include "model/ToolInfo.h"
#include "ui/panel/Palettes.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/ToolCard.h"
#include "ui/settings/ToolsPage.h"

#include <QApplication>
#include <QImage>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace {

// For plain ASCII text: fromLatin1 would read the two UTF-8 bytes of a "·" as two characters. The
// Opus limit in someTools, whose label has one, is built without this helper.
LimitBar bar(const char* id, const char* label, double percent,
             std::optional<QDateTime> resetsAt = {}) {
    return StoreTestKit::bar(QString::fromLatin1(id), percent, resetsAt,
                             QString::fromLatin1(label));
}

// Claude and Codex with numbers, Antigravity silent, Grok paused, Cursor failing.
void someTools(UsageStore& store, const QDateTime& now) {
    // Resets are offsets from the caller's clock, so Claude's first limit is always two hours from
    // its end and the weekly one three days.
    StoreTestKit::setLimits(store, QStringLiteral("claude"),
                            {bar("five_hour", "Current session", 41.7, now.addSecs(2 * 3600)),
                             bar("seven_day", "Weekly", 91, now.addDays(3)),
                             {QStringLiteral("seven_day_opus"), QStringLiteral("Weekly · Opus"), 0,
                              std::nullopt, true}});
    StoreTestKit::setLimits(store, QStringLiteral("codex"),
                            {bar("primary", "5h limit", 63, now.addSecs(40 * 60)),
                             bar("secondary", "Weekly limit", 35, now.addDays(5))});
    StoreTestKit::setLimits(store, QStringLiteral("cursor"), {}, PlantedMarkup::toolError);
    store.setPaused(QStringLiteral("grok"), true);
    // Codex stays hidden but keeps its limits. tst_atspi counts on that: its tile must offer a
    // toggle, while Cursor's, without numbers, must not.
    store.setHiddenTools({QStringLiteral("codex")});
}

// The lists below fill this by position, so a new field goes last and needs a default.
struct Case {
    QString name;
    SettingsView::Page page;
    // May be empty. Runs once the window is on show, when the page's widgets can be found.
    std::function<void(SettingsView&, UsageStore&)> setUp;
    int scroll = 0;
    // Cursor's sign-in waits for the browser; Antigravity's Google sign-in has failed.
    bool signingIn = false;
    // In the settings window fitted to the small screen.
    bool small = false;
};

QList<Case> cases() {
    // Opens two cards, not just Claude's. tst_atspi expects exactly two source pickers in the
    // "tools" picture, so another open card with a picker would fail it.
    auto openClaude = [](SettingsView& view, UsageStore&) {
        if (auto* tools = qobject_cast<ToolsPage*>(view.detail())) {
            tools->card(QStringLiteral("claude"))->toggleExpanded();
            tools->card(QStringLiteral("gemini"))->toggleExpanded();
        }
    };
    return {
        {QStringLiteral("tools"), SettingsView::Page::tools, openClaude},
        {QStringLiteral("tools-lower"), SettingsView::Page::tools, openClaude, 420},
        // Antigravity read from its app ("Open Antigravity" in the header) and a Codex error
        // holding a web address.
        {QStringLiteral("tools-long"), SettingsView::Page::tools,
         [](SettingsView&, UsageStore& store) {
             store.environment().defaults.setString(QStringLiteral("antigravitySource"),
                                                    QStringLiteral("app"));
             StoreTestKit::setLimits(store, QStringLiteral("codex"), {}, PlantedMarkup::reachError);
         }},
        {QStringLiteral("tools-signing-in"), SettingsView::Page::tools, {}, 0, true},
        {QStringLiteral("menubar"), SettingsView::Page::menuBar, {}},
        {QStringLiteral("menubar-lower"), SettingsView::Page::menuBar,
         [](SettingsView&, UsageStore& store) { store.setMenuBarStyle(MenuBarStyle::oneTool); },
         500},
    };
}

// Every page in the window on the small screen, at its top.
QList<Case> smallScreenCases() {
    QList<Case> small;
    for (SettingsView::Page page : SettingsView::allPages()) {
        small.append({QStringLiteral("small-") + SettingsView::title(page).toLower(),
                      page,
                      {},
                      0,
                      false,
                      true});
    }
    return small;
}

// Borrowed, and null except during a visit: it points at a store that lives for one round of the
// loop in walkSettings.
UsageStore* shownStore = nullptr;

// Several passes, because handling one event can post others. It does not wait for time to pass;
// settleMotion does that for animations.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

}  // namespace

UsageStore* shownSettingsStore() {
    return shownStore;
}

bool walkSettings(const GalleryVisit& visit) {
    bool ok = true;
    for (const Case& c : cases() + smallScreenCases()) {
        for (const bool dark : {false, true}) {
            StoreTestKit kit;
            UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
            // A refresh still under way could deliver after someTools and replace the planted
            // numbers.
            while (store.refreshing()) {
                QCoreApplication::processEvents();
            }
            store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
            someTools(store, kit.world.clock.now());
            while (store.refreshing()) {
                QCoreApplication::processEvents();
            }
            QApplication::setPalette(dark ? Palettes::dark() : Palettes::light());
            // Declared before the window and so destroyed after it: the services given to the
            // window point at these.
            FakeAntigravityGoogle google;
            GalleryServices fakes(store);
            SettingsServices services = fakes.services;
            if (c.signingIn) {
                showSigningIn(google, services.signInWait);
                services.google = &google;
            }
            SettingsWindow window(store, services);
            if (c.small) {
                window.fitTo(kSmallScreen);
            } else {
                window.setFixedSize(SettingsWindow::kWidth, SettingsWindow::kHeight);
            }
            SettingsView& view = *window.view();
            window.setPalette(dark ? Palettes::dark() : Palettes::light());
            window.setAutoFillBackground(true);
            view.choose(c.page);
            window.show();
            settle();
            if (c.setUp) {
                c.setUp(view, store);
            }
            settle();
            // Scrolled after the second settle(), because setUp may have made the page taller and
            // a scroll bar cuts a value off at its present maximum: 420 set too early could end up
            // as less.
            if (c.scroll > 0) {
                if (auto* area = view.detail()->findChild<QScrollArea*>()) {
                    area->verticalScrollBar()->setValue(c.scroll);
                }
            }
            // The call stands left of &&, so one failure does not keep later windows from being
            // settled and visited.
            ok = settleMotion(window) && ok;
            const QString name = QStringLiteral("settings-") + c.name +
                                 (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            {
                const QScopedValueRollback shown(shownStore, &store);
                ok = visit(window, name) && ok;
            }
            window.hide();
        }
    }
    // The application's palette outlives the windows, and the last round left it dark.
    QApplication::setPalette(Palettes::light());
    return ok;
}
