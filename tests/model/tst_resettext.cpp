/*
 * Checks the text resetText makes from a reset time, the present moment and a locale. Dates go in
 * as UTC while the process runs in Berlin time, so the expected texts also cover the conversion to
 * local time. A reset on the present local day gets only a time, one on another day a short
 * weekday as well.
 */
#include "model/ResetText.h"

#include <QTest>

#include <ctime>

class TestResetText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the new TZ before any row converts a date.
        tzset();
    }

    void wording_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        // Now is Wednesday 2026-12-16 10:00 in Berlin (09:00 UTC).
        QTest::newRow("later today")
            << "en_US" << QDateTime(QDate(2026, 12, 16), QTime(17, 40), Qt::UTC)
            << "Resets at 6:40 PM";
        QTest::newRow("earlier today")
            << "en_US" << QDateTime(QDate(2026, 12, 16), QTime(0, 5), Qt::UTC)
            << "Resets at 1:05 AM";
        // 23:30 UTC is still Wednesday, but 00:30 on Thursday in Berlin: days are compared in
        // local time.
        QTest::newRow("after local midnight")
            << "en_US" << QDateTime(QDate(2026, 12, 16), QTime(23, 30), Qt::UTC)
            << "Resets Thu 12:30 AM";
        QTest::newRow("another day")
            << "en_US" << QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC)
            << "Resets Fri 9:00 AM";
        // The weekday and the time follow the locale, while the word "Resets" stays English.
        QTest::newRow("a locale without AM/PM")
            << "de_DE" << QDateTime(QDate(2026, 12, 18), QTime(17, 40), Qt::UTC)
            << "Resets Fr. 18:40";
        QTest::newRow("today in a locale without AM/PM")
            << "de_DE" << QDateTime(QDate(2026, 12, 16), QTime(17, 40), Qt::UTC)
            << "Resets at 18:40";
        // The seconds are cut off, not rounded: 13:09:48 UTC gives 14:09, not 14:10.
        QTest::newRow("a locale whose short time has seconds")
            << "C" << QDateTime(QDate(2026, 12, 16), QTime(13, 9, 48), Qt::UTC)
            << "Resets at 14:09";
    }
    void wording() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
        QCOMPARE(resetText(date, now, QLocale(locale)), expected);
    }
};

QTEST_GUILESS_MAIN(TestResetText)
#include "tst_resettext.moc"
