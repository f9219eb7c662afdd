#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// When a limit resets, in the words the panel rows use: "Resets at 6:40 PM" for a reset later
// today, "Resets Fri 9:00 AM" for one on another day. "Today" and the shown time follow the
// user's time zone; the time and weekday follow `locale` (an AM/PM marker only where the locale
// uses one).
QString resetText(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

// The hour and minute of `date` in the user's time zone, in the locale's short style (never
// with seconds): "6:40 PM", "18:40".
QString shortTime(const QDateTime& date, const QLocale& locale = QLocale());
