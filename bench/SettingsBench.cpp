/*
 * Times the settings view on a store with fixed numbers: first building and showing it, then
 * moving from page to page. Both passes go through timeToPaint(), which watches the shared Paints
 * counter on the application, and summary() reduces their runs to a median and a maximum. The
 * counter takes in every widget, so whatever paints first ends a wait; nothing else should be on
 * screen meanwhile.
 */
#include "SettingsBench.h"

#include "BenchProbes.h"
#include "StoreTestKit.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Runs `change`, then the event loop until a paint has happened; milliseconds in all.
double timeToPaint(Paints& paints, const std::function<void()>& change) {
    // Read before `change` runs, so a paint delivered inside that call counts as well.
    const int before = paints.count;
    QElapsedTimer timer;
    timer.start();
    change();
    // Without a paint the wait ends after 5 s, and that time is returned like any other.
    while (paints.count == before && timer.elapsed() < 5000) {
        // Returns as soon as no event is pending, so the loop polls rather than sleeps and notices
        // a paint without delay.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return timer.nsecsElapsed() / 1e6;
}

// Needs at least one run. For an even count the upper middle value is taken, so of two runs the
// slower one is the median.
QJsonObject summary(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {{QStringLiteral("ms"), runs[runs.size() / 2]}, {QStringLiteral("maxMs"), runs.back()}};
}

// The reset times are counted from `now`, which the caller takes from the kit's own clock, so the
// data keep the same distance to it in every run.
void someNumbers(UsageStore& store, const QDateTime& now) {
    StoreTestKit::setLimits(store, QStringLiteral("claude"),
                            {StoreTestKit::bar(QStringLiteral("five_hour"), 42, now.addSecs(7200)),
                             StoreTestKit::bar(QStringLiteral("seven_day"), 18, now.addDays(3),
                                               QStringLiteral("Weekly"))});
    StoreTestKit::setLimits(store, QStringLiteral("codex"),
                            {StoreTestKit::bar(QStringLiteral("primary"), 63, now.addSecs(2400)),
                             StoreTestKit::bar(QStringLiteral("secondary"), 35, now.addDays(5))});
    StoreTestKit::setLimits(store, QStringLiteral("grok"),
                            {StoreTestKit::bar(QStringLiteral("five_hour"), 12)});
}

}  // namespace

void settingsPasses(int repeat, const std::function<void(QJsonObject)>& print) {
    StoreTestKit kit;
    UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
    while (store.refreshing()) {
        QCoreApplication::processEvents();
    }
    someNumbers(store, kit.world.clock.now());
    Paints paints;
    qApp->installEventFilter(&paints);

    // Opening: the view made, laid out and shown until it has painted. The first one pays for
    // what the process loads once (fonts, images, styles); it is reported on its own.
    std::vector<double> opens;
    double first = 0;
    // At least three, since the first is set aside and summary() needs runs to work on: a repeat
    // of 100 gives 10 openings, 9 of them in the median.
    const int openings = std::max(3, repeat / 10);
    for (int i = 0; i < openings; ++i) {
        // Declared outside the timed change, so destroying the view at the end of the round isn't
        // measured.
        std::unique_ptr<SettingsView> view;
        const double ms = timeToPaint(paints, [&] {
            view = std::make_unique<SettingsView>(store, SettingsServices{});
            view->resize(720, 520);
            view->show();
        });
        if (i == 0) {
            first = ms;
        } else {
            opens.push_back(ms);
        }
    }
    QJsonObject open = summary(opens);
    open.insert(QStringLiteral("pass"), QStringLiteral("settingsOpen"));
    open.insert(QStringLiteral("firstMs"), first);
    print(open);

    // Switching: from page to page round the sidebar, each until it has painted.
    SettingsView view(store, SettingsServices{});
    view.resize(720, 520);
    // The time is dropped: this only gets the first paint out of the way, so that it doesn't count
    // as a page switch.
    timeToPaint(paints, [&] { view.show(); });
    const QList<SettingsView::Page> pages = SettingsView::allPages();
    std::vector<double> switches;
    QMap<SettingsView::Page, std::vector<double>> byPage;
    // At least one full round, so each page gets an entry in byPage. Starting from index 1, five
    // pages would come as 1, 2, 3, 4, 0, and then again from 1.
    for (int i = 0; i < std::max(pages.size(), qsizetype(repeat / 4)); ++i) {
        const SettingsView::Page page = pages[(i + 1) % pages.size()];
        const double ms = timeToPaint(paints, [&] { view.choose(page); });
        switches.push_back(ms);
        byPage[page].push_back(ms);
    }
    QJsonObject change = summary(switches);
    change.insert(QStringLiteral("pass"), QStringLiteral("settingsPageSwitch"));
    // The slowest page's median: every page must come within the goal, not the average one.
    double slowest = 0;
    QString slowestPage;
    for (auto it = byPage.cbegin(); it != byPage.cend(); ++it) {
        const double median = summary(it.value()).value(QStringLiteral("ms")).toDouble();
        // With >= a page is named even if its median is 0; of equal medians the later key wins.
        if (median >= slowest) {
            slowest = median;
            slowestPage = SettingsView::title(it.key());
        }
    }
    change.insert(QStringLiteral("slowestPage"), slowestPage);
    change.insert(QStringLiteral("slowestPageMs"), slowest);
    print(change);
    qApp->removeEventFilter(&paints);
}
