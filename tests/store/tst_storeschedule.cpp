#include "StoreUnderTest.h"

#include "platform/DateCoding.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using Access = UsageStoreTestAccess;

class TestStoreSchedule : public QObject {
    Q_OBJECT

private slots:
    void rolledOverBarsShowResetWithinFifteenSecondsWithOneRefresh() {
        StoreUnderTest t;
        const QDateTime now = t.world.clock.now();
        const QDateTime past = now.addSecs(-10);
        const QDateTime future = now.addSecs(3600);
        Access::setReports(*t.store,
                           {reportWith("claude", "Claude Code",
                                       {bar("five_hour", 40, past), bar("seven_day", 70, future),
                                        bar("extra_usage", 5)}),
                            reportWith("codex", "Codex", {bar("primary", 90, past)}),
                            reportWith("grok", "Grok", {})});
        QSignalSpy changed(t.store.get(), &UsageStore::changed);

        t.world.clock.advance(15);
        const QList<LimitBar> claude = t.store->reports()[0].limits;
        QCOMPARE(claude[0], (LimitBar{"five_hour", "five_hour", 0, std::nullopt, true}));
        QCOMPARE(claude[1], bar("seven_day", 70, future));
        QCOMPARE(claude[2], bar("extra_usage", 5));
        QCOMPARE(t.store->reports()[1].limits[0],
                 (LimitBar{"primary", "primary", 0, std::nullopt, true}));
        QCOMPARE(t.scheduledRefreshes(), 1);
        QVERIFY(changed.count() >= 1);

        // The next ticks find nothing left to mark.
        t.world.clock.advance(30);
        QCOMPARE(t.scheduledRefreshes(), 1);
    }

    void unreadablePercentIsNotAChangeOnEveryTick() {
        StoreUnderTest t;
        const QDateTime future = t.world.clock.now().addSecs(3600);
        Access::setReports(
            *t.store,
            {reportWith("claude", "Claude Code",
                        {bar("five_hour", std::numeric_limits<double>::quiet_NaN(), future)})});
        t.world.clock.advance(59);
        QCOMPARE(t.scheduledRefreshes(), 0);
    }

    void resetWatchKeepsRunningAsleepAndInLowPower() {
        StoreUnderTest t;
        t.fakes.power.setLowPowerMode(true);
        t.fakes.power.sleep();
        Access::setReports(
            *t.store,
            {reportWith("codex", "Codex", {bar("primary", 50, t.world.clock.now().addSecs(20))})});
        t.world.clock.advance(35);
        QCOMPARE(t.store->reports()[0].limits[0].wasReset, std::optional<bool>(true));
        QCOMPARE(t.scheduledRefreshes(), 1);
    }

    void theStoreRefreshesOnItsSchedule() {
        StoreUnderTest t;
        t.store->setRefreshSpeed(RefreshSpeed::balanced);
        QCOMPARE(t.store->timerInterval(), std::optional<double>(300));
        QVERIFY(!t.store->checking());
        t.world.clock.advance(300);
        QCOMPARE(t.scheduledRefreshes(), 1);
        QVERIFY(t.store->checking());
        t.fakes.power.sleep();
        QCOMPARE(t.store->timerInterval(), std::nullopt);
    }

    void refreshIfStaleGoesByTheLastCheck() {
        StoreUnderTest t;
        t.store->setRefreshSpeed(RefreshSpeed::balanced);
        Access::setLastChecked(*t.store, t.world.clock.now().addSecs(-59));
        t.store->refreshIfStale();
        QCOMPARE(t.scheduledRefreshes(), 0);
        Access::setLastChecked(*t.store, t.world.clock.now().addSecs(-60));
        t.store->refreshIfStale();
        QCOMPARE(t.scheduledRefreshes(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreSchedule)
#include "tst_storeschedule.moc"
