/*
 * Times the panel on a store filled with made-up limits, and prints one JSON object per pass.
 * PaintWatch turns an action into a duration by running the event loop until something inside the
 * panel's content paints. The passes depend on their order: the store changes need the window that
 * the last opening left visible, and the idle measurement needs it hidden again.
 */
#include "PanelBench.h"

#include "BenchProbes.h"

#include "FakeRemoteRules.h"
#include "FakeUpdater.h"
#include "StoreTestKit.h"
#include "model/ToolInfo.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Ends a wait as soon as the panel's content, or any widget inside it, is painted: a store
// change repaints only the rows it touched, never the root.
class PaintWatch : public QObject {
public:
    // A filter on the application sees the events of child widgets too, including those created
    // later, so none needs a filter of its own.
    explicit PaintWatch(QWidget& content) : content_(content) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Milliseconds from `start` until the first paint inside the content has been delivered
    // (the loop ends once that pass of painting is done); after 5 s without one the run
    // counts as missed.
    double untilPainted(const std::function<void()>& start) {
        QEventLoop loop;
        QTimer giveUp;  // stopped with the wait, so it never shows in the idle pass
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        giveUp.start(5000);
        // eventFilter() reacts only while this is set, so paints between two waits are ignored.
        loop_ = &loop;
        QElapsedTimer timer;
        timer.start();
        start();
        loop.exec();
        loop_ = nullptr;
        // A single-shot timer turns inactive when it fires, so one still active means that a paint
        // ended the loop. A missed run still returns its 5000 ms or so, which goes into the median
        // and maximum.
        missed += giveUp.isActive() ? 0 : 1;
        return timer.nsecsElapsed() / 1e6;
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (loop_ && event->type() == QEvent::Paint && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (widget == &content_ || content_.isAncestorOf(widget)) {
                loop_->quit();
            }
        }
        // Returning true would keep the paint from its widget.
        return false;
    }

    int missed = 0;

private:
    QWidget& content_;
    QEventLoop* loop_ = nullptr;
};

// Sorts its own copy and needs at least one run. The median is the upper of the two middle values
// for an even count: of 20 runs, the 11th.
QJsonObject summary(const QString& pass, std::vector<double> runs, int missed) {
    std::sort(runs.begin(), runs.end());
    return {{QStringLiteral("pass"), pass},
            {QStringLiteral("ms"), runs[runs.size() / 2]},
            {QStringLiteral("maxMs"), runs.back()},
            {QStringLiteral("runs"), int(runs.size())},
            {QStringLiteral("missed"), missed}};
}

LimitBar bar(const char* id, double percent, const QDateTime& resetsAt) {
    return StoreTestKit::bar(QString::fromLatin1(id), percent, resetsAt);
}

}  // namespace

void panelPasses(int repeat, double idleSeconds, const std::function<void(QJsonObject)>& print) {
    StoreTestKit kit;
    UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
    // Lets the refresh end first, so that its repaints and CPU time don't fall into a measurement.
    while (store.refreshing()) {
        QCoreApplication::processEvents();
    }
    store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
    // Every tool shown, as for someone who uses all five.
    store.setHiddenTools({});
    const QDateTime now = kit.world.clock.now();
    // The first bars show 11, 28, 45 and so on, the second ones half of that.
    double percent = 11;
    for (const QString& id : ToolIds::all()) {
        StoreTestKit::setLimits(store, id,
                                {bar("five_hour", percent, now.addSecs(3600)),
                                 bar("seven_day", percent / 2, now.addDays(3))});
        percent += 17;
    }
    FakeUpdater updater;
    FakeRemoteRules rules;
    PanelWindow window;
    auto* content = new MenuContent(store, PanelServices{updater, rules, {}, {}, {}, {}, {}});
    window.setContent(content);
    content->warmUp();
    PaintWatch watch(*content);

    auto open = [&] {
        store.addPanelOpen();
        window.showNear(QPoint(600, 10));
    };
    const double first = watch.untilPainted(open);
    std::vector<double> opens{first};
    // Between 2 and 20 openings, the first one included: a repeat of 1 gives 2, one of 50 gives
    // 20. Each hide is processed before the next opening is timed.
    for (int i = 1; i < std::max(2, std::min(repeat, 20)); ++i) {
        window.hide();
        QCoreApplication::processEvents();
        opens.push_back(watch.untilPainted(open));
    }
    QJsonObject line = summary(QStringLiteral("panelFirstPaint"), opens, watch.missed);
    line.insert(QStringLiteral("firstMs"), first);
    line.insert(QStringLiteral("tools"), int(store.panelReports().size()));
    print(line);

    // The watch adds up misses over all its waits, so each pass starts again from 0.
    watch.missed = 0;
    std::vector<double> changes;
    for (int i = 0; i < std::max(1, std::min(repeat, 20)); ++i) {
        changes.push_back(watch.untilPainted([&] {
            // The value differs each round (20, 21, up to 39), so there is always a change to
            // paint.
            StoreTestKit::setLimits(store, QStringLiteral("codex"),
                                    {bar("primary", 20 + i, now.addSecs(1800))});
        }));
    }
    print(summary(QStringLiteral("panelStoreChange"), changes, watch.missed));

    // Handles what hiding has queued before the idle count begins.
    window.hide();
    QCoreApplication::processEvents();
    const IdleCost closed = idleFor(idleSeconds);
    print({{QStringLiteral("pass"), QStringLiteral("panelClosed")},
           {QStringLiteral("seconds"), idleSeconds},
           {QStringLiteral("timerEvents"), closed.timerEvents},
           {QStringLiteral("cpuMs"), closed.cpuMs}});
}
