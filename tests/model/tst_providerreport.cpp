/*
 * Checks how ProviderReport::fromEntries turns a provider's entries into a report: the five-hour
 * session block, the totals for today and the week, and the ranking of models. Each test builds
 * its entries, hands them over through a FakeUsageProvider and passes the present moment as an
 * argument, so no result depends on the real clock. Days and blocks are cut in local time, so a
 * test whose result hangs on the zone sets it with a ScopedTimeZone before it builds local times.
 */
#include "FakeUsageProvider.h"
#include "ScopedTimeZone.h"
#include "model/ProviderReport.h"
#include "model/UsageProvider.h"

#include <QTest>
#include <QTimeZone>

#include <limits>

namespace {

QDateTime localAt(int hour, int minute, int day = 16) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::LocalTime);
}

// The key comes from the date's milliseconds, so two entries at the same moment would share one;
// tests keep their times apart. The last two counts start at 0, and a test that needs them sets
// them afterwards.
UsageEntry entry(const QDateTime& date, qint64 input, qint64 output = 0,
                 const QString& model = QStringLiteral("m")) {
    return UsageEntry{
        UsageKey::of(QString::number(date.toMSecsSinceEpoch())), date, model, input, output, 0, 0};
}

}  // namespace

class TestProviderReport : public QObject {
    Q_OBJECT

private slots:
    void nothingMeansNotAvailable() {
        // No list at all differs from an empty one: the provider isn't available, yet the tokens
        // count as loaded.
        FakeUsageProvider provider(std::nullopt);
        const auto report = ProviderReport::fromEntries(provider, localAt(12, 0));
        QVERIFY(!report.available);
        QVERIFY(report.tokensLoaded);
        QCOMPARE(report.week, UsageSummary{});
    }

    void emptyListIsAvailableWithZeros() {
        FakeUsageProvider provider(QList<UsageEntry>{});
        const auto report = ProviderReport::fromEntries(provider, localAt(12, 0));
        QVERIFY(report.available);
        QVERIFY(!report.sessionStart);
        QVERIFY(report.byModel.isEmpty());
    }

    void blocksAnchorAtTheLocalHour_data() {
        QTest::addColumn<QByteArray>("zone");
        // The half-hour zones catch an anchor cut in UTC: 14:20 in Kolkata is 08:50 UTC, and 08:00
        // UTC would give 13:30 local instead of 14:00.
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("half-hour offset") << QByteArray("Asia/Kolkata");
        QTest::newRow("negative offset") << QByteArray("America/St_Johns");
    }
    void blocksAnchorAtTheLocalHour() {
        QFETCH(QByteArray, zone);
        ScopedTimeZone tz(zone);
        // 09:10 opens a block at 09:00; 11:50 joins it; 14:20 is past 14:00 and opens a new one.
        FakeUsageProvider provider(QList<UsageEntry>{
            entry(localAt(14, 20), 5), entry(localAt(9, 10), 1), entry(localAt(11, 50), 2)});
        // The entries stand out of time order, yet 14:20 still opens the latest block. That block
        // holds only its own 5 tokens, while the week has 5 + 1 + 2 = 8.
        const auto live = ProviderReport::fromEntries(provider, localAt(14, 30));
        QCOMPARE(live.sessionStart->toMSecsSinceEpoch(), localAt(14, 0).toMSecsSinceEpoch());
        QCOMPARE(live.session.tokens, 5);
        QCOMPARE(live.session.messages, 1);
        QCOMPARE(live.week.tokens, 8);
        QCOMPARE(live.today.messages, 3);

        // 19:00 is exactly five hours after 14:00. The end doesn't belong to the block, so no
        // session is running.
        const auto over = ProviderReport::fromEntries(provider, localAt(19, 0));
        QVERIFY(!over.sessionStart);
        QCOMPARE(over.session, UsageSummary{});
    }

