#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <optional>

// Numbers read from JSON we did not write. QJsonValue keeps booleans apart from numbers, so
// neither ever takes a boolean for one.
namespace JsonNumbers {

// The value when it is a finite number.
std::optional<double> finite(const QJsonValue& value);
// The value when it is a whole number small enough (at most 9e15 either way) to be exact both
// as a double and as a 64-bit integer.
std::optional<qint64> whole(const QJsonValue& value);

}  // namespace JsonNumbers
