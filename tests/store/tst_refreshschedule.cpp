/*
 * Checks when a refresh schedule asks for a refresh, by driving a fake clock and a fake power
 * monitor and reading the schedule's interval, count and signals. Time moves only when a test
 * advances the clock, so a boundary such as 59 against 60 seconds is tested exactly and without
 * waiting. Each test builds its own ScheduleWorld, so no time, power state or count carries over.
 * A _data method supplies the rows for the test of the same name, which Qt Test runs once per row.
 */
#include "FakeClock.h"
#include "FakePowerMonitor.h"
#include "store/RefreshSchedule.h"

#include <QTest>

#include <memory>

namespace {

// A schedule at the fast speed over a power state the test sets, in virtual time.
struct ScheduleWorld {
    FakeClock clock;
    FakePowerMonitor power;
    // Declared last because it is built from the two fakes; members are destroyed in reverse
    // order, so it goes while both still exist. The pointer lets a test destroy it early and keep
    // using the fakes.
    std::unique_ptr<RefreshSchedule> schedule =
        std::make_unique<RefreshSchedule>(clock, power, RefreshSpeed::fast);
};

}  // namespace

class TestRefreshSchedule : public QObject {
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
        ScheduleWorld t;
        t.power.setLowPowerMode(lowPower);
        t.schedule->setSpeed(speed);
        QCOMPARE(t.schedule->timerInterval(), std::optional<double>(interval));

        // Ticks come one full interval apart, each asking for one refresh.
        t.clock.advance(interval - 1);
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);
        // In the fast row there is no tick at 59 s, the first comes at 60 s and the second at 120
        // s, so the timer repeats.
        t.clock.advance(1);
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);
        t.clock.advance(interval);
        QCOMPARE(t.schedule->scheduledRefreshes(), 2);
    }

    void speedChangeRestartsTheIntervalFromTheChange() {
        ScheduleWorld t;
        t.schedule->setSpeed(RefreshSpeed::saver);
        // This is 500 s into saver's 900 s. If that time counted towards the new 60 s interval, a
        // refresh would be due at once; instead it comes at 560 s.
        t.clock.advance(500);
        t.schedule->setSpeed(RefreshSpeed::fast);
        QCOMPARE(t.schedule->timerInterval(), std::optional<double>(60));
        t.clock.advance(59);
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);
        t.clock.advance(1);
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);
    }

    void lowPowerModeRetimesWithoutRefreshing() {
        ScheduleWorld t;
        t.schedule->setSpeed(RefreshSpeed::fast);
        t.clock.advance(30);

        // The new interval runs in full from the switch at 30 s, so the next refresh moves from 60
        // s to 930 s.
        t.power.setLowPowerMode(true);
        QCOMPARE(t.schedule->timerInterval(), std::optional<double>(900));
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);
        t.clock.advance(899);
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);
        t.clock.advance(1);
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);

        // Leaving low power 100 s into the following interval also starts afresh: the next refresh
        // falls at 1030 + 60 = 1090 s.
        t.clock.advance(100);
        t.power.setLowPowerMode(false);
        QCOMPARE(t.schedule->timerInterval(), std::optional<double>(60));
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);
        t.clock.advance(59);
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);
        t.clock.advance(1);
        QCOMPARE(t.schedule->scheduledRefreshes(), 2);
    }

    void sleepStopsTheTimerAndWakeRefreshesFiveSecondsLater() {
        ScheduleWorld t;
        t.schedule->setSpeed(RefreshSpeed::fast);
        t.clock.advance(20);

        t.power.sleep();
        QVERIFY(t.schedule->asleep());
        QCOMPARE(t.schedule->timerInterval(), std::nullopt);
        // Nothing that reschedules while asleep brings the timer back.
        t.schedule->setSpeed(RefreshSpeed::balanced);
        t.power.setLowPowerMode(true);
        t.power.setLowPowerMode(false);
        QCOMPARE(t.schedule->timerInterval(), std::nullopt);
        t.clock.advance(3600);
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);

        t.power.wake();
        QVERIFY(!t.schedule->asleep());
        // The speed set during sleep was kept, so the timer returns at balanced's 300 s and not at
        // the earlier 60 s.
        QCOMPARE(t.schedule->timerInterval(), std::optional<double>(300));
        t.clock.advance(4.9);
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);
        t.clock.advance(0.1);
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);
        // The new timer counts from the wake, not from the delayed refresh.
        t.clock.advance(294.9);
        QCOMPARE(t.schedule->scheduledRefreshes(), 1);
        t.clock.advance(0.1);
        // The four steps since the wake add up to 300 s. Counting from the delayed refresh would
        // give 305 s.
        QCOMPARE(t.schedule->scheduledRefreshes(), 2);
    }

    // Nothing of the schedule's is left to call once it has gone: no callback waits on the
    // clock and no connection listens to the power monitor, so neither can reach it.
    void callbacksEndWithTheSchedule() {
        ScheduleWorld t;
        t.power.wake();  // a refresh is now 5 s away
        // These two checks give the later ones their meaning: there is pending work and a listener
        // for the reset to remove.
        QVERIFY(t.clock.nextDue());
        QVERIFY(t.power.listeners() > 0);
        t.schedule.reset();
        QCOMPARE(t.power.listeners(), 0);
        QVERIFY(!t.clock.nextDue());
        t.power.sleep();
        t.power.wake();
        t.power.setLowPowerMode(true);
        QVERIFY(!t.clock.nextDue());
        t.clock.advance(1000);
    }

    void refreshIfStale_data() {
        QTest::addColumn<RefreshSpeed>("speed");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<double>("checkedAgo");  // negative: never checked
        QTest::addColumn<bool>("refreshes");
        // Fast refreshes at any age, balanced from 60 s after the last check or when there was
        // none, and saver or low power not at all, even without a check on record.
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
        ScheduleWorld t;
        t.schedule->setSpeed(speed);
        t.power.setLowPowerMode(lowPower);
        const QDateTime now = t.clock.now();
        t.schedule->refreshIfStale(
            checkedAgo < 0 ? std::nullopt
                           : std::optional<QDateTime>(now.addMSecs(qint64(-checkedAgo * 1000))));
        // The clock has not moved, so a count of 1 comes from the call above and not from the
        // timer.
        QCOMPARE(t.schedule->scheduledRefreshes(), refreshes ? 1 : 0);
    }

    // The watch runs apart from the refresh timer: one tick at 15 s, then two more during 30 s of
    // sleep, while the refresh count stays at 0.
    void theResetWatchTicksEveryFifteenSecondsAsleepAndInLowPower() {
        ScheduleWorld t;
        int ticks = 0;
        QObject::connect(t.schedule.get(), &RefreshSchedule::resetWatchTick, [&] { ++ticks; });
        t.clock.advance(15);
        QCOMPARE(ticks, 1);
        t.power.setLowPowerMode(true);
        t.power.sleep();
        t.clock.advance(30);
        QCOMPARE(ticks, 3);
        QCOMPARE(t.schedule->scheduledRefreshes(), 0);
    }

    // A direct request and a timer tick count alike: one now and one at 60 s make 2 in both the
    // signal and the schedule's own counter.
    void eachRequestIsCountedAndAnnounced() {
        ScheduleWorld t;
        int wanted = 0;
        QObject::connect(t.schedule.get(), &RefreshSchedule::refreshWanted, [&] { ++wanted; });
        t.schedule->requestRefresh();
        t.clock.advance(60);
        QCOMPARE(wanted, 2);
        QCOMPARE(t.schedule->scheduledRefreshes(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRefreshSchedule)
#include "tst_refreshschedule.moc"
