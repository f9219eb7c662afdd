/*
 * Checks the store's timed work: the watch that marks bars whose reset time has passed, the
 * periodic refresh, and the refresh of stale data on demand. Reads are switched off and reports
 * are set by hand; a test then advances the fake clock and counts scheduledRefreshes(). The reset
 * watch and the periodic refresh run separately: sleep stops the second but not the first.
 */
#include "StoreTestKit.h"

#include "platform/DateCoding.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using Kit = StoreTestKit;

namespace {

// A bar labelled with its own id.
LimitBar bar(const QString& id, double percent, const std::optional<QDateTime>& resetsAt = {}) {
    return Kit::bar(id, percent, resetsAt, id);
}

}  // namespace

class TestStoreSchedule : public QObject {
    Q_OBJECT

private slots:
    void rolledOverBarsShowResetWithinFifteenSecondsWithOneRefresh() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        const QDateTime now = t.world.clock.now();
        const QDateTime past = now.addSecs(-10);
        const QDateTime future = now.addSecs(3600);
        Kit::setReports(
            *t, {Kit::report("claude", {bar("five_hour", 40, past), bar("seven_day", 70, future),
                                        bar("extra_usage", 5)}),
                 Kit::report("codex", {bar("primary", 90, past)}), Kit::report("grok", {})});
        // Connected after the reports are set, so signals from the setup are not counted.
        QSignalSpy changed(&*t, &UsageStore::changed);

        t.world.clock.advance(15);
        const QList<LimitBar> claude = t->reports()[0].limits;
        // A bar that rolled over drops to 0 percent, loses its reset time and is flagged as reset.
        // The bars with a future reset or none stay as they were.
        QCOMPARE(claude[0], (LimitBar{"five_hour", "five_hour", 0, std::nullopt, true}));
        QCOMPARE(claude[1], bar("seven_day", 70, future));
        QCOMPARE(claude[2], bar("extra_usage", 5));
        QCOMPARE(t->reports()[1].limits[0],
                 (LimitBar{"primary", "primary", 0, std::nullopt, true}));
        // Bars of two tools rolled over in the same tick, and together they ask for one refresh,
        // not one each.
        QCOMPARE(t.scheduledRefreshes(), 1);
        QVERIFY(changed.count() >= 1);

        // The next ticks find nothing left to mark.
        t.world.clock.advance(30);
        QCOMPARE(t.scheduledRefreshes(), 1);
    }

    void unreadablePercentIsNotAChangeOnEveryTick() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        const QDateTime future = t.world.clock.now().addSecs(3600);
        // NaN never equals itself, so a plain comparison of the bars before and after a tick would
        // report a change each time, and each would ask for a refresh.
        Kit::setReports(
            *t, {Kit::report("claude", {bar("five_hour", std::numeric_limits<double>::quiet_NaN(),
                                            future)})});
        t.world.clock.advance(59);
        QCOMPARE(t.scheduledRefreshes(), 0);
    }

    void resetWatchKeepsRunningAsleepAndInLowPower() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        t.fakes.power.setLowPowerMode(true);
        t.fakes.power.sleep();
        Kit::setReports(
            *t, {Kit::report("codex", {bar("primary", 50, t.world.clock.now().addSecs(20))})});
        // The reset is due after 20 seconds and must show within 15 more, so 35 is the latest
        // moment at which the mark may appear.
        t.world.clock.advance(35);
        QCOMPARE(t->reports()[0].limits[0].wasReset, std::optional<bool>(true));
        QCOMPARE(t.scheduledRefreshes(), 1);
    }

    void theStoreRefreshesOnItsSchedule() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        t->setRefreshSpeed(RefreshSpeed::balanced);
        // The balanced speed means 300 seconds, which is why advancing by exactly that much below
        // gives one refresh.
        QCOMPARE(t->timerInterval(), std::optional<double>(300));
        QVERIFY(!t->checking());
        t.world.clock.advance(300);
        const QDateTime tick = t.world.clock.now();
        QCOMPARE(t.scheduledRefreshes(), 1);
        // Whether the refresh is still running here depends on how fast the pool is; that it
        // ran to its end at the tick does not.
        t.settle();
        QVERIFY(!t->checking());
        QCOMPARE(t->lastChecked(), std::optional<QDateTime>(tick));
        t.fakes.power.sleep();
        // No interval at all while asleep: the periodic refresh is off, not merely slower.
        QCOMPARE(t->timerInterval(), std::nullopt);
    }

    void refreshIfStaleGoesByTheLastCheck() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        t->setRefreshSpeed(RefreshSpeed::balanced);
        // 59 seconds since the last check is still fresh and 60 is stale, so the limit itself
        // already counts as stale.
        Kit::setLastChecked(*t, t.world.clock.now().addSecs(-59));
        t->refreshIfStale();
        QCOMPARE(t.scheduledRefreshes(), 0);
        Kit::setLastChecked(*t, t.world.clock.now().addSecs(-60));
        t->refreshIfStale();
        QCOMPARE(t.scheduledRefreshes(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreSchedule)
#include "tst_storeschedule.moc"
