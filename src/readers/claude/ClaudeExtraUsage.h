#pragma once

#include "model/LimitBar.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

class Defaults;

// Claude's pay-as-you-go "extra usage": its bar, its money texts and whether the user wants to
// see it. Safe from any thread.

// The "extra_usage" bar of an overage object (the website's, or the `extra_usage` member of a
// usage answer), or nothing when extra usage is off without a reason, or the limit or amount
// used is not a usable number. `balance` is the prepaid balance text, shown when given. The
// bar resets at the start of the next calendar month in `zone`.
std::optional<LimitBar> makeExtraUsageBar(const QJsonObject& overage,
                                          const std::optional<QString>& balance,
                                          const QDateTime& now, const QLocale& locale = QLocale(),
                                          const QTimeZone& zone = QTimeZone::systemTimeZone());

// An amount in minor units (cents) as money in `locale`, in the object's `currency` (upper-cased;
// "USD" when missing, empty or not text).
QString formatCurrencyAmount(const QJsonObject& object, double minorUnits,
                             const QLocale& locale = QLocale());

// The prepaid balance of a prepaid-credits object as money text, or nothing when its `amount`
// is not a number of at least 0 or its `currency` is not a non-empty text. No default currency.
std::optional<QString> parsePrepaidBalance(const QJsonObject& prepaid,
                                           const QLocale& locale = QLocale());

// The "showClaudeCredits" setting of the standard suite: true unless it is stored as false.
bool shouldShowClaudeCredits(const Defaults& defaults);
