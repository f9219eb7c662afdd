/*
 * Checks that a time formatted for the US locale keeps its seconds on a twelve-hour clock:
 * 15:04:05 UTC must start with 3:04:05 and end with PM, whatever separates them.
 */
#include "ScopedTimeZone.h"
#include "platform/LocaleFormats.h"

#include <QTest>

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);

}  // namespace

class TestLocaleFormats : public QObject {
    Q_OBJECT

private slots:
    void timeWithSeconds() {
        ScopedTimeZone zone("UTC");
        const QString text = LocaleFormats::timeWithSeconds(
            QDateTime::fromString("2026-01-02T15:04:05Z", Qt::ISODate), kUs);
        QVERIFY2(text.startsWith("3:04:05") && text.endsWith("PM"), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestLocaleFormats)
#include "tst_localeformats.moc"
