#pragma once

#include "model/LimitBar.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The "extra_usage" bar of an overage object (the website's, or the `extra_usage` member of a
// usage answer), or nothing when extra usage is off without a reason, or the limit or amount
// used is not a usable number. `balance` is the prepaid balance text, shown when given.
std::optional<LimitBar> makeExtraUsageBar(const QJsonObject& overage,
                                          const std::optional<QString>& balance,
                                          const QDateTime& now);

// The prepaid balance of a prepaid-credits object as money text, or nothing.
std::optional<QString> parsePrepaidBalance(const QJsonObject& prepaid);
