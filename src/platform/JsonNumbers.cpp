/*
 * Accepts JSON numbers strictly: whole() builds on finite(), then rejects fractions and large
 * magnitudes, so 3.0 gives 3 but 3.5 gives nothing.
 */
#include "platform/JsonNumbers.h"

#include <cmath>

namespace JsonNumbers {

std::optional<double> finite(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<qint64> whole(const QJsonValue& value) {
    const std::optional<double> number = finite(value);
    // The bound is tested before the cast, because converting an out-of-range double to an integer
    // is undefined.
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(*number);
}

}  // namespace JsonNumbers
