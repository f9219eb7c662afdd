#include "StoreUnderTest.h"

#include "platform/DateCoding.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using Access = UsageStoreTestAccess;

class TestStoreSchedule : public QObject {
    Q_OBJECT

private slots:
    void timerIntervalFollowsSpeedAndPower_data() {
        QTest::addColumn<RefreshSpeed>("speed");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<double>("interval");
        QTest::newRow("fast") << RefreshSpeed::fast << false << 60.0;
        QTest::newRow("balanced") << RefreshSpeed::balanced << false << 300.0;
        QTest::newRow("saver") << RefreshSpeed::saver << false << 900.0;
        QTest::newRow("fast in low power") << RefreshSpeed::fast << true << 900.0;
        QTest::newRow("balanced in low power") << RefreshSpeed::balanced << true << 900.0;
        QTest::newRow("saver in low power") << RefreshSpeed::saver << true << 900.0;
    }
    void timerIntervalFollowsSpeedAndPower() {
        QFETCH(RefreshSpeed, speed);
        QFETCH(bool, lowPower);
        QFETCH(double, interval);
        StoreUnderTest t;
        t.fakes.power.setLowPowerMode(lowPower);
        t.store->setRefreshSpeed(speed);
        QCOMPARE(t.store->timerInterval(), std::optional<double>(interval));

        // Ticks come one full interval apart, each asking for one refresh.
        t.world.clock.advance(interval - 1);
        QCOMPARE(t.scheduledRefreshes(), 0);
        t.world.clock.advance(1);
        QCOMPARE(t.scheduledRefreshes(), 1);
        t.world.clock.advance(interval);
        QCOMPARE(t.scheduledRefreshes(), 2);
    }

    void speedChangeRestartsTheIntervalFromTheChange() {
        StoreUnderTest t;
        t.store->setRefreshSpeed(RefreshSpeed::saver);
        t.world.clock.advance(500);
        t.store->setRefreshSpeed(RefreshSpeed::fast);
        QCOMPARE(t.store->timerInterval(), std::optional<double>(60));
        t.world.clock.advance(59);
        QCOMPARE(t.scheduledRefreshes(), 0);
        t.world.clock.advance(1);
        QCOMPARE(t.scheduledRefreshes(), 1);
    }

    void lowPowerModeRetimesWithoutRefreshing() {
        StoreUnderTest t;
        t.store->setRefreshSpeed(RefreshSpeed::fast);
        t.world.clock.advance(30);

        t.fakes.power.setLowPowerMode(true);
        QCOMPARE(t.store->timerInterval(), std::optional<double>(900));
        QCOMPARE(t.scheduledRefreshes(), 0);
        t.world.clock.advance(899);
        QCOMPARE(t.scheduledRefreshes(), 0);
        t.world.clock.advance(1);
        QCOMPARE(t.scheduledRefreshes(), 1);

        t.world.clock.advance(100);
        t.fakes.power.setLowPowerMode(false);
        QCOMPARE(t.store->timerInterval(), std::optional<double>(60));
        QCOMPARE(t.scheduledRefreshes(), 1);
        t.world.clock.advance(59);
        QCOMPARE(t.scheduledRefreshes(), 1);
        t.world.clock.advance(1);
        QCOMPARE(t.scheduledRefreshes(), 2);
    }

    void sleepStopsTheTimerAndWakeRefreshesFiveSecondsLater() {
        StoreUnderTest t;
        t.store->setRefreshSpeed(RefreshSpeed::fast);
        t.world.clock.advance(20);

        t.fakes.power.sleep();
        QVERIFY(Access::asleep(*t.store));
        QCOMPARE(t.store->timerInterval(), std::nullopt);
        // Nothing that reschedules while asleep brings the timer back.
        t.store->setRefreshSpeed(RefreshSpeed::balanced);
        t.fakes.power.setLowPowerMode(true);
        t.fakes.power.setLowPowerMode(false);
        QCOMPARE(t.store->timerInterval(), std::nullopt);
        t.world.clock.advance(3600);
        QCOMPARE(t.scheduledRefreshes(), 0);

        t.fakes.power.wake();
        QVERIFY(!Access::asleep(*t.store));
        QCOMPARE(t.store->timerInterval(), std::optional<double>(300));
        t.world.clock.advance(4.9);
        QCOMPARE(t.scheduledRefreshes(), 0);
        t.world.clock.advance(0.1);
        QCOMPARE(t.scheduledRefreshes(), 1);
        // The new timer counts from the wake, not from the delayed refresh.
        t.world.clock.advance(294.9);
        QCOMPARE(t.scheduledRefreshes(), 1);
        t.world.clock.advance(0.1);
        QCOMPARE(t.scheduledRefreshes(), 2);
    }

    void callbacksEndWithTheStore() {
        StoreUnderTest t;
        t.fakes.power.wake();  // a refresh is now 5 s away
        t.store.reset();
        t.fakes.power.sleep();
        t.fakes.power.wake();
        t.fakes.power.setLowPowerMode(true);
        t.world.clock.advance(1000);  // must not reach the destroyed store
    }

    void refreshIfStale_data() {
        QTest::addColumn<RefreshSpeed>("speed");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<double>("checkedAgo");  // negative: never checked
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("balanced, 59 s after the check")
            << RefreshSpeed::balanced << false << 59.0 << false;
        QTest::newRow("balanced, 60 s after the check")
            << RefreshSpeed::balanced << false << 60.0 << true;
        QTest::newRow("balanced, never checked") << RefreshSpeed::balanced << false << -1.0 << true;
        QTest::newRow("fast, just checked") << RefreshSpeed::fast << false << 0.0 << true;
        QTest::newRow("fast, never checked") << RefreshSpeed::fast << false << -1.0 << true;
        QTest::newRow("saver, never checked") << RefreshSpeed::saver << false << -1.0 << false;
        QTest::newRow("saver, long ago") << RefreshSpeed::saver << false << 5000.0 << false;
        QTest::newRow("low power, fast") << RefreshSpeed::fast << true << -1.0 << false;
        QTest::newRow("low power, balanced, long ago")
            << RefreshSpeed::balanced << true << 5000.0 << false;
    }
    void refreshIfStale() {
        QFETCH(RefreshSpeed, speed);
        QFETCH(bool, lowPower);
        QFETCH(double, checkedAgo);
        QFETCH(bool, refreshes);
        StoreUnderTest t;
        t.store->setRefreshSpeed(speed);
        t.fakes.power.setLowPowerMode(lowPower);
        const QDateTime now = t.world.clock.now();
        Access::setLastChecked(
            *t.store, checkedAgo < 0
                          ? std::nullopt
                          : std::optional<QDateTime>(now.addMSecs(qint64(-checkedAgo * 1000))));
        t.store->refreshIfStale();
        QCOMPARE(t.scheduledRefreshes(), refreshes ? 1 : 0);
    }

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
};

QTEST_GUILESS_MAIN(TestStoreSchedule)
#include "tst_storeschedule.moc"
