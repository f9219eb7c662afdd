/*
 * Lays out the panel in one prepared state after another, each light and dark, and hands it to the
 * visitor under its picture's name. A case is a name and a function that writes numbers, errors or
 * flags into a store and two fakes, with an optional tool to select and a screen height. For each
 * picture walkPanel opens a new test store, waits until its refreshes are over, builds the panel,
 * runs the case's function and only then shows and visits it. That order matters, because results
 * of a refresh still under way could replace what the case has written. Store, fakes and panel are
 * made anew each time, so no case sees the traces of another.
 */
#include "GalleryWalk.h"

#include "FakeRemoteRules.h"
#include "FakeUpdater.h"
#include "StoreTestKit.h"
#include "model/ToolInfo.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/Palettes.h"
#include "ui/panel/PanelChoice.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <functional>

namespace {

const QString kClaude = QStringLiteral("claude");
const QString kCodex = QStringLiteral("codex");
const QString kGrok = QStringLiteral("grok");

// Puts the label next to the id, where the cases read best, and passes the rest on in the order
// that the test kit wants. Without the last argument the bar has no reset time.
LimitBar bar(const QString& id, const QString& label, double percent,
             std::optional<QDateTime> resetsAt = {}) {
    return StoreTestKit::bar(id, percent, resetsAt, label);
}

// The common ground of most cases: three tools with ordinary numbers, each last read a minute ago.
// A case that wants something else calls this first and then sets the tool in question again, so
// the later call must win. Times are counted from the given now, which keeps the countdowns the
// same on every run.
void threeTools(UsageStore& store, const QDateTime& now) {
    StoreTestKit::setLimits(store, kClaude,
                            {bar("five_hour", "Current session", 41.7, now.addSecs(2 * 3600)),
                             bar("seven_day", "Weekly", 22, now.addDays(3))});
    StoreTestKit::setLimits(store, kCodex,
                            {bar("primary", "5h limit", 63, now.addSecs(40 * 60)),
                             bar("secondary", "Weekly limit", 35, now.addDays(5))});
    StoreTestKit::setLimits(store, kGrok, {bar("five_hour", "Queries", 12, now.addSecs(3600))});
    QMap<QString, QDateTime> success;
    for (const QString& id : {kClaude, kCodex, kGrok}) {
        success.insert(id, now.addSecs(-60));
    }
    store.setLastSuccess(success);
}

// The function gets everything a case may change. Without a tool to select, the panel keeps the
// choice it makes by itself. The screen height limits how tall the scrolling part may grow; 900 is
// the ordinary case.
struct Case {
    QString name;
    std::function<void(UsageStore&, const QDateTime&, FakeUpdater&, FakeRemoteRules&)> setUp;
    std::optional<QString> select;
    int screenHeight = 900;
};

QList<Case> cases() {
    return {
        {QStringLiteral("no-numbers"),
         [](UsageStore&, const QDateTime&, FakeUpdater&, FakeRemoteRules&) {}, std::nullopt},
        {QStringLiteral("all-hidden"),
         [](UsageStore& store, const QDateTime&, FakeUpdater&, FakeRemoteRules&) {
             // Both ends of the range must come from the same list, so the list is kept in a
             // variable.
             const QStringList all = ToolIds::all();
             store.setHiddenTools(QSet<QString>(all.begin(), all.end()));
         },
         std::nullopt},
        {QStringLiteral("three-tools"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
         },
         std::nullopt},
        {QStringLiteral("critical"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             // All three tools end up above 90, which shows how the panel copes when more than one
             // is critical. Grok and Claude get no reset time here, so the picture also has
             // critical bars without a countdown.
             StoreTestKit::setLimits(store, kCodex,
                                     {bar("primary", "5h limit", 96, now.addSecs(25 * 60)),
                                      bar("secondary", "Weekly limit", 91, now.addDays(2))});
             StoreTestKit::setLimits(store, kGrok, {bar("five_hour", "Queries", 92)});
             StoreTestKit::setLimits(store, kClaude, {bar("five_hour", "Current session", 94)});
         },
         kCodex},
        {QStringLiteral("stale-with-error"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             // The numbers stay beside the error text, as after a failed read that follows a good
             // one. The last success is then moved back by 8100 seconds, 2 hours and 15 minutes,
             // to make those numbers old.
             StoreTestKit::setLimits(store, kCodex,
                                     {bar("primary", "5h limit", 63, now.addSecs(40 * 60))},
                                     PlantedMarkup::serverError);
             store.setLastSuccess(
                 {{kCodex, now.addSecs(-(2 * 3600 + 15 * 60))}, {kClaude, now.addSecs(-60)}});
         },
         kCodex},
        {QStringLiteral("login"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             // The state takes all three calls: an error without any bars, the mark that Claude
             // had numbers before, and the need to log in.
             StoreTestKit::setLimits(store, kClaude, {}, QStringLiteral("Not logged in to Claude"));
             StoreTestKit::addHadNumbers(store, kClaude);
             StoreTestKit::setNeedsLogin(store, kClaude);
         },
         kClaude},
        {QStringLiteral("paused"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             store.setPaused(kGrok, true);
         },
         kGrok},
        {QStringLiteral("refilled"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             // The bars before and after the refill: 88 fell to 3. The limits set next repeat the
             // 3, so that the card and the refill mark agree. The weekly bar is written out in
             // full because bar() cannot set its fifth field.
             store.markRefilled(kClaude, {bar("five_hour", "Current session", 88)},
                                {bar("five_hour", "Current session", 3)});
             StoreTestKit::setLimits(
                 store, kClaude,
                 {bar("five_hour", "Current session", 3, now.addSecs(5 * 3600)),
                  {QStringLiteral("seven_day"), QStringLiteral("Weekly"), 40, std::nullopt, true}});
         },
         kClaude},
        {QStringLiteral("refreshing"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             // Started last and not waited for, since the picture is to show a refresh under way.
             store.refresh();
         },
         std::nullopt},
        {QStringLiteral("pill-and-notice"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater& updater, FakeRemoteRules& rules) {
             threeTools(store, now);
             updater.set(QStringLiteral("2.4.1"), false);
             rules.setNotice(QStringLiteral(
                 "Grok changed its usage page — numbers may lag for a day while we catch up."));
         },
         std::nullopt},
        {QStringLiteral("sync-failed"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             StoreTestKit::setSyncStatus(store,
                                         QStringLiteral("Cloud copy failed: The network is down"));
         },
         std::nullopt},
        // The longest words the card meets: plan names, via texts, versions and error texts
        // that hold a web address, with markup characters that must show as written.
        {QStringLiteral("long-plan-and-via"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater& updater, FakeRemoteRules&) {
             StoreTestKit::setPlans(store, {{kCodex, QStringLiteral("guest_workspace_trial")}});
             threeTools(store, now);
             StoreTestKit::setVia(store, kCodex,
                                  QStringLiteral("chatgpt.com through the workspace proxy"));
             updater.set(PlantedMarkup::version, false);
         },
         kCodex},
        {QStringLiteral("long-error"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             threeTools(store, now);
             StoreTestKit::setLimits(store, kCodex,
                                     {bar("primary", "5h limit", 63, now.addSecs(40 * 60))},
                                     PlantedMarkup::readError);
             StoreTestKit::setSyncStatus(store, PlantedMarkup::syncError);
         },
         kCodex},
        {QStringLiteral("small-screen"),
         [](UsageStore& store, const QDateTime& now, FakeUpdater&, FakeRemoteRules&) {
             // The same numbers as in "three-tools"; only the height of 300 instead of 900
             // differs, so the two pictures show what the scroll limit alone changes.
             threeTools(store, now);
         },
         std::nullopt, 300},
    };
}

}  // namespace

