#include "PanelBench.h"

#include "PanelFakes.h"
#include "StoreTestKit.h"
#include "model/ToolInfo.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Notes each paint of the panel's content.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

class TimerCounter : public QObject {
public:
    int timers = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            ++timers;
        }
        return false;
    }
};

// Milliseconds from `start` until the content has painted (the loop returns once the paint is
// done).
double untilPainted(PaintWatch& watch, const std::function<void()>& start) {
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    start();
    while (!watch.painted && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return timer.nsecsElapsed() / 1e6;
}

QJsonObject summary(const QString& pass, std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {{QStringLiteral("pass"), pass},
            {QStringLiteral("ms"), runs[runs.size() / 2]},
            {QStringLiteral("maxMs"), runs.back()},
            {QStringLiteral("runs"), int(runs.size())}};
}

LimitBar bar(const char* id, double percent, const QDateTime& resetsAt) {
    return StoreTestKit::bar(QString::fromLatin1(id), percent, resetsAt);
}

}  // namespace

void panelPasses(int repeat, double idleSeconds, const std::function<void(QJsonObject)>& print) {
    StoreTestKit kit;
    UsageStore& store = kit.open(true);
    while (store.refreshing()) {
        QCoreApplication::processEvents();
    }
    store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
    const QDateTime now = kit.world.clock.now();
    double percent = 11;
    for (const QString& id : ToolIds::all()) {
        StoreTestKit::setLimits(store, id,
                                {bar("five_hour", percent, now.addSecs(3600)),
                                 bar("seven_day", percent / 2, now.addDays(3))});
        percent += 17;
    }
    FakeUpdater updater;
    NoticeRules rules;
    PanelWindow window;
    auto* content = new MenuContent(store, PanelServices{updater, rules, {}, {}, {}, {}, {}});
    window.setContent(content);
    content->warmUp();
    PaintWatch watch;
    content->installEventFilter(&watch);

    auto open = [&] {
        store.addPanelOpen();
        window.showNear(QPoint(600, 10));
    };
    const double first = untilPainted(watch, open);
    std::vector<double> opens{first};
    for (int i = 1; i < std::max(2, std::min(repeat, 20)); ++i) {
        window.hide();
        QCoreApplication::processEvents();
        opens.push_back(untilPainted(watch, open));
    }
    QJsonObject line = summary(QStringLiteral("panelFirstPaint"), opens);
    line.insert(QStringLiteral("firstMs"), first);
    line.insert(QStringLiteral("tools"), int(store.panelReports().size()));
    print(line);

    std::vector<double> changes;
    for (int i = 0; i < std::max(1, std::min(repeat, 20)); ++i) {
        changes.push_back(untilPainted(watch, [&] {
            StoreTestKit::setLimits(store, QStringLiteral("codex"),
                                    {bar("primary", 20 + i, now.addSecs(1800))});
        }));
    }
    print(summary(QStringLiteral("panelStoreChange"), changes));

    window.hide();
    QCoreApplication::processEvents();
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    const double cpuBefore = cpuMs();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < idleSeconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    qApp->removeEventFilter(&counter);
    print({{QStringLiteral("pass"), QStringLiteral("panelClosed")},
           {QStringLiteral("seconds"), idleSeconds},
           {QStringLiteral("timerEvents"), counter.timers},
           {QStringLiteral("cpuMs"), cpuMs() - cpuBefore}});
}
