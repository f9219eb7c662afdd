#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Durations and times as the user's locale writes them, through ICU.
namespace LocaleFormats {

// A span in short unit words with at most two units of days, hours and minutes, from the
// largest that is not zero ("1 min", "1 hr, 1 min", "1 day, 1 hr" in en_US); the rest is
// dropped. Empty under one minute or when nothing can be formatted.
QString shortDuration(qint64 seconds, const QLocale& locale = QLocale());

// The time of day with seconds, in the locale's standard style ("6:03:26 PM" in en_US), in the
// system's time zone.
QString timeWithSeconds(const QDateTime& time, const QLocale& locale = QLocale());

}  // namespace LocaleFormats
