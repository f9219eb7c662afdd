/*
 * Turns a zoned date-time text into a UTC QDateTime in stages: one pattern fixes the shape, range
 * checks reject values the digits alone let through, and the zone offset is then taken off. Text
 * that fails a stage gives nothing. Rounding is separate from parsing and works on whole
 * milliseconds.
 */
#include "readers/InternetDate.h"

#include <QRegularExpression>

namespace InternetDate {

std::optional<QDateTime> parse(const QString& text, Fraction fraction) {
    // Ends in \z because $ would also match before a trailing line feed.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|z|[+-]\d{2}:\d{2})\z)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const bool hasFraction = match.capturedLength(7) > 0;
    if ((fraction == Fraction::required && !hasFraction) ||
        (fraction == Fraction::forbidden && hasFraction)) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    // Two digits can still say 99, and a leap second (:60) is rejected here too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    int millis = 0;
    if (hasFraction) {
        // Keep milliseconds; finer digits are cut, as our dates hold milliseconds.
        const QString digits = (match.captured(7).mid(1) + QStringLiteral("00")).left(3);
        // Padded on the right, so ".5" gives 500 and ".123987" gives 123.
        millis = digits.toInt();
    }
    int offsetSeconds = 0;
    const QString zone = match.captured(8);
    // Six characters means a signed offset; "Z" or "z" leaves it at 0.
    if (zone.size() == 6) {
        const int zoneHours = zone.mid(1, 2).toInt();
        const int zoneMinutes = zone.mid(4, 2).toInt();
        if (zoneHours > 23 || zoneMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (zoneHours * 3600 + zoneMinutes * 60) * (zone[0] == u'-' ? -1 : 1);
    }
    const QDateTime utc(date, QTime(hour, minute, second, millis), Qt::UTC);
    // Local time is ahead of UTC for a positive offset, hence the minus: 03:04:05+02:00 becomes
    // 01:04:05Z.
    return utc.addSecs(-offsetSeconds);
}

QDateTime roundedToMinute(const QDateTime& date) {
    // Whole milliseconds keep this exact: seconds / 60 rounded half away from zero.
    const qint64 ms = date.toMSecsSinceEpoch();
    const qint64 minute = 60000;
    // Integer division cuts towards zero, so rounding is done on the magnitude and the sign put
    // back: 90000 gives 120000, and -90000 gives -120000.
    const qint64 magnitude = ms < 0 ? -ms : ms;
    qint64 rounded = (magnitude + minute / 2) / minute * minute;
    if (ms < 0) {
        rounded = -rounded;
    }
    return QDateTime::fromMSecsSinceEpoch(rounded, Qt::UTC);
}

}  // namespace InternetDate
