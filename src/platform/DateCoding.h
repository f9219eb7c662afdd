#pragma once

#include <QDateTime>

// The two epochs our own JSON uses: dates we write (bar reset times, saved numbers, the widget
// file, usage samples' `t`) count seconds from 2001-01-01 00:00:00 UTC; a usage sample's
// `window` counts from 1970. Dates are held in memory as UTC QDateTime, millisecond precision.
namespace DateCoding {

inline constexpr double kReferenceOffset = 978307200.0;  // 2001-01-01 in seconds since 1970

double toReferenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);
double toUnixSeconds(const QDateTime& date);
QDateTime fromUnixSeconds(double seconds);

// Seconds from `from` to `to` (negative when `to` is earlier), with millisecond precision.
double secondsBetween(const QDateTime& from, const QDateTime& to);

// The far past that "never happened yet" fields start at.
QDateTime distantPast();

}  // namespace DateCoding
