#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO 8601 internet date-time ("2026-01-02T03:04:05Z", "…05.123+02:00"): full date, "T", time
// with colons and seconds, and a zone designator ("Z" or ±HH:MM). Qt's own ISO parser accepts
// more (no zone, no seconds, a space for "T"), which the vendors' formats don't allow.
namespace InternetDate {

enum class Fraction {
    required,   // the seconds must carry a fraction
    forbidden,  // the seconds must be whole
    either,     // with a fraction first, then without
};

std::optional<QDateTime> parse(const QString& text, Fraction fraction);

// `date` rounded to the nearest whole minute since 1970, halves away from zero.
QDateTime roundedToMinute(const QDateTime& date);

}  // namespace InternetDate
