/*
 * Checks two date helpers through data tables: a strict parser of internet date-times and rounding
 * to a whole minute. For each test slot, Qt Test first calls the function of the same name ending
 * in _data, then runs the slot once per row. A new case is therefore a new row, and the column
 * names must agree in both functions.
 */
#include "readers/InternetDate.h"

#include <QTest>

using Fraction = InternetDate::Fraction;

class TestInternetDate : public QObject {
    Q_OBJECT

private slots:
    void parsesOnlyTheInternetForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fraction");
        QTest::addColumn<QDateTime>("expected");  // invalid: rejected

        // The accepted rows all describe this instant, apart from a fraction of a second, whatever
        // offset their text uses.
        const QDateTime base(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        const int either = int(Fraction::either);
        const int required = int(Fraction::required);
        const int forbidden = int(Fraction::forbidden);
        QTest::newRow("whole seconds") << "2026-03-04T05:06:07Z" << either << base;
        QTest::newRow("milliseconds") << "2026-03-04T05:06:07.250Z" << either << base.addMSecs(250);
        // Digits past the third are cut, not rounded: .612948 gives 612 ms, where rounding would
        // give 613.
        QTest::newRow("microseconds cut")
            << "2026-03-04T05:06:07.612948+00:00" << either << base.addMSecs(612);
        // The offset is subtracted from the written time: 07:36:07 less 02:30 is 05:06:07 UTC. In
        // the next row 00:06:07 less -05:00 gives the same instant.
        QTest::newRow("offset") << "2026-03-04T07:36:07+02:30" << either << base;
        QTest::newRow("negative offset") << "2026-03-04T00:06:07-05:00" << either << base;
        QTest::newRow("fraction required, none")
            << "2026-03-04T05:06:07Z" << required << QDateTime();
        QTest::newRow("fraction required")
            << "2026-03-04T05:06:07.5Z" << required << base.addMSecs(500);
        QTest::newRow("fraction forbidden") << "2026-03-04T05:06:07.5Z" << forbidden << QDateTime();
        QTest::newRow("no zone") << "2026-03-04T05:06:07" << either << QDateTime();
        QTest::newRow("no seconds") << "2026-03-04T05:06Z" << either << QDateTime();
        QTest::newRow("space for T") << "2026-03-04 05:06:07Z" << either << QDateTime();
        QTest::newRow("date only") << "2026-03-04" << either << QDateTime();
        QTest::newRow("compact offset") << "2026-03-04T05:06:07+0000" << either << QDateTime();
        QTest::newRow("trailing line end") << "2026-03-04T05:06:07Z\n" << either << QDateTime();
        QTest::newRow("leading space") << " 2026-03-04T05:06:07Z" << either << QDateTime();
        QTest::newRow("no such day") << "2026-02-30T05:06:07Z" << either << QDateTime();
        QTest::newRow("hour 24") << "2026-03-04T24:00:00Z" << either << QDateTime();
        QTest::newRow("empty fraction") << "2026-03-04T05:06:07.Z" << either << QDateTime();
    }
    void parsesOnlyTheInternetForm() {
        QFETCH(QString, text);
        QFETCH(int, fraction);
        QFETCH(QDateTime, expected);
        // A rejected text yields an empty optional, which becomes the invalid QDateTime that the
        // rejecting rows expect.
        QCOMPARE(InternetDate::parse(text, Fraction(fraction)).value_or(QDateTime()), expected);
    }

    void roundsToTheNearestMinute_data() {
        QTest::addColumn<qint64>("msSinceEpoch");
        QTest::addColumn<qint64>("expected");
        const qint64 minute = 60000;
        const qint64 base = 1767225600000;  // a whole minute
        QTest::newRow("exact") << base << base;
        QTest::newRow("29.9 s down") << base + 29900 << base;
        QTest::newRow("30.0 s up") << base + 30000 << base + minute;
        QTest::newRow("59.999 s up") << base + 59999 << base + minute;
        // An exact half grows in size on both sides of 1970: -30000 ms gives -60000, while -29999
        // gives 0.
        QTest::newRow("before 1970, half away from zero") << qint64(-30000) << -minute;
        QTest::newRow("before 1970, down in size") << qint64(-29999) << qint64(0);
    }
    void roundsToTheNearestMinute() {
        QFETCH(qint64, msSinceEpoch);
        QFETCH(qint64, expected);
        const QDateTime rounded =
            InternetDate::roundedToMinute(QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC));
        QCOMPARE(rounded.toMSecsSinceEpoch(), expected);
    }
};

QTEST_GUILESS_MAIN(TestInternetDate)
#include "tst_internetdate.moc"