    // Clocks in Berlin go back from 03:00 to 02:00 on 2026-10-25, so 02:30 comes twice; each
    // pass anchors at its own 02:00.
    void blocksAnchorInTheRepeatedHour_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("anchor");
        const QDate day(2026, 10, 25);
        QTest::newRow("first 02:30")
            << QDateTime(day, QTime(0, 30), Qt::UTC) << QDateTime(day, QTime(0, 0), Qt::UTC);
        QTest::newRow("second 02:30")
            << QDateTime(day, QTime(1, 30), Qt::UTC) << QDateTime(day, QTime(1, 0), Qt::UTC);
        // Half a second before the hour ends, the anchor must drop minutes, seconds and
        // milliseconds without slipping into another hour.
        QTest::newRow("second 02:59:59.5") << QDateTime(day, QTime(1, 59, 59, 500), Qt::UTC)
                                           << QDateTime(day, QTime(1, 0), Qt::UTC);
    }
    void blocksAnchorInTheRepeatedHour() {
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, anchor);
        ScopedTimeZone tz("Europe/Berlin");
        FakeUsageProvider provider(QList<UsageEntry>{entry(at, 1)});
        const auto report = ProviderReport::fromEntries(provider, at.addSecs(60));
        QVERIFY(report.sessionStart);
        // Both anchors read 02:00 on a Berlin clock; in UTC they are 00:00 and 01:00, so a mix-up
        // shows.
        QCOMPARE(report.sessionStart->toUTC(), anchor);
    }

    void blockBoundaryIsExactlyFiveHours() {
        ScopedTimeZone tz("UTC");
        const QDateTime start = localAt(8, 0);
        // 18000 seconds are five hours: the entry at 13:00 sharp no longer fits the block from
        // 08:00 and opens its own.
        FakeUsageProvider exact(QList<UsageEntry>{entry(start, 1), entry(start.addSecs(18000), 2)});
        QCOMPARE(ProviderReport::fromEntries(exact, start.addSecs(18060)).sessionStart,
                 start.addSecs(18000));
        FakeUsageProvider before(
            QList<UsageEntry>{entry(start, 1), entry(start.addSecs(17999), 2)});
        // One second earlier the entry still joins, giving 1 + 2 = 3 tokens, and an entry at the
        // very moment of the report counts.
        const auto report = ProviderReport::fromEntries(before, start.addSecs(17999));
        QCOMPARE(report.sessionStart, start);
        QCOMPARE(report.session.tokens, 3);
    }

    void todayStartsAtLocalMidnight() {
        ScopedTimeZone tz("Europe/Berlin");
        FakeUsageProvider provider(
            QList<UsageEntry>{entry(localAt(0, 0), 7), entry(localAt(23, 59, 15), 1)});
        // Midnight itself belongs to today, and 23:59 on the 15th only to the week. A day cut in
        // UTC would start at 01:00 in Berlin and miss the 7 tokens.
        const auto report = ProviderReport::fromEntries(provider, localAt(1, 0));
        QCOMPARE(report.today.tokens, 7);
        QCOMPARE(report.week.tokens, 8);
    }

    void todayStartsWhereAClockChangeSkipsMidnight() {
        // Clocks in Santiago jump from 00:00 to 01:00 on 2024-09-08.
        ScopedTimeZone tz("America/Santiago");
        // This day has no 00:00, so its first moment is 01:00, one minute after the evening entry
        // at 23:59.
        const QDateTime dayStart(QDate(2024, 9, 8), QTime(1, 0), Qt::LocalTime);
        const QDateTime evening(QDate(2024, 9, 7), QTime(23, 59), Qt::LocalTime);
        FakeUsageProvider provider(QList<UsageEntry>{entry(dayStart, 7), entry(evening, 1)});
        const auto report = ProviderReport::fromEntries(provider, dayStart.addSecs(3600));
        QCOMPARE(report.today.tokens, 7);
        QCOMPARE(report.week.tokens, 8);
    }

    void tokenSumsStopAtTheEdgeOfTheRange() {
        ScopedTimeZone tz("UTC");
        const qint64 max = std::numeric_limits<qint64>::max();
        UsageEntry huge = entry(localAt(10, 0), max, max, "m");
        // Three counts at the maximum overflow within this one entry already, before the second is
        // added. Each sum must stay at the maximum instead of wrapping to a negative number, while
        // the message count goes on as usual.
        huge.cacheRead = max;
        FakeUsageProvider provider(QList<UsageEntry>{huge, entry(localAt(10, 1), max, 0, "m")});
        const auto report = ProviderReport::fromEntries(provider, localAt(11, 0));
        QCOMPARE(report.week.tokens, max);
        QCOMPARE(report.week.output, max);
        QCOMPARE(report.session.tokens, max);
        QCOMPARE(report.week.messages, 2);
        QCOMPARE(report.byModel, (QList<QPair<QString, qint64>>{{"m", max}}));
    }

    void totalsAddAllFourCountsAndModelsSortLargestFirst() {
        ScopedTimeZone tz("UTC");
        UsageEntry a = entry(localAt(10, 0), 100, 50, "first");
        a.cacheWrite = 100;
        a.cacheRead = 50;
        UsageEntry b = entry(localAt(10, 5), 500, 0, "second");
        FakeUsageProvider provider(QList<UsageEntry>{a, b});
        // The first model adds up to 100 + 50 + 100 + 50 = 300 and the second to 500, so the later
        // entry leads the list. Output is also kept apart, as 50.
        const auto report = ProviderReport::fromEntries(provider, localAt(11, 0));
        QCOMPARE(report.week.tokens, 800);
        QCOMPARE(report.week.output, 50);
        QCOMPARE(report.byModel, (QList<QPair<QString, qint64>>{{"second", 500}, {"first", 300}}));
    }
};

QTEST_GUILESS_MAIN(TestProviderReport)
#include "tst_providerreport.moc"
