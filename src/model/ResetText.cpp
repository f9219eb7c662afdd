#include "model/ResetText.h"

QString resetText(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    const QDateTime local = date.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == now.toLocalTime().date()) {
        return QStringLiteral("Resets at ") + time;
    }
    return QStringLiteral("Resets ") + locale.toString(local.date(), QStringLiteral("ddd")) +
           QLatin1Char(' ') + time;
}
