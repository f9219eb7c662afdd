/*
 * Converts between QDateTime and seconds since 1970 or 2001. The 2001 functions only shift by the
 * fixed offset and go through the Unix ones, so both epochs share the same rounding and range
 * check.
 */
#include "platform/DateCoding.h"

#include <cmath>

namespace DateCoding {

double toUnixSeconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime fromUnixSeconds(double seconds) {
    // NaN and infinities give an invalid QDateTime.
    if (!std::isfinite(seconds)) {
        return {};
    }
    // Beyond about ±292,000 years milliseconds no longer fit; such dates are no dates.
    const double ms = std::round(seconds * 1000.0);
    // The bound lies just under the qint64 maximum of about 9.22e18, so the cast below cannot
    // overflow.
    if (std::fabs(ms) > 9.0e18) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

double toReferenceSeconds(const QDateTime& date) {
    return toUnixSeconds(date) - kReferenceOffset;
}

QDateTime fromReferenceSeconds(double seconds) {
    return fromUnixSeconds(seconds + kReferenceOffset);
}

double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return static_cast<double>(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

}  // namespace DateCoding
