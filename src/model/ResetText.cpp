#include "model/ResetText.h"

#include <QRegularExpression>

namespace {

// The locale's short time without seconds: some locales (C among them) put seconds into their
// short format, which reads as noise in "Resets at 14:09:48".
QString hourAndMinute(const QTime& time, const QLocale& locale) {
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(time, format);
}

}  // namespace

QString resetText(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    const QDateTime local = date.toLocalTime();
    const QString time = hourAndMinute(local.time(), locale);
    if (local.date() == now.toLocalTime().date()) {
        return QStringLiteral("Resets at ") + time;
    }
    return QStringLiteral("Resets ") + locale.toString(local.date(), QStringLiteral("ddd")) +
           QLatin1Char(' ') + time;
}

QString shortTime(const QDateTime& date, const QLocale& locale) {
    return hourAndMinute(date.toLocalTime().time(), locale);
}