bool walkPanel(const GalleryVisit& visit) {
    bool ok = true;
    for (const Case& c : cases()) {
        for (const bool dark : {false, true}) {
            StoreTestKit kit;
            UsageStore& store = kit.open();
            kit.world.clock.advance(0);
            // Events are handled until the store is at rest, because a refresh that ended later
            // could overwrite the numbers of the case.
            while (store.refreshing()) {
                QCoreApplication::processEvents();
            }
            store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
            store.setHiddenTools({QStringLiteral("cursor")});
            // The settings changed above may start another refresh, so the wait is repeated before
            // the panel is built.
            while (store.refreshing()) {
                QCoreApplication::processEvents();
            }
            FakeUpdater updater;
            // Both fakes are declared before the panel, which is given them, and so outlive it.
            FakeRemoteRules rules;
            MenuContent content(store, PanelServices{updater,
                                                     rules,
                                                     {},
                                                     [](const QString& id) {
                                                         return id == kClaude
                                                                    ? QStringLiteral("claude.ai")
                                                                    : QStringLiteral("the website");
                                                     },
                                                     {},
                                                     {},
                                                     {}});
            // The palette is what makes this panel light or dark, whatever the desktop's own theme
            // is.
            content.setPalette(dark ? Palettes::dark() : Palettes::light());
            // Keeps an animation from being caught halfway, which would make the picture differ
            // between runs.
            content.setReducedMotion(true);
            content.setScrollCap(PanelChoice::scrollCap(c.screenHeight));
            // Runs after the panel is built, so the changes reach it as they would in use, through
            // the store and the fakes. The selection follows, when the chosen tool already has its
            // numbers.
            c.setUp(store, kit.world.clock.now(), updater, rules);
            if (c.select) {
                content.select(*c.select);
            }
            store.addPanelOpen();
            content.show();
            // A fixed number of rounds lets the layout settle, as one event can post the next.
            // Waiting for the store to come to rest, as above, would let the refresh of the
            // "refreshing" case finish before its picture is taken.
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
            }
            // Comes after the events, so that the window takes the size of its final content.
            content.adjustSize();
            const QString name = QStringLiteral("panel-") + c.name +
                                 (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            // The visit comes first in the expression, so a failed picture does not keep the later
            // ones from being taken.
            ok = visit(content, name) && ok;
            content.hide();
        }
    }
    return ok;
}
