/*
 * Pins the exact wording of two texts the store builds: the reset countdown of a bar and the
 * accessibility label that sums up the visible tools. Both are table-driven: a data function
 * supplies inputs and the expected string, and the test opens a new store on a fixed clock for
 * each row. The strings hold local clock times and weekday names, so locale and time zone are set
 * before the first test, and single rows switch the zone for their own run.
 */
#include "ScopedTimeZone.h"
#include "StoreTestKit.h"

#include <QTest>

#include <ctime>
#include <limits>

namespace {

// The id is the same for all bars here; the label is what the spoken text uses, so rows vary that
// instead.
LimitBar bar(double percent, const std::optional<QDateTime>& resetsAt = std::nullopt,
             const QString& label = QStringLiteral("Current session")) {
    return StoreTestKit::bar(QStringLiteral("five_hour"), percent, resetsAt, label);
}

}  // namespace

// The clock of every store here stands at Wednesday 2026-12-16 12:00 UTC.
class TestStatusText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The expected strings use English weekday names and a 12-hour clock with AM and PM.
        // Without a fixed locale and zone they would depend on the machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qputenv("TZ", "UTC");
        tzset();
    }

    void resetText_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("past") << QByteArray("UTC") << -60.0 << "Resetting now";
        QTest::newRow("now") << QByteArray("UTC") << 0.0 << "Resetting now";
        // A moment that is still ahead, however close, counts down from "0m". "Resetting now" is
        // kept for zero and below.
        QTest::newRow("half a second") << QByteArray("UTC") << 0.5 << "Resets in 0m · at 12:00 PM";
        QTest::newRow("59 s") << QByteArray("UTC") << 59.0 << "Resets in 0m · at 12:00 PM";
        // Minutes are cut off, not rounded: 3599.9 seconds is 59 full minutes, and the clock time
        // 12:59:59 is likewise shown as 12:59.
        QTest::newRow("59 min 59.9 s")
            << QByteArray("UTC") << 3599.9 << "Resets in 59m · at 12:59 PM";
        QTest::newRow("exactly an hour")
            << QByteArray("UTC") << 3600.0 << "Resets in 1h 0m · at 1:00 PM";
        QTest::newRow("2h 5m") << QByteArray("UTC") << 7500.0 << "Resets in 2h 5m · at 2:05 PM";
        // The local date decides between "at" and a weekday, not the 24-hour distance: 12:00 plus
        // 13 hours is 1:00 on Thursday.
        QTest::newRow("tomorrow within a day")
            << QByteArray("UTC") << 13.0 * 3600 << "Resets in 13h 0m · Thu 1:00 AM";
        QTest::newRow("exactly a day")
            << QByteArray("UTC") << 86400.0 << "Resets in 1d 0h · Thu 12:00 PM";
        // From a day upwards the text shows days and hours. The 59 seconds left over are dropped
        // from both the countdown and the clock time.
        QTest::newRow("2d 1h") << QByteArray("UTC") << 2 * 86400.0 + 3600 + 59
                               << "Resets in 2d 1h · Fri 1:00 PM";
        // 12:00 UTC is 17:30 in India: a reset at 19:00 UTC falls on the next local day.
        QTest::newRow("today ends at local midnight")
            << QByteArray("Asia/Kolkata") << 7.0 * 3600 << "Resets in 7h 0m · Thu 12:30 AM";
        // 17:30 plus 6 hours is 23:30, still the same local day, so no weekday appears.
        QTest::newRow("today in local time")
            << QByteArray("Asia/Kolkata") << 6.0 * 3600 << "Resets in 6h 0m · at 11:30 PM";
    }
    void resetText() {
        QFETCH(QByteArray, zone);
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        // Must outlive the resetText() call, since the zone decides both the clock time and where
        // today ends.
        ScopedTimeZone tz(zone);
        StoreTestKit kit;
        UsageStore& store = kit.open();
        // Goes through milliseconds because addSecs() takes whole seconds and would turn the
        // half-second row into "now".
        const QDateTime date = kit.world.clock.now().addMSecs(qint64(seconds * 1000));
        QCOMPARE(store.resetText(date), expected);
    }

    void accessibilityLabel_data() {
        QTest::addColumn<QList<LimitBar>>("claude");
        QTest::addColumn<QList<LimitBar>>("codex");
        QTest::addColumn<QString>("expected");
        using Bars = QList<LimitBar>;
        // Rows are built before any kit exists, so the time comes from a new FakeClock. It has to
        // start at the same moment as the kit's clock, or 7500 seconds would not read as 2h 5m.
        const QDateTime now = FakeClock().now();
        QTest::newRow("no bars") << Bars{} << Bars{} << "Meterwick, no data yet";
        QTest::newRow("two tools in tool order, first bar only")
            << Bars{bar(42, now.addSecs(7500)), bar(99, std::nullopt, "This week")} << Bars{bar(7)}
            << "Meterwick. Claude Code current session 42 percent, Resets in 2h 5m · at "
               "2:05 PM. Codex current session 7 percent";
        // 41.5 becomes 42 and -2.5 becomes -3. Rounding halves to even would give 42 and -2, so
        // the negative value is the one that tells the two rules apart.
        QTest::newRow("halves round away from zero")
            << Bars{bar(41.5)} << Bars{bar(-2.5)}
            << "Meterwick. Claude Code current session 42 percent. Codex current session -3 "
               "percent";
        // The label is put into lower case for the sentence, and a bar whose reset time has passed
        // is still read out with its old percent.
        QTest::newRow("reset time passed") << Bars{} << Bars{bar(7, now.addSecs(-1), "This WEEK")}
                                           << "Meterwick. Codex this week 7 percent, Resetting now";
        QTest::newRow("a percent that is no number")
            << Bars{bar(std::numeric_limits<double>::quiet_NaN())}
            << Bars{bar(std::numeric_limits<double>::infinity())}
            << "Meterwick. Claude Code current session percent unknown. Codex current session "
               "percent unknown";
        // 1e300 is finite, so a check for NaN and infinity alone would let it through to an
        // integer conversion that cannot hold it.
        QTest::newRow("beyond any integer")
            << Bars{bar(1e300)} << Bars{}
            << "Meterwick. Claude Code current session percent unknown";
    }
    void accessibilityLabel() {
        QFETCH(QList<LimitBar>, claude);
        QFETCH(QList<LimitBar>, codex);
        QFETCH(QString, expected);
        StoreTestKit kit;
        // The label always says the share used, whatever the display setting.
        kit.world.groupDefaults->setBoolean("dashShowLeft", true);
        UsageStore& store = kit.open();
        StoreTestKit::setLimits(store, "claude", claude);
        StoreTestKit::setLimits(store, "codex", codex);
        QCOMPARE(store.accessibilityLabel(), expected);
    }

    void accessibilityLabelSkipsHiddenTools() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        StoreTestKit::setLimits(store, "grok", {bar(50)});
        // Grok is left out although it has a bar and the test has not set any hidden tools yet.
        QCOMPARE(store.accessibilityLabel(), QString("Meterwick, no data yet"));
        StoreTestKit::setLimits(store, "cursor", {bar(10)});
        store.setHiddenTools({"grok"});
        store.setToolOrder({"cursor", "claude"});
        // Claude is visible and ordered but has no bar, so it adds nothing, and grok is hidden.
        // Cursor alone remains.
        QCOMPARE(store.accessibilityLabel(),
                 QString("Meterwick. Cursor current session 10 percent"));
    }
};

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
